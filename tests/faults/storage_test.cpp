// picscrub when the disk fills, when the file system is read-only, and when a
// file vanishes or changes between the expansion of its target and its
// processing. The picture's path must hold its old bytes or the complete new
// ones after every run, and no scratch or recopy file may be left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fault_fixture.h"
#include "gif_builder.h"
#include "run_program.h"

namespace {

const PICTURE& picture() {
    static const PICTURE made = make_picture(512, 3000, 1);
    return made;
}

std::size_t in_pages(std::size_t bytes) {
    return (bytes + 4095) / 4096 * 4096;
}

std::vector<std::string> with_picture(std::vector<std::string> args) {
    args.push_back(picture_name);
    return args;
}

// --- a disk that is too small, has no inode left, or is read-only -----------

struct SMALL_FS_RUN {
    bool mounted = false;
    int status = -1;
    std::string out;
    std::vector<std::string> names;
    std::string picture;  // the bytes at the path afterwards, "" when it is gone
};

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs picscrub on the picture inside a tmpfs mounted in a private mount
// namespace of a child, so that nothing is mounted for anyone else; what the
// run left on the small disk is copied out before the namespace goes away.
SMALL_FS_RUN run_on_small_fs(const std::string& mount_options, bool read_only,
                             const std::vector<std::string>& args) {
    TEMP_DIR outer;
    const std::string disk = outer.file("disk");
    const std::string after = outer.file("after");
    mkdir(disk.c_str(), 0755);
    mkdir(after.c_str(), 0755);

    pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, mount_options.c_str()) != 0) {
            _exit(77);
        }
        write_text(disk + "/" + picture_name, picture().original);
        if (read_only &&
            mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            _exit(77);
        RUN_OPTIONS options;
        options.cwd = disk;
        const RUN_RESULT run = run_program(program_path("picscrub"), args, options);
        write_text(outer.file("status"), std::to_string(run.status));
        write_text(outer.file("out"), run.out + run.err);
        for (const auto& name : directory_names(disk))
            write_text(after + "/" + name, read_file(disk + "/" + name));
        _exit(0);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    SMALL_FS_RUN result;
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) return result;
    result.mounted = true;
    result.status = std::stoi(read_file(outer.file("status")));
    result.out = read_file(outer.file("out"));
    result.names = directory_names(after);
    for (const auto& name : result.names) {
        if (name == picture_name) result.picture = read_file(after + "/" + name);
    }
    return result;
}

enum class ROOM { TIGHT, ROOMY, ROOMY_TWO_INODES };

struct FS_CASE {
    const char* name;
    ROOM room;
    bool read_only;
    std::vector<std::string> options;
    int status;
    std::string message;  // a line the run must print
    bool rebuilt;         // the path holds the new bytes afterwards (else the old ones)
};

void PrintTo(const FS_CASE& c, std::ostream* out) {
    *out << c.name;
}

class SmallDisk : public ::testing::TestWithParam<FS_CASE> {};

TEST_P(SmallDisk, RefusesBeforeWritingOrCompletes) {
    const FS_CASE& c = GetParam();
    const std::size_t pages = in_pages(picture().original.size());
    // TIGHT: room for the picture and a little more, not for a second copy.
    const std::string size =
        "size=" + std::to_string(c.room == ROOM::TIGHT ? pages + 16 * 1024 : 4 * pages);
    const std::string mount_options =
        c.room == ROOM::ROOMY_TWO_INODES ? size + ",nr_inodes=2" : size;
    const SMALL_FS_RUN run = run_on_small_fs(mount_options, c.read_only, with_picture(c.options));
    // Mounting needs root or a user namespace; without it this case cannot be set up.
    if (!run.mounted) GTEST_SKIP() << "cannot mount a tmpfs in a private namespace here";
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    EXPECT_EQ(run.names, std::vector<std::string>{picture_name}) << run.out;
    EXPECT_EQ(run.picture, c.rebuilt ? picture().rebuilt : picture().original);
}

std::vector<FS_CASE> small_disk_cases() {
    return {
        {"RecopyDoesNotFit",
         ROOM::TIGHT,
         false,
         {},
         3,
         "   ERROR: Insufficient space on disk for recopy. Try using -o\n",
         false},
        {"ScratchDoesNotFit",
         ROOM::TIGHT,
         false,
         {"-s"},
         3,
         "ERROR: Not enough space for temporary storage.\n",
         false},
        {"OverwriteNeedsNoSecondCopy", ROOM::TIGHT, false, {"-o"}, 0, "done.\n", true},
        {"NoInodeForTheRecopyFile",
         ROOM::ROOMY_TWO_INODES,
         false,
         {},
         3,
         "ERROR: Cannot create file $$$00000.$$$: No space left on device\n",
         false},
        {"NoInodeForTheScratchFile",
         ROOM::ROOMY_TWO_INODES,
         false,
         {"-s"},
         3,
         "ERROR: creating scratch file PICSCRUB.$$$: No space left on device\n",
         false},
        // A read-only file system is refused before any work, in every mode.
        {"ReadOnlySafeRecopy",
         ROOM::ROOMY,
         true,
         {},
         3,
         "ERROR: Cannot change file pic.gif: Read-only file system\n",
         false},
        {"ReadOnlyOverwrite",
         ROOM::ROOMY,
         true,
         {"-o"},
         3,
         "ERROR: Cannot change file pic.gif: Read-only file system\n",
         false},
        {"ReadOnlyScratch",
         ROOM::ROOMY,
         true,
         {"-s"},
         3,
         "ERROR: Cannot change file pic.gif: Read-only file system\n",
         false},
    };
}

INSTANTIATE_TEST_SUITE_P(Picscrub, SmallDisk, ::testing::ValuesIn(small_disk_cases()),
                         [](const ::testing::TestParamInfo<FS_CASE>& info) {
                             return std::string(info.param.name);
                         });

// As root, permission bits stop nothing: a directory without write permission
// is still written to. Only a read-only mount (above) shows a directory that
// cannot be written; the permission case is checked only for other users.
TEST(ReadOnlyDirectory, PermissionBitsAloneAsAnOrdinaryUser) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores permission bits";
    TEMP_DIR dir;
    dir.write(picture_name, picture().original);
    chmod(dir.path().c_str(), 0555);
    RUN_OPTIONS options;
    options.cwd = dir.path();
    const RUN_RESULT run = run_program(program_path("picscrub"), {picture_name}, options);
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_EQ(read_file(dir.file(picture_name)), picture().original);
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{picture_name});
}

// --- a file-size limit: the write fails half-way ----------------------------

struct LIMIT_CASE {
    const char* name;
    std::vector<std::string> options;
    bool lost;  // -o without a disk share: the old file is gone and the new one cut short
};

void PrintTo(const LIMIT_CASE& c, std::ostream* out) {
    *out << c.name;
}

class FileSizeLimit : public ::testing::TestWithParam<LIMIT_CASE> {};

// Exceeding the limit raises SIGXFSZ, the critical-error handler, which removes
// its scratch and recopy files, says so in one line and ends the run with 3.
TEST_P(FileSizeLimit, StopsTheRunAndKeepsTheOldFile) {
    const LIMIT_CASE& c = GetParam();
    const PICTURE& p = picture();
    PICTURE_DIR at(p.original);
    auto& [dir, options] = at;
    options.file_size_limit = static_cast<long>(p.rebuilt.size() / 2);
    const RUN_RESULT run = run_program(program_path("picscrub"), with_picture(c.options), options);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_EQ(run.err, "\nERROR: File size limit exceeded while writing; picscrub stopped.\n");
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{picture_name});
    const std::string now = read_file(dir.file(picture_name));
    if (c.lost) {
        EXPECT_EQ(now, p.rebuilt.substr(0, now.size()));
        EXPECT_LT(now.size(), p.rebuilt.size());
    } else {
        EXPECT_EQ(now, p.original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Picscrub, FileSizeLimit,
    ::testing::Values(LIMIT_CASE{"WhileRecopying", {}, false},
                      LIMIT_CASE{"WhileWritingTheScratchFile", {"-s"}, false},
                      LIMIT_CASE{"OverwriteWithADiskShare", {"-o", "-s"}, false},
                      LIMIT_CASE{"OverwriteFromMemoryLosesTheFile", {"-o"}, true}),
    [](const ::testing::TestParamInfo<LIMIT_CASE>& info) { return std::string(info.param.name); });

// --- files that vanish or change --------------------------------------------

TEST(VanishingFiles, ListNamingAMissingFileCostsOnlyThatEntry) {
    PICTURE_DIR at(picture().original);
    auto& [dir, options] = at;
    // The list is processed from its last line to its first.
    options.stdin_text = picture_name + "\nmissing.gif\n";
    RUN_RESULT run = run_program(program_path("picscrub"), {}, options);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("ERROR: bad target missing.gif\n"), 0u) << run.out;
    EXPECT_EQ(read_file(dir.file(picture_name)), picture().rebuilt);

    options.stdin_text = "missing.gif\ngone/*.gif\n";
    run = run_program(program_path("picscrub"), {}, options);
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{picture_name});
}

struct CHANGE_RUN {
    RUN_RESULT run;
    std::vector<std::string> names;
    std::string now;  // the bytes at the path afterwards
};

// picscrub with the file (picture's, or original) cut to new_size (or removed,
// -1) just after its size was taken, at the first read.
CHANGE_RUN run_with_change(const std::vector<std::string>& options, long new_size,
                           const std::string& original = picture().original) {
    PICTURE_DIR at(original);
    auto& [dir, spawn] = at;
    spawn.env = {{"LD_PRELOAD", BREAK_SHIM_PATH},
                 {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                 {"CHANGE_SHIM_SUFFIX", "/" + picture_name},
                 {"CHANGE_SHIM_SIZE", std::to_string(new_size)}};
    CHANGE_RUN change;
    change.run = run_program(program_path("picscrub"), with_picture(options), spawn);
    change.names = directory_names(dir.path());
    change.now = read_file(dir.file(picture_name));
    return change;
}

TEST(VanishingFiles, FileCutShortAfterItsSizeWasTaken) {
    const PICTURE& p = picture();
    for (const auto& options : {std::vector<std::string>{}, {"-o"}, {"-s"}}) {
        const CHANGE_RUN c = run_with_change(options, static_cast<long>(p.original.size() / 2));
        EXPECT_EQ(c.run.status, 2) << c.run.out;
        EXPECT_EQ(c.names, std::vector<std::string>{picture_name});
        EXPECT_EQ(c.now, p.original.substr(0, p.original.size() / 2))
            << "picscrub wrote over a cut file";
    }
}

TEST(VanishingFiles, FileLengthenedAfterItsSizeWasTaken) {
    const PICTURE& p = picture();
    const CHANGE_RUN c = run_with_change({}, static_cast<long>(p.original.size() + 1000));
    EXPECT_EQ(c.run.status, 0) << c.run.out;
    EXPECT_EQ(c.names, std::vector<std::string>{picture_name});
    EXPECT_EQ(c.now, p.rebuilt);
}

// Removed while it is being read: the safe recopy puts the rebuilt file at the
// path (the user's copy was open and complete); -o cannot remove it any more
// and stops without writing.
TEST(VanishingFiles, FileRemovedAfterItWasOpened) {
    const PICTURE& p = picture();
    CHANGE_RUN c = run_with_change({}, -1);
    EXPECT_EQ(c.run.status, 0) << c.run.out;
    EXPECT_EQ(c.names, std::vector<std::string>{picture_name});
    EXPECT_EQ(c.now, p.rebuilt);

    // -o rewrites the file in place: a file that is gone is not made anew.
    c = run_with_change({"-o"}, -1);
    EXPECT_EQ(c.run.status, 3) << c.run.out;
    EXPECT_NE(c.run.out.find("ERROR: Cannot rewrite file pic.gif: No such file or directory\n"),
              std::string::npos)
        << c.run.out;
    EXPECT_TRUE(c.names.empty());
}

// A large file is copied from its own ranges after its walk (see decisions:
// picscrub-input-ranges), so a change of its bytes since it was opened refuses
// it, while its removal (its bytes are kept while it is open) does not.
TEST(VanishingFiles, LargeFileChangedSinceItWasOpened) {
    const std::string original = junk_laden_gif(1200, 500000);
    ASSERT_GT(original.size(), 1024u * 1024u);
    CHANGE_RUN c = run_with_change({}, static_cast<long>(original.size() + 1000), original);
    EXPECT_EQ(c.run.status, 3) << c.run.out;
    EXPECT_NE(c.run.out.find("ERROR: Cannot replace file pic.gif: it was changed during the run\n"),
              std::string::npos)
        << c.run.out;
    EXPECT_EQ(c.names, std::vector<std::string>{picture_name});
    EXPECT_TRUE(c.now == original + std::string(1000, '\0'));

    c = run_with_change({}, -1, original);
    EXPECT_EQ(c.run.status, 0) << c.run.out;
    EXPECT_EQ(c.names, std::vector<std::string>{picture_name});
    EXPECT_EQ(c.now.size(), original.size() - 1000000);

    // Cut after it was mapped for the walk: the pages past the cut read as
    // zeros, not a SIGBUS, and the walk reads the file as it now is.
    const long half = static_cast<long>(original.size() / 2);
    c = run_with_change({}, half, original);
    EXPECT_EQ(c.run.status, 2) << c.run.out;
    EXPECT_NE(c.run.out.find("Unexpected End of File"), std::string::npos) << c.run.out;
    EXPECT_EQ(c.names, std::vector<std::string>{picture_name});
    EXPECT_TRUE(c.now == original.substr(0, static_cast<std::size_t>(half)));
}

// A second process deletes, replaces and truncates one of the pictures while
// picscrub works through both: whatever the timing, no run may crash or leave
// files behind, and each path ends with bytes that some version of it had.
TEST(VanishingFiles, PictureChangedDuringTheRun) {
    const std::string small = GifBuilder::start().comment("b").simple_image(4, 4).trailer().bytes();
    const std::string small_junk = small + std::string(500, 'x');
    const PICTURE& p = picture();
    for (int round = 0; round < 25; ++round) {
        TEMP_DIR dir;
        dir.write("a.gif", p.original);
        dir.write("b.gif", small_junk);
        mkdir(dir.file("staging").c_str(), 0755);
        std::atomic<bool> stop{false};
        std::thread meddler([&] {
            for (int step = 0; !stop; ++step) {
                switch (step % 3) {
                    case 0:
                        unlink(dir.file("b.gif").c_str());
                        break;
                    case 1:
                        write_text(dir.file("staging/b.gif"), small_junk);
                        std::rename(dir.file("staging/b.gif").c_str(), dir.file("b.gif").c_str());
                        break;
                    case 2:
                        truncate(dir.file("b.gif").c_str(),
                                 static_cast<off_t>(small_junk.size() / 3));
                        break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(150 + 37 * (round % 7)));
            }
        });
        RUN_OPTIONS options;
        options.cwd = dir.path();
        const RUN_RESULT run = run_program(program_path("picscrub"), {"*.gif", "b.gif"}, options);
        stop = true;
        meddler.join();
        ASSERT_FALSE(run.timed_out);
        EXPECT_LE(run.status, 3) << run.out << run.err;
        EXPECT_FALSE(has_sanitizer_report(run.err));
        std::vector<std::string> names = directory_names(dir.path());
        std::erase(names, "b.gif");
        EXPECT_EQ(names, (std::vector<std::string>{"a.gif", "staging"})) << run.out;
        EXPECT_EQ(read_file(dir.file("a.gif")), p.rebuilt);
        struct stat info;
        if (stat(dir.file("b.gif").c_str(), &info) == 0) {
            const std::string b = read_file(dir.file("b.gif"));
            // truncate() lengthens a file that picscrub has just shortened,
            // with zeros.
            const bool old_version = small_junk.compare(0, b.size(), b) == 0;
            const bool new_version = b.compare(0, small.size(), small) == 0 &&
                                     b.find_first_not_of('\0', small.size()) == std::string::npos;
            EXPECT_TRUE(old_version || new_version) << b.size() << " bytes";
        }
    }
}

}  // namespace
