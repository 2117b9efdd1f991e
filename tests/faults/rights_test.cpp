// picscrub and what a file is beyond its bytes: who may change it, its owner,
// group, mode, times, extended attributes and hard links. Refusals are run as an
// ordinary user (privileges are dropped when the tests run as root); after each
// one the file must be exactly as before, attributes included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fault_fixture.h"
#include "run_program.h"

namespace {

constexpr uid_t ordinary_id = 65534;  // nobody, when the tests run as root
const char* const setpriv_path = "/usr/bin/setpriv";

const std::string& picture() {
    static const std::string made = junk_laden_gif(64, 100);
    return made;
}

bool is_root() {
    return geteuid() == 0;
}

// The user the refusal tests run picscrub as.
uid_t user_id() {
    return is_root() ? ordinary_id : geteuid();
}
gid_t user_group() {
    return is_root() ? ordinary_id : getegid();
}

// Why picscrub cannot be run as an ordinary user here, or "" when it can.
std::string no_ordinary_user() {
    if (is_root() && access(setpriv_path, X_OK) != 0) return "setpriv is not installed";
    return "";
}

RUN_RESULT run_picscrub(const std::string& dir, std::vector<std::string> args, bool as_user) {
    RUN_OPTIONS options;
    options.cwd = dir;
    args.insert(args.begin(), "-r");  // messages on standard error
    if (!as_user || !is_root()) return run_program(program_path("picscrub"), args, options);
    std::vector<std::string> dropped = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        program_path("picscrub")};
    dropped.insert(dropped.end(), args.begin(), args.end());
    return run_program(setpriv_path, dropped, options);
}

std::map<std::string, std::string> xattrs_of(const std::string& path) {
    std::map<std::string, std::string> found;
    char names[65536];
    const ssize_t length = llistxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < length;) {
        const std::string name = names + at;
        at += static_cast<ssize_t>(name.size()) + 1;
        char value[65536];
        const ssize_t size = lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
        found[name] = size < 0 ? "?" : std::string(value, static_cast<std::size_t>(size));
    }
    return found;
}

// Everything a refusal must leave as it was.
struct SNAPSHOT {
    std::string bytes;
    ino_t inode;
    nlink_t links;
    mode_t mode;
    uid_t owner;
    gid_t group;
    long mtime_sec, mtime_nsec;
    std::map<std::string, std::string> xattrs;
    bool operator==(const SNAPSHOT&) const = default;
};

SNAPSHOT snapshot(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return {read_file(path), info.st_ino,         info.st_nlink,        info.st_mode,   info.st_uid,
            info.st_gid,     info.st_mtim.tv_sec, info.st_mtim.tv_nsec, xattrs_of(path)};
}

void PrintTo(const SNAPSHOT& s, std::ostream* out) {
    *out << "inode " << s.inode << " links " << s.links << " mode " << std::oct << s.mode
         << std::dec << " owner " << s.owner << ":" << s.group << " mtime " << s.mtime_sec << "."
         << s.mtime_nsec << " " << s.bytes.size() << " bytes, " << s.xattrs.size() << " xattrs";
}

// A directory the ordinary user may write in, on a file system (the test
// directory's) where user.* attributes can be tried.
class Rights : public ::testing::Test {
  protected:
    void SetUp() override { chmod(dir_.path().c_str(), 0777); }

    // A picture with junk, owned as given, with a fixed time and a user.* tag
    // where the file system takes one.
    std::string make(const std::string& name, mode_t mode, uid_t owner, gid_t group) {
        const std::string path = dir_.write(name, picture());
        const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        lsetxattr(path.c_str(), "user.origin", "camera", 6, 0);
        if (owner != geteuid() || group != getegid()) lchown(path.c_str(), owner, group);
        chmod(path.c_str(), mode);
        return path;
    }

    bool user_xattrs_work() {
        const std::string probe = dir_.write("probe", "");
        const bool works = lsetxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
        unlink(probe.c_str());
        return works;
    }

    TEMP_DIR dir_;
};

struct REFUSAL {
    const char* name;
    bool needs_root;  // the setting up gives a file away
    std::vector<std::string> options;
    std::string error;  // standard error, exactly
};

TEST_F(Rights, RefusalsAsAnOrdinaryUserLeaveTheFileAsItWas) {
    if (const std::string why = no_ordinary_user(); !why.empty()) GTEST_SKIP() << why;
    const std::string locked = dir_.file("locked");
    const std::string cause_create =
        "ERROR: Cannot create file locked/$$$00000.$$$: Permission denied\n";
    const REFUSAL cases[] = {
        {"ro.gif", false, {}, "ERROR: Cannot change file ro.gif: Permission denied\n"},
        {"ro.gif", false, {"-o"}, "ERROR: Cannot change file ro.gif: Permission denied\n"},
        {"root.gif",
         true,
         {},
         "ERROR: Cannot keep owner 0 and group 0 of root.gif: Operation not permitted\n"},
        {"root.gif",
         true,
         {"-o"},
         "ERROR: Cannot restore the times of root.gif (owner 0): Operation not permitted\n"},
        {"unread.gif", false, {}, "ERROR: Cannot open file unread.gif: Permission denied\n"},
        {"locked/pic.gif", false, {}, cause_create},
        {"mine.gif",
         false,
         {"-s", "-tlocked"},
         "ERROR: creating scratch file locked/PICSCRUB.$$$: Permission denied\n"},
        {"linked.gif",
         false,
         {},
         "ERROR: Cannot replace file linked.gif: it has 2 links, which a new file would part "
         "(-o rewrites it in place)\n"},
    };
    mkdir(locked.c_str(), 0755);
    make("ro.gif", 0444, user_id(), user_group());
    make("unread.gif", 0200, user_id(), user_group());
    make("mine.gif", 0644, user_id(), user_group());
    make("locked/pic.gif", 0644, user_id(), user_group());
    make("linked.gif", 0644, user_id(), user_group());
    link(dir_.file("linked.gif").c_str(), dir_.file("other-name.gif").c_str());
    if (is_root()) make("root.gif", 0666, 0, 0);
    // The directory itself belongs to someone else and may not be written.
    if (is_root()) chown(locked.c_str(), 0, 0);
    chmod(locked.c_str(), 0555);

    for (const REFUSAL& c : cases) {
        const std::string what =
            std::string(c.name) + (c.options.empty() ? "" : " " + c.options[0]);
        if (c.needs_root && !is_root()) {
            std::cout << "skipped " << what << ": only root can give a file away\n";
            continue;
        }
        const SNAPSHOT before = snapshot(dir_.file(c.name));
        const std::vector<std::string> names = directory_names(dir_.path());
        const std::vector<std::string> locked_names = directory_names(locked);
        std::vector<std::string> args = c.options;
        args.push_back(c.name);
        const RUN_RESULT r = run_picscrub(dir_.path(), args, true);
        EXPECT_EQ(r.status, 3) << what << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, c.error) << what;
        EXPECT_EQ(snapshot(dir_.file(c.name)), before) << what;
        EXPECT_EQ(directory_names(dir_.path()), names) << what;
        EXPECT_EQ(directory_names(locked), locked_names) << what;
    }
}

// Owner, group, mode, times, user.* attributes and an ACL survive a rewrite,
// which really is a new file put in the old one's place.
TEST_F(Rights, RewriteKeepsOwnerGroupModeTimesAndAttributes) {
    if (!user_xattrs_work()) GTEST_SKIP() << "no user.* extended attributes on " << dir_.path();
    if (std::system("command -v setfacl >/dev/null 2>&1 && command -v getfacl >/dev/null 2>&1") !=
        0)
        GTEST_SKIP() << "setfacl and getfacl (package acl) are not installed";
    const std::string path = make("pic.gif", 0640, user_id(), user_group());
    // Named entries make the ACL extended: it lives in system.posix_acl_access.
    const std::string acl = "setfacl -m u:1:r,g:2:rw '" + path + "'";
    if (std::system(acl.c_str()) != 0) GTEST_SKIP() << "the file system takes no POSIX ACL";
    lsetxattr(path.c_str(), "user.blank", "", 0, 0);
    const SNAPSHOT before = snapshot(path);
    ASSERT_TRUE(before.xattrs.count("system.posix_acl_access")) << "no ACL to keep";
    const std::string acl_before = dir_.file("acl.before");
    std::system(("getfacl -cp '" + path + "' > '" + acl_before + "'").c_str());

    // As root for a file of another user, and as that user for a file of theirs.
    // The inode replaced is that of the file just before the run: the first
    // run frees the original's, which the second may be given again.
    ino_t replaced = before.inode;
    for (const bool as_user : {false, true}) {
        if (as_user && !no_ordinary_user().empty()) continue;
        const RUN_RESULT r = run_picscrub(dir_.path(), {"-f", "pic.gif"}, as_user);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        SNAPSHOT after = snapshot(path);
        EXPECT_NE(after.inode, replaced) << "the file was not replaced";
        replaced = after.inode;  // rewritten in place below
        EXPECT_NE(after.bytes, before.bytes);
        EXPECT_EQ(after.xattrs, before.xattrs);
        after.inode = before.inode;
        after.bytes = before.bytes;
        EXPECT_EQ(after, before) << (as_user ? "as the owner" : "as root");
        const std::string acl_after = dir_.file("acl.after");
        std::system(("getfacl -cp '" + path + "' > '" + acl_after + "'").c_str());
        EXPECT_EQ(read_file(acl_after), read_file(acl_before));
        // Back to the junk-laden picture for the next run.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << picture();
        const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

// The kernel drops a file capability when the file is written; it is given
// back, in the safe copy and in place.
TEST_F(Rights, FileCapabilitySurvivesAWrite) {
    const std::string path = make("pic.gif", 0755, geteuid(), getegid());
    // Version 2: cap_net_raw permitted.
    const std::uint32_t capability[5] = {0x02000000, 1u << 13, 0, 0, 0};
    if (lsetxattr(path.c_str(), "security.capability", capability, sizeof capability, 0) != 0)
        GTEST_SKIP() << "cannot set a file capability here (needs CAP_SETFCAP)";
    for (const char* mode : {"-f", "-o"}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << picture();
        lsetxattr(path.c_str(), "security.capability", capability, sizeof capability, 0);
        const SNAPSHOT before = snapshot(path);
        const RUN_RESULT r = run_picscrub(dir_.path(), {mode, "pic.gif"}, false);
        EXPECT_EQ(r.status, 0) << mode << "\n" << r.err;
        EXPECT_EQ(snapshot(path).xattrs, before.xattrs) << mode;
    }
}

// Safe mode refuses to part hard links (above); -o rewrites the file in place,
// so every name sees the new bytes and the file keeps its inode.
TEST_F(Rights, OverwriteKeepsHardLinksTogether) {
    const std::string path = make("pic.gif", 0644, geteuid(), getegid());
    link(path.c_str(), dir_.file("other.gif").c_str());
    const SNAPSHOT before = snapshot(path);
    const RUN_RESULT r = run_picscrub(dir_.path(), {"-o", "pic.gif"}, false);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    SNAPSHOT after = snapshot(path);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.links, 2u);
    EXPECT_LT(after.bytes.size(), picture().size());
    EXPECT_EQ(read_file(dir_.file("other.gif")), after.bytes);
    EXPECT_EQ(after.mtime_sec, 1200000000);
    EXPECT_EQ(after.mtime_nsec, 987654321);
    EXPECT_EQ(after.xattrs, before.xattrs);
    EXPECT_EQ(directory_names(dir_.path()), (std::vector<std::string>{"other.gif", "pic.gif"}));
}

// The final rename fails when the path is a mount point (a file bound over
// itself, in a private mount namespace of a child): the temporary file goes
// and the message says the original is unchanged.
TEST_F(Rights, FailedRenameRemovesTheTemporaryAndSaysSo) {
    const std::string path = make("pic.gif", 0644, geteuid(), getegid());
    const SNAPSHOT before = snapshot(path);
    const std::string result = dir_.file("result");
    pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _exit(77);
        }
        const RUN_RESULT r = run_picscrub(dir_.path(), {"pic.gif"}, false);
        std::ofstream(result) << r.status << "\n" << r.err;
        _exit(0);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0)
        GTEST_SKIP() << "cannot bind-mount in a private namespace here";
    EXPECT_EQ(read_file(result),
              "3\n   FATAL ERROR: Cannot move $$$00000.$$$ to pic.gif: Device or resource busy; "
              "pic.gif is unchanged.\n");
    unlink(result.c_str());
    EXPECT_EQ(snapshot(path), before);
    EXPECT_EQ(directory_names(dir_.path()), std::vector<std::string>{"pic.gif"});
}

struct WRITE_FAILURE {
    const char* name;
    std::vector<std::string> options;
    const char* failing;            // the file whose writes fail
    std::string error;              // standard error, exactly
    bool rebuilt;                   // the path holds the new bytes afterwards
    std::vector<std::string> left;  // the directory afterwards
    bool scratch_rebuilt;           // PICSCRUB.$$$ holds the complete new bytes
};

// A full disk while the new bytes are written: the system's cause, no stray
// file, except the scratch file -o keeps and names once the old file is
// emptied, and the run ends there: the next file is not touched.
TEST_F(Rights, WriteFailuresNameTheSystemsCause) {
    const std::string rebuilt = [&] {
        TEMP_DIR clean;
        clean.write("pic.gif", picture());
        run_picscrub(clean.path(), {"pic.gif"}, false);
        return read_file(clean.file("pic.gif"));
    }();
    const WRITE_FAILURE cases[] = {
        {"SafeCopy",
         {},
         "/$$$00000.$$$",
         "ERROR: Cannot write file $$$00000.$$$: No space left on device\n",
         false,
         {"next.gif", "pic.gif"},
         false},
        {"Scratch",
         {"-s"},
         "/PICSCRUB.$$$",
         "ERROR: writing scratch file PICSCRUB.$$$: No space left on device\n",
         false,
         {"next.gif", "pic.gif"},
         false},
        {"OverwriteWithScratch",
         {"-o", "-s"},
         "/pic.gif",
         "ERROR: Cannot write file pic.gif: No space left on device\n"
         "   The rebuilt picture is kept in PICSCRUB.$$$.\n",
         false,
         {"PICSCRUB.$$$", "next.gif", "pic.gif"},
         true},
        {"OverwriteInMemory",
         {"-o"},
         "/pic.gif",
         "ERROR: Cannot write file pic.gif: No space left on device\n"
         "   The rebuilt picture was held in memory only; pic.gif is lost.\n",
         false,
         {"next.gif", "pic.gif"},
         false},
    };
    for (const WRITE_FAILURE& c : cases) {
        TEMP_DIR dir;
        dir.write("pic.gif", picture());
        dir.write("next.gif", picture());
        RUN_OPTIONS options;
        options.cwd = dir.path();
        options.env = {{"LD_PRELOAD", BREAK_SHIM_PATH},
                       {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                       {"WRITE_SHIM_SUFFIX", c.failing},
                       {"WRITE_SHIM_ERRNO", std::to_string(ENOSPC)}};
        std::vector<std::string> args = {"-r"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("pic.gif");
        args.push_back("next.gif");
        const RUN_RESULT r = run_program(program_path("picscrub"), args, options);
        EXPECT_EQ(r.status, 3) << c.name;
        EXPECT_EQ(r.out.find("next.gif"), std::string::npos) << c.name;
        EXPECT_EQ(read_file(dir.file("next.gif")), picture()) << c.name;
        EXPECT_EQ(r.err, c.error) << c.name;
        EXPECT_EQ(directory_names(dir.path()), c.left) << c.name;
        // -o empties the file before the failing write.
        const bool emptied = !c.options.empty() && c.options[0] == "-o";
        EXPECT_EQ(read_file(dir.file("pic.gif")), emptied ? "" : picture()) << c.name;
        if (c.scratch_rebuilt) {
            EXPECT_EQ(read_file(dir.file("PICSCRUB.$$$")), rebuilt) << c.name;
        }
    }
}

}  // namespace
