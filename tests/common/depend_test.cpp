#include "common/depend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "run_program.h"

namespace {

// Runs the expansion with the temporary directory as the current directory.
class DependTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        saved_ = here;
        for (const char* name :
             {"PIC01.GIF", "pic03.gif", "PIC08.GIF", "NOEXT", "b.txt", ".hidden.gif"}) {
            dir_.write(name, "x");
        }
        ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0755), 0);
        dir_.write("sub/x.gif", "x");
        ASSERT_EQ(mkdir(dir_.file("sub/inner.gif").c_str(), 0755), 0);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }

    TEMP_DIR dir_;
    std::string saved_;
};

struct EXPAND_CASE {
    const char* target;
    std::optional<TARGET_LIST> names;
};

TEST_F(DependTest, Expansion) {
    const EXPAND_CASE cases[] = {
        // Sorted by name in byte order; dot files and directories are never listed.
        {"*", TARGET_LIST{"NOEXT", "PIC01.GIF", "PIC08.GIF", "b.txt", "pic03.gif"}},
        // "*.*" needs a dot, so a name without an extension is not listed.
        {"*.*", TARGET_LIST{"PIC01.GIF", "PIC08.GIF", "b.txt", "pic03.gif"}},
        {"pic0[1-5].gif", TARGET_LIST{"PIC01.GIF", "pic03.gif"}},
        {"pic0[^1-5].gif", TARGET_LIST{"PIC08.GIF"}},
        {"sub/*.GIF", TARGET_LIST{"sub/x.gif"}},
        {"sub", TARGET_LIST{"sub/x.gif"}},
        {"sub/", TARGET_LIST{"sub/x.gif"}},
        {"./", TARGET_LIST{"./NOEXT", "./PIC01.GIF", "./PIC08.GIF", "./b.txt", "./pic03.gif"}},
        {"pic03.gif", TARGET_LIST{"pic03.gif"}},  // a file keeps the name as typed
        {"sub/x.gif", TARGET_LIST{"sub/x.gif"}},
        {"*.png", TARGET_LIST{}},    // nothing matched
        {"[!].gif", TARGET_LIST{}},  // passes the check, matches nothing
        {"missing.gif", std::nullopt},
        {"missing/*.gif", std::nullopt},
        {"s*/x.gif", std::nullopt},  // wildcards only in the last component
        {"[]x", std::nullopt},
        {"[a-]", std::nullopt},
        {"[abc", std::nullopt},
        {"\\", std::nullopt},
        {"a:", std::nullopt},  // there are no drives
        {"c:/", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(depend_expand_target(c.target), c.names) << c.target;
    }
}

// A name that exists is that file or directory, whatever it holds; only a name
// that names nothing is a pattern.
TEST_F(DependTest, ExistingNamesBeforePatterns) {
    for (const char* name : {"pic[1].gif", "[ab].gif", "a.gif", "star*.gif", "what?.gif", "c:"}) {
        dir_.write(name, "x");
    }
    ASSERT_EQ(mkdir(dir_.file("dir[1]").c_str(), 0755), 0);
    dir_.write("dir[1]/in.gif", "x");
    const EXPAND_CASE cases[] = {
        {"pic[1].gif", TARGET_LIST{"pic[1].gif"}},
        {"[ab].gif", TARGET_LIST{"[ab].gif"}},
        {"star*.gif", TARGET_LIST{"star*.gif"}},
        {"what?.gif", TARGET_LIST{"what?.gif"}},
        {"c:", TARGET_LIST{"c:"}},
        {"dir[1]", TARGET_LIST{"dir[1]/in.gif"}},
        // Names that name nothing are still patterns.
        {"[ab]*.gif", TARGET_LIST{"a.gif"}},
        {"pic[0-9].gif", TARGET_LIST{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(depend_expand_target(c.target), c.names) << c.target;
    }
}

TEST_F(DependTest, RootListsTheRootDirectory) {
    auto list = depend_expand_target("/");
    ASSERT_TRUE(list.has_value());
    for (const auto& name : *list) EXPECT_EQ(name.rfind('/', 0), 0u) << name;
}

TEST_F(DependTest, OverlongPrefixIsABadTarget) {
    std::string prefix(80, 'd');
    EXPECT_EQ(depend_expand_target(prefix + "/*.gif"), std::nullopt);
}

TEST_F(DependTest, DiskFree) {
    EXPECT_EQ(depend_disk_free("x:foo"), -1);
    EXPECT_EQ(depend_disk_free("missing/foo"), -1);
    struct statvfs info;
    ASSERT_EQ(statvfs(".", &info), 0);
    unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    std::int32_t expected = bytes > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<std::int32_t>(bytes);
    // Free space moves while the machine works; a large disk is clamped, never wrapped.
    std::int32_t here = depend_disk_free("foo");
    EXPECT_GE(here, 0);
    if (expected == 0x7FFFFFFF) {
        EXPECT_EQ(here, 0x7FFFFFFF);
    }
    EXPECT_EQ(depend_disk_free("sub/foo") == 0x7FFFFFFF, here == 0x7FFFFFFF);
}

TEST(DependConcat, JoinsTwoTexts) {
    EXPECT_EQ(depend_concat("sub/", "A.GIF"), "sub/A.GIF");
}

// The compact names: byte order (bytes 0x80 and up after ASCII), links to
// files listed, links to directories and dangling links not, and each name
// opens relative to the directory held open.
TEST(DependNames, CompactNamesOpenRelativeToTheirDirectory) {
    TEMP_DIR dir;
    dir.write("b.gif", "b");
    dir.write("\xC3\xA9.gif", "e");
    dir.write("A.gif", "a");
    ASSERT_EQ(symlink("b.gif", dir.file("link.gif").c_str()), 0);
    ASSERT_EQ(symlink("/", dir.file("root.gif").c_str()), 0);
    ASSERT_EQ(symlink("missing", dir.file("gone.gif").c_str()), 0);
    const auto names = depend_expand_names(dir.path() + "/*.gif");
    ASSERT_TRUE(names.has_value());
    ASSERT_EQ(names->names.size(), 4u);
    const char* expected[] = {"A.gif", "b.gif", "link.gif", "\xC3\xA9.gif"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(names->names.name(i), expected[i]);
        EXPECT_EQ(names->full_name(i), dir.path() + "/" + expected[i]);
    }
    const int fd = openat(names->names.fd(), names->names.name(2), O_RDONLY);
    ASSERT_GE(fd, 0);
    char byte = 0;
    EXPECT_EQ(read(fd, &byte, 1), 1);
    EXPECT_EQ(byte, 'b');
    close(fd);

    const auto file = depend_expand_names(dir.file("b.gif"));
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->names.size(), 1u);
    EXPECT_EQ(file->full_name(0), dir.file("b.gif"));
    EXPECT_EQ(file->names.fd(), AT_FDCWD);
}

}  // namespace
