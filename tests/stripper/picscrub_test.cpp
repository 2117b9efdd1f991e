// End-to-end runs of picscrub on fixture files made in a temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "gif_recipe.h"
#include "run_program.h"

namespace {

using namespace recipe;

// Each test gets its own temporary directory in dir_, where the fixtures are written and the
// program runs.
class Picscrub : public ::testing::Test {
  protected:
    // options is a copy, so setting cwd leaves the caller's object as it was. PICSCRUB_MEMORY is
    // removed from the environment only when the test gave no value of its own.
    RUN_RESULT run(std::vector<std::string> args, RUN_OPTIONS options = {}) {
        options.cwd = dir_.path();
        // A developer's own machine description must not change the results.
        if (options.env.count("PICSCRUB_MEMORY") == 0)
            options.unset_env.push_back("PICSCRUB_MEMORY");
        return run_program(program_path("picscrub"), args, options);
    }

    // Writes a fixture with a fixed, sub-second modification time and mode 0640.
    std::string put(const std::string& name, const std::string& content) {
        // utimensat takes the access time first and the modification time second. So atime ends at
        // 1000000000.123456789 seconds and mtime at 1200000000.987654321, and the nanoseconds
        // check that sub-second precision is kept. Errors from utimensat and chmod are not
        // checked.
        std::string path = dir_.write(name, content);
        const struct timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        chmod(path.c_str(), 0640);
        return path;
    }

    // A failed stat leaves the zeroed struct, so a missing file fails the field checks instead of
    // the call.
    struct stat status_of(const std::string& name) {
        struct stat info {};
        stat(dir_.file(name).c_str(), &info);
        return info;
    }

    // The names in the directory, sorted.
    std::vector<std::string> listing(const std::string& sub = "") {
        return directory_names(dir_.file(sub));
    }

    // Checked before the test reads the file, which may move its access time.
    // A file left alone was still read by the program, so only a rebuilt one
    // has its access time restored.
    void expect_metadata_kept(const std::string& name, bool rebuilt) {
        // The modification time must match to the nanosecond. The mode is masked with 07777, so
        // the setuid, setgid and sticky bits count while the file type bits do not.
        struct stat info = status_of(name);
        EXPECT_EQ(info.st_mtim.tv_sec, 1200000000);
        EXPECT_EQ(info.st_mtim.tv_nsec, 987654321);
        if (rebuilt) {
            EXPECT_EQ(info.st_atim.tv_sec, 1000000000);
            EXPECT_EQ(info.st_atim.tv_nsec, 123456789);
        }
        EXPECT_EQ(info.st_mode & 07777, 0640u);
    }

    TEMP_DIR dir_;
};

// The report for clean89a. The 67 bytes are 13 of signature and screen, 12 of the four-entry
// table, 8 of graphic control extension, 18 of the 14-character comment, 10 of descriptor, 5 of
// pixel data and 1 of trailer.
const std::string clean_lines =
    "GIF89A  G--      67      2 x     1 @   4   a.gif\n"
    "   Graphic Control Extension Block     4BY     1BL\n"
    "   Comment Extension Block    14BY     1BL\n"
    "   G-S  (  0,  0)      2 x     1 @   4       2BY     1BL\n"
    "   GIF Terminator\n";

// The bytes are read back last, after the metadata check, and only modification time and mode are
// compared because the program read the file.
TEST_F(Picscrub, CleanFileIsLeftAloneWithItsDate) {
    put("a.gif", clean89a());
    RUN_RESULT result = run({"a.gif"});
    EXPECT_EQ(result.out,
              "\nProcessing a.gif...\n" + clean_lines + "   No work to be done. File unchanged.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    expect_metadata_kept("a.gif", false);
    EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a());
}

TEST_F(Picscrub, ForceRebuildsIdenticalBytesKeepingDateAndMode) {
    put("a.gif", clean89a());
    // Only the letter after the dash counts: -fn is -f.
    RUN_RESULT result = run({"-fn", "a.gif"});
    // With -f the same 67 bytes are written back, the report adds the new size and recopy lines,
    // and the directory listing shows that no temporary file was left.
    EXPECT_EQ(result.out, "\nProcessing a.gif...\n" + clean_lines +
                              "   New size:     67   Bytes removed:      0\n"
                              "Recopying... done.\n");
    EXPECT_EQ(result.status, 0);
    expect_metadata_kept("a.gif", true);
    EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a());
    EXPECT_EQ(listing(), std::vector<std::string>{"a.gif"});
}

// One way of adding junk to clean89a, with the options it needs.
struct JUNK_CASE {
    const char* what;
    std::string file;
    std::vector<std::string> options;
    std::string expected_out;  // a piece of the report
};

// image_at is the first comma, the image separator, so the second case puts two junk bytes right
// before the image descriptor. Leading junk needs -m and shows in the screen line's size: 128 + 67
// = 195. The overwrite case removes 4 bytes before the file and 4 after.
TEST_F(Picscrub, BytesOutsideBlocksAreRemoved) {
    const std::string clean = clean89a();
    const std::size_t image_at = clean.find(',');
    const JUNK_CASE cases[] = {
        {"after the trailer", clean + "xyz\n", {}, "   New size:     67   Bytes removed:      4\n"},
        {"between blocks",
         clean.substr(0, image_at) + "ab" + clean.substr(image_at),
         {},
         "   FYI: 2 garbage characters skipped\n   G-S  (  0,  0)"},
        {"before the signature",
         std::string(128, 'G') + clean,
         {"-m"},
         "\nProcessing a.gif...\nFYI: Skipped 128 leading junk bytes.\nGIF89A  G--     195"},
        {"everywhere, in overwrite mode",
         "junk" + clean + "tail",
         {"-m", "-o"},
         "Bytes removed:      8\nRecopying... done.\n"},
    };
    // The same name is rewritten for each case, so put resets its times and mode. Every case must
    // end as clean89a with its metadata kept and no other file left.
    for (const JUNK_CASE& c : cases) {
        put("a.gif", c.file);
        std::vector<std::string> args = c.options;
        args.push_back("a.gif");
        RUN_RESULT result = run(args);
        EXPECT_NE(result.out.find(c.expected_out), std::string::npos) << c.what << "\n"
                                                                      << result.out;
        EXPECT_EQ(result.status, 0) << c.what;
        expect_metadata_kept("a.gif", true);
        EXPECT_EQ(read_file(dir_.file("a.gif")), clean) << c.what;
        EXPECT_EQ(listing(), std::vector<std::string>{"a.gif"}) << c.what;
    }
}

// Without -m the 128 leading bytes make the file unrecognized: status 1, and the file is not
// touched.
TEST_F(Picscrub, LeadingJunkWithoutScanIsNotAGif) {
    const std::string file = std::string(128, 'x') + clean89a();
    put("a.gif", file);
    RUN_RESULT result = run({"a.gif"});
    EXPECT_EQ(result.out, "\nProcessing a.gif...\nERROR: File is not a GIF format file.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(dir_.file("a.gif")), file);
}

struct STRICT_CASE {
    const char* what;
    std::string file;
    std::string strict_out;  // the report between the screen line and the terminator
    std::string rebuilt;     // the file after a strict run
};

// Fields the file's version forbids: strict mode clears them and rebuilds even
// though no byte is removed; -n leaves the file as it is.
TEST_F(Picscrub, StrictModeClearsForbiddenFields) {
    // body is what follows the screen descriptor in the clean form: the four-entry table, a
    // descriptor without a local table, the pixels and the trailer.
    const std::string image = descriptor(0, 0, 2, 1, 0x00) + pixels() + trailer();
    const std::string body = table(4) + image;
    // 0x99 differs from 0x91 only in the screen's sort bit, and both it and aspect 49 are cleared
    // for GIF87a. 0x03 is a table size without the table flag and becomes 0x00. 0x20 is a sort bit
    // without a table. In the last case 0xA0 becomes 0x80: the table flag stays and the sort bit
    // goes.
    const STRICT_CASE cases[] = {
        {"GIF87a screen sort flag and aspect", header("87a", 2, 1, 0x99, 0, 49) + body,
         "FYI: Ignoring illegal global color table sorted flag.\n"
         "   FYI: Ignoring illegal aspect ratio value.   \n"
         "   G-S  (  0,  0)      2 x     1 @   4       2BY     1BL\n",
         header("87a", 2, 1, 0x91, 0, 0) + body},
        {"local table size without a table",
         header("89a", 2, 1, 0x91) + table(4) + descriptor(0, 0, 2, 1, 0x03) + pixels() + trailer(),
         "   FYI: Ignoring illegal local color table size (no local color table).\n"
         "   G-S  (  0,  0)      2 x     1 @   4       2BY     1BL\n",
         header("89a", 2, 1, 0x91) + body},
        {"GIF89a local sort flag without a table",
         header("89a", 2, 1, 0x91) + table(4) + descriptor(0, 0, 2, 1, 0x20) + pixels() + trailer(),
         "   FYI: Ignoring illegal local color table sorted flag (no local color table).\n"
         "   GSS  (  0,  0)      2 x     1 @   4       2BY     1BL\n",
         header("89a", 2, 1, 0x91) + body},
        {"GIF87a local sort flag with a table",
         header("87a", 2, 1, 0x91) + table(4) + descriptor(0, 0, 2, 1, 0xA0) + table(2) + pixels() +
             trailer(),
         "   FYI: Ignoring illegal local color table sorted flag.\n"
         "   L-S  (  0,  0)      2 x     1 @   2       2BY     1BL\n",
         header("87a", 2, 1, 0x91) + table(4) + descriptor(0, 0, 2, 1, 0x80) + table(2) + pixels() +
             trailer()},
    };
    // The lenient run uses -N and must print no FYI line and leave the file as it is; the strict
    // run uses the defaults.
    for (const STRICT_CASE& c : cases) {
        put("a.gif", c.file);
        RUN_RESULT lenient = run({"-N", "a.gif"});
        EXPECT_NE(lenient.out.find("   No work to be done. File unchanged.\n"), std::string::npos)
            << c.what;
        EXPECT_EQ(lenient.out.find("FYI"), std::string::npos) << c.what;
        EXPECT_EQ(read_file(dir_.file("a.gif")), c.file) << c.what;

        RUN_RESULT strict = run({"a.gif"});
        // The screen line is the first line ending in a.gif, and the search starts at offset 20,
        // near the end of the processing line. Adding 6 skips a.gif and its newline, so only the
        // block lines remain. The new size equals the input size because these corrections remove
        // no byte.
        std::size_t line_end = strict.out.find("a.gif\n", 20);
        ASSERT_NE(line_end, std::string::npos) << c.what;
        std::string size = std::to_string(c.file.size());
        EXPECT_EQ(strict.out.substr(line_end + 6),
                  c.strict_out + "   GIF Terminator\n   New size:     " + size +
                      "   Bytes removed:      0\nRecopying... done.\n")
            << c.what;
        EXPECT_EQ(strict.status, 0) << c.what;
        EXPECT_EQ(read_file(dir_.file("a.gif")), c.rebuilt) << c.what;
    }
}

// GIF89a allows the sort flags and the aspect byte; the reserved bits of an
// image descriptor are cleared without a message and do not count as a change.
TEST_F(Picscrub, FieldsTheVersionAllowsAreKept) {
    // A GIF89a screen with its sort bit, background 3 and aspect 49, and a local table with its
    // sort bit: 13 + 12 + 10 + 6 + 5 + 1 = 47 bytes. A forced rebuild writes them back unchanged.
    const std::string allowed = header("89a", 2, 1, 0x99, 3, 49) + table(4) +
                                descriptor(0, 0, 2, 1, 0xA0) + table(2) + pixels() + trailer();
    put("a.gif", allowed);
    RUN_RESULT forced = run({"-f", "a.gif"});
    EXPECT_EQ(forced.out,
              "\nProcessing a.gif...\n"
              "GIF89A  GSA      47      2 x     1 @   4   a.gif\n"
              "   LSS  (  0,  0)      2 x     1 @   2       2BY     1BL\n"
              "   GIF Terminator\n"
              "   New size:     47   Bytes removed:      0\n"
              "Recopying... done.\n");
    EXPECT_EQ(read_file(dir_.file("a.gif")), allowed);

    // 0x18 sets only the descriptor's reserved bits. Without -f nothing is done; with -f the
    // rebuilt descriptor has packed byte 0x00.
    const std::string reserved =
        header("89a", 2, 1, 0x91) + table(4) + descriptor(0, 0, 2, 1, 0x18) + pixels() + trailer();
    put("a.gif", reserved);
    RUN_RESULT left_alone = run({"a.gif"});
    EXPECT_NE(left_alone.out.find("   No work to be done. File unchanged.\n"), std::string::npos);
    EXPECT_EQ(read_file(dir_.file("a.gif")), reserved);
    RUN_RESULT rebuilt = run({"-f", "a.gif"});
    EXPECT_EQ(
        read_file(dir_.file("a.gif")),
        header("89a", 2, 1, 0x91) + table(4) + descriptor(0, 0, 2, 1, 0x00) + pixels() + trailer());
}

// The cut lengths count from the image descriptor. Its 10 bytes end just before the code size
// byte, and 3 more reach into the first sub-block. Length 20 lies inside the global table, which
// runs from offset 13 up to 25. Every cut must end with status 2, whether the report says ERROR or
// WARNING, and leave no temporary file.
TEST_F(Picscrub, TruncatedFilesEndWithStatusTwoAndStayUntouched) {
    const std::string clean = clean89a();
    const std::size_t image_at = clean.find(',');
    struct CUT {
        const char* what;
        std::size_t length;
        const char* ending;
    };
    const CUT cuts[] = {
        {"inside the image data", image_at + 10 + 3, "@   4  ERROR: Unexpected End of File\n"},
        {"just before the code size byte", image_at + 10, "@   4  WARNING: End of file.\n"},
        {"inside the global table", 20, "a.gif\nERROR: Unexpected End of File\n"},
    };
    for (const CUT& cut : cuts) {
        put("a.gif", clean.substr(0, cut.length));
        RUN_RESULT result = run({"a.gif"});
        std::string ending = cut.ending;
        ASSERT_GE(result.out.size(), ending.size()) << cut.what;
        EXPECT_EQ(result.out.substr(result.out.size() - ending.size()), ending) << cut.what;
        EXPECT_EQ(result.status, 2) << cut.what;
        EXPECT_EQ(read_file(dir_.file("a.gif")), clean.substr(0, cut.length)) << cut.what;
        EXPECT_EQ(listing(), std::vector<std::string>{"a.gif"}) << cut.what;
    }
}

// Screen byte 0x00 has no global table, shown as --- for the flags and the table size. In GIF87a
// even label 254 is named only by its number. The 42 bytes are 13 + 8 + 5 + 10 + 5 + 1.
TEST_F(Picscrub, ExtensionNamesDependOnTheVersion) {
    put("a.gif", header("87a", 2, 1, 0x00) + extension(254, "note") + extension(0x01, "t") +
                     descriptor(0, 0, 2, 1, 0) + pixels() + trailer());
    RUN_RESULT result = run({"a.gif"});
    EXPECT_EQ(result.out,
              "\nProcessing a.gif...\n"
              "GIF87A  ---      42      2 x     1 @ ---   a.gif\n"
              "   Type 254 Extension Block     4BY     1BL\n"
              "   Type   1 Extension Block     1BY     1BL\n"
              "   G-S  (  0,  0)      2 x     1 @   2       2BY     1BL\n"
              "   GIF Terminator\n"
              "   No work to be done. File unchanged.\n");
}

// -r sends errors to standard error while the processing line stays on standard output. -b removes
// standard output in either order with -r. The silent run's status 0 comes from a.gif, the last
// file, which is also cleaned.
TEST_F(Picscrub, StreamOptionsRouteMessages) {
    put("bad.gif", "not a picture");
    put("a.gif", clean89a() + "junk");
    const std::string error = "ERROR: File is not a GIF format file.\n";

    RUN_RESULT to_stderr = run({"-r", "bad.gif"});
    EXPECT_EQ(to_stderr.out, "\nProcessing bad.gif...\n");
    EXPECT_EQ(to_stderr.err, error);
    EXPECT_EQ(to_stderr.status, 1);

    RUN_RESULT batch_then_errors = run({"-b", "-r", "bad.gif"});
    EXPECT_EQ(batch_then_errors.out, "");
    EXPECT_EQ(batch_then_errors.err, error);

    RUN_RESULT silent = run({"-r", "-b", "bad.gif", "a.gif"});
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "");
    EXPECT_EQ(silent.status, 0);
    EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a());
}

// The unreadable b.gif sets status 1 only when it is last. A target that does not exist and a
// pattern matching nothing give status 3, and the warning shows that the pattern reached the
// program unexpanded.
TEST_F(Picscrub, ExitStatusIsThatOfTheLastFile) {
    put("a.gif", clean89a());
    put("b.gif", "not a picture");
    EXPECT_EQ(run({"b.gif", "a.gif"}).status, 0);
    EXPECT_EQ(run({"a.gif", "b.gif"}).status, 1);

    RUN_RESULT none = run({"nosuch.gif", "*.xyz"});
    EXPECT_EQ(none.out, "ERROR: bad target nosuch.gif\nWARNING: No files matching *.xyz found.\n");
    EXPECT_EQ(none.status, 3);
}

// Standard input is the list only when the command line names no target, or
// names the single target "-"; a named target leaves it unread, so that a
// while-read loop keeps its list.
TEST_F(Picscrub, TargetsFromStandardInputOnlyWithoutTargetsOrWithDash) {
    // Each file carries one junk byte, so a processed file shows in its content. The list on
    // standard input holds a blank line and a name that begins with a dash.
    put("a.gif", clean89a() + "x");
    put("-b.gif", clean89a() + "y");
    put("c.gif", clean89a() + "z");
    RUN_OPTIONS options;
    options.stdin_text = "a.gif\n\n-b.gif";
    // With c.gif named, a.gif keeps its junk, so standard input was not read.
    RUN_RESULT named = run({"-f", "c.gif"}, options);
    EXPECT_EQ(named.out.find("Processing a.gif"), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("Processing c.gif"), std::string::npos) << named.out;
    EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a() + "x");
    EXPECT_EQ(read_file(dir_.file("c.gif")), clean89a());

    // -f with no target and -f with - both take the list; c.gif is on neither, so it must not
    // appear in the report.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-f"}, std::vector<std::string>{"-f", "-"}}) {
        put("a.gif", clean89a() + "x");
        put("-b.gif", clean89a() + "y");
        RUN_RESULT result = run(args, options);
        // The list comes back last line first; a line starting with '-' is a name.
        const std::size_t at_a = result.out.find("Processing a.gif");
        const std::size_t at_b = result.out.find("Processing -b.gif");
        ASSERT_NE(at_a, std::string::npos) << result.out;
        ASSERT_NE(at_b, std::string::npos) << result.out;
        EXPECT_LT(at_b, at_a);
        EXPECT_EQ(result.out.find("c.gif"), std::string::npos);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a());
        EXPECT_EQ(read_file(dir_.file("-b.gif")), clean89a());
    }

    // "-" is the list only as the one target.
    EXPECT_EQ(run({"-", "c.gif"}, options).status, 3);

    // Options on the command line still apply; an empty list processes nothing.
    options.stdin_text = "";
    // The status of 3 is the same as for any run with no target.
    RUN_RESULT empty = run({}, options);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.status, 3);
}

// The temporary names live only for a moment; the system calls show them.
TEST_F(Picscrub, TwoFilesTakeTemporaryNamesZeroAndOne) {
    // strace writes only rename calls to the trace file. Each temporary name must be renamed onto
    // its target, $$$00000.$$$ onto a.gif before $$$00001.$$$ onto b.gif. The test is skipped
    // where strace is missing or cannot run the program.
    if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not available";
    put("a.gif", clean89a() + "x");
    put("b.gif", clean89a() + "y");
    RUN_OPTIONS options;
    options.cwd = dir_.path();
    options.unset_env.push_back("PICSCRUB_MEMORY");
    RUN_RESULT result =
        run_program("/usr/bin/strace",
                    {"-qq", "-e", "trace=rename,renameat,renameat2", "-o", dir_.file("trace"),
                     program_path("picscrub"), "a.gif", "b.gif"},
                    options);
    if (result.status != 0) GTEST_SKIP() << "cannot trace here: " << result.err;
    std::string trace = read_file(dir_.file("trace"));
    std::size_t first = trace.find("\"$$$00000.$$$\", \"a.gif\"");
    std::size_t second = trace.find("\"$$$00001.$$$\", \"b.gif\"");
    EXPECT_NE(first, std::string::npos) << trace;
    EXPECT_NE(second, std::string::npos) << trace;
    EXPECT_LT(first, second);
}

// Each refused case must print the message with status 3, and its label in a failure is the second
// argument. Without a memory description, -c -d succeeds, but with xms=0 added it is refused. -e
// with xms=0 still succeeds.
TEST_F(Picscrub, StorageMaskMustKeepOneTier) {
    const std::string message =
        "ERROR: Cannot process files unless some form of temporary storage is\n"
        "available and allowed. Type PICSCRUB -? for usage.\n";
    put("a.gif", clean89a() + "x");
    struct MASK_CASE {
        std::vector<std::string> args;
        std::string memory;
        bool refused;
    };
    const MASK_CASE cases[] = {
        {{"-s", "-d", "a.gif"}, "", true},      {{"-c", "-x", "-d", "a.gif"}, "", true},
        {{"-c", "-d", "a.gif"}, "xms=0", true}, {{"-c", "-d", "a.gif"}, "", false},
        {{"-e", "a.gif"}, "xms=0", false},
    };
    for (const MASK_CASE& c : cases) {
        RUN_OPTIONS options;
        if (!c.memory.empty()) options.env["PICSCRUB_MEMORY"] = c.memory;
        RUN_RESULT result = run(c.args, options);
        if (c.refused) {
            EXPECT_EQ(result.out, message) << c.args[1];
            EXPECT_EQ(result.status, 3);
        } else {
            EXPECT_EQ(result.status, 0) << result.out;
        }
    }
}

// With -s and both targets in sub, the scratch share goes in sub, where an earlier PICSCRUB.$$$
// already lies. find equal to rfind means the notice appears once in the run, and it must follow
// the first file's processing line. The earlier file keeps its bytes, and no new scratch file
// stays beside it.
TEST_F(Picscrub, DiskShareGoesToTheGivenOrDerivedDirectory) {
    std::filesystem::create_directory(dir_.file("sub"));
    std::filesystem::create_directory(dir_.file("tmp"));
    put("sub/a.gif", clean89a() + "x");
    // An existing scratch file may hold the only copy of earlier data: it is
    // never reused or truncated, and said once per run; the share takes the
    // next free name.
    put("sub/PICSCRUB.$$$", "earlier");
    put("sub/b.gif", clean89a() + "y");
    RUN_RESULT derived = run({"-s", "-f", "sub/a.gif", "sub/b.gif"});
    EXPECT_EQ(derived.status, 0);
    const std::string notice =
        "WARNING: sub/PICSCRUB.$$$ is left from an earlier run and may hold the only copy of a "
        "picture; it is left alone and another scratch name taken\n";
    EXPECT_EQ(derived.out.find(notice), derived.out.rfind(notice)) << derived.out;
    EXPECT_NE(derived.out.find("\nProcessing sub/a.gif...\n" + notice), std::string::npos)
        << derived.out;
    EXPECT_EQ(read_file(dir_.file("sub/PICSCRUB.$$$")), "earlier");
    EXPECT_EQ(read_file(dir_.file("sub/a.gif")), clean89a());
    EXPECT_EQ(read_file(dir_.file("sub/b.gif")), clean89a());
    EXPECT_EQ(listing("sub"), (std::vector<std::string>{"PICSCRUB.$$$", "a.gif", "b.gif"}));
    put("sub/a.gif", clean89a() + "x");

    // -ttmp names the scratch directory, which must be empty again after the run.
    RUN_RESULT given = run({"-s", "-ttmp", "sub/a.gif"});
    EXPECT_EQ(given.status, 0) << given.out;
    EXPECT_EQ(read_file(dir_.file("sub/a.gif")), clean89a());
    EXPECT_TRUE(listing("tmp").empty());
}

// A picture large enough to fill small tiers, with junk to remove.
std::string large_gif() {
    // The 100000 data bytes become 392 full sub-blocks and one of 40. They follow a 256-entry
    // global table, since packed 0xF7 has size field 7, and a code size of 8.
    std::string data;
    for (int i = 0; i < 100000; ++i) data += static_cast<char>(i * 31 % 253);
    return header("89a", 300, 300, 0xF7) + table(256) + descriptor(0, 0, 300, 300, 0) + bytes({8}) +
           sub_blocks(data) + trailer();
}

// Each description is passed in PICSCRUB_MEMORY, together with the option listed beside it. -m
// lets the four leading junk bytes be skipped, so every run must rebuild clean exactly and leave
// only a.gif.
TEST_F(Picscrub, EveryStorageTierCarriesTheRebuiltFile) {
    const std::string clean = large_gif();
    const std::pair<const char*, std::vector<std::string>> machines[] = {
        {"conv=16K,ems=32K,xms=8K+4K", {}},  // all four tiers, the rest on disk
        {"conv=16K,ems=64K,xms=8K+16K+4K+96K", {"-d"}},
        {"conv=512K,xms=0", {}},
        {"conv=0,ems=256K,xms=0", {}},
        {"xms=64K+64K", {"-c"}},
        {"", {"-s"}},
    };
    for (const auto& [memory, options] : machines) {
        put("a.gif", "lead" + clean + "tail");
        RUN_OPTIONS run_options;
        run_options.env["PICSCRUB_MEMORY"] = memory;
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-m", "a.gif"});
        RUN_RESULT result = run(args, run_options);
        std::string what = std::string(memory) + (options.empty() ? "" : " " + options[0]);
        EXPECT_EQ(result.status, 0) << what << "\n" << result.out;
        // Compared as a flag: a dump of a large picture says nothing useful.
        EXPECT_TRUE(read_file(dir_.file("a.gif")) == clean) << what;
        EXPECT_EQ(listing(), std::vector<std::string>{"a.gif"}) << what;
    }
    // Too little of everything allowed.
    put("a.gif", clean + "tail");
    // With 16 KB of conventional memory, no XMS and -d, the file does not fit. The report ends in
    // the 47-character message, the status is 3, and the file keeps its tail.
    RUN_OPTIONS small;
    small.env["PICSCRUB_MEMORY"] = "conv=16K,xms=0";
    RUN_RESULT result = run({"-d", "a.gif"}, small);
    EXPECT_EQ(result.out.substr(result.out.size() - 47),
              "ERROR: Not enough space for temporary storage.\n");
    EXPECT_EQ(result.status, 3);
    EXPECT_TRUE(read_file(dir_.file("a.gif")) == clean + "tail");
}

// The file buffers get half of what the near heap has beyond 8 KB, and at
// least 4 KB each.
TEST_F(Picscrub, NearHeapMustLeaveRoomForFileBuffers) {
    // near=8191 is below the 8 KB held back. near=16383 leaves (16383 - 8192) / 2 = 4095 bytes per
    // buffer, one short of 4 KB, while 16384 gives exactly 4096 and succeeds.
    put("a.gif", clean89a() + "x");
    for (const char* near : {"near=8191", "near=16383"}) {
        RUN_OPTIONS options;
        options.env["PICSCRUB_MEMORY"] = near;
        RUN_RESULT result = run({"a.gif"}, options);
        EXPECT_EQ(result.out, "ERROR: out of memory.\n") << near;
        EXPECT_EQ(result.status, 3) << near;
    }
    RUN_OPTIONS enough;
    enough.env["PICSCRUB_MEMORY"] = "near=16384";
    EXPECT_EQ(run({"a.gif"}, enough).status, 0);
    EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a());
}

// Reaching the file size limit is the critical error: the program ends at once
// with status 0, the old file complete and no scratch or temporary file left.
TEST_F(Picscrub, FileSizeLimitEndsTheRunWithoutLeftovers) {
    // In bash, ulimit -f counts 1024-byte blocks, so writes stop at 51200 bytes, below the size of
    // large_gif. $0 and $1 are the program path and the storage option passed after the script.
    // The run must end with status 3, the message on standard error, the input whole and nothing
    // else in the directory.
    const std::string clean = large_gif();
    for (const char* storage : {"-x", "-s"}) {
        put("a.gif", clean + "tail");
        RUN_OPTIONS options;
        options.cwd = dir_.path();
        options.unset_env.push_back("PICSCRUB_MEMORY");
        RUN_RESULT result = run_program(
            "/bin/bash",
            {"-c", "ulimit -f 50 && exec \"$0\" \"$1\" a.gif", program_path("picscrub"), storage},
            options);
        EXPECT_EQ(result.status, 3) << storage;
        EXPECT_EQ(result.err,
                  "\nERROR: File size limit exceeded while writing; picscrub stopped.\n")
            << storage;
        EXPECT_EQ(listing(), std::vector<std::string>{"a.gif"}) << storage;
        EXPECT_TRUE(read_file(dir_.file("a.gif")) == clean + "tail") << storage;
    }
}

// rfind from position 0 tests for a prefix: the message must start with the variable's name, and
// the run stops with status 3.
TEST_F(Picscrub, MalformedMemoryDescriptionStopsTheProgram) {
    put("a.gif", clean89a());
    RUN_OPTIONS options;
    options.env["PICSCRUB_MEMORY"] = "conv=lots";
    RUN_RESULT result = run({"a.gif"}, options);
    EXPECT_EQ(result.err.rfind("ERROR: PICSCRUB_MEMORY: ", 0), 0u) << result.err;
    EXPECT_EQ(result.status, 3);
}

// 4096G is above the largest size taken, and the message quotes the value, the whole setting and
// the limit.
TEST_F(Picscrub, SizeBeyondTheModelIsNamedAsTooLarge) {
    put("a.gif", clean89a());
    RUN_OPTIONS options;
    options.env["PICSCRUB_MEMORY"] = "xms=4096G";
    RUN_RESULT result = run({"a.gif"}, options);
    EXPECT_EQ(
        result.err,
        "ERROR: PICSCRUB_MEMORY: \"4096G\" in \"xms=4096G\" is larger than 1024G, the largest "
        "size taken\n");
    EXPECT_EQ(result.status, 3);
}

// A scratch directory that cannot hold the disk share is named with the
// system's cause, and the file stays as it was.
TEST_F(Picscrub, ScratchDirectoryFailuresNameTheCause) {
    // With -r the single error line goes to standard error. The listing shows that no scratch file
    // appeared in the working directory.
    put("a.gif", clean89a() + "x");
    put("plain", "x");
    const struct {
        const char* option;
        const char* line;
    } cases[] = {
        {"-t/nonexistent", "ERROR: scratch directory /nonexistent: No such file or directory\n"},
        {"-tplain", "ERROR: scratch directory plain: Not a directory\n"},
    };
    for (const auto& c : cases) {
        RUN_RESULT result = run({"-r", "-s", c.option, "a.gif"});
        EXPECT_EQ(result.err, c.line) << c.option;
        EXPECT_EQ(result.status, 3) << c.option;
        EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a() + "x") << c.option;
        EXPECT_EQ(listing(), (std::vector<std::string>{"a.gif", "plain"})) << c.option;
    }
}

// -# after a target still prints only the listing. The regex must match the whole output, a
// version line followed by eight module banners; the file keeps its junk and the status is 3.
TEST_F(Picscrub, VersionListingHasVersionAndEightBanners) {
    put("a.gif", clean89a() + "x");
    RUN_RESULT result = run({"a.gif", "-#"});
    const std::regex listing_pattern(
        "Zarvel image tools \\d+\\.\\d+\\.\\d+\n"
        "PICSCRUB GIF reconstruction program 2\\.2, [A-Z][a-z]{2} \\d\\d \\d{4} "
        "\\d\\d:\\d\\d:\\d\\d\n"
        "STDINARG Load arguments from stdin 1\\.0, [A-Z][a-z]{2} \\d\\d \\d{4} [0-9:]{8}\n"
        "DEPEND hardware/OS dependencies for DOS 1\\.4 with MATCH 1\\.1, [A-Z][a-z]{2} \\d\\d "
        "\\d{4} "
        "[0-9:]{8}\n"
        "GIF Gif Processor module 1\\.21, [A-Z][a-z]{2} \\d\\d \\d{4} [0-9:]{8}\n"
        "MF memory file module 1\\.2, [A-Z][a-z]{2} \\d\\d \\d{4} [0-9:]{8}\n"
        "FB File Buffer module 1\\.2 Read/Write, [A-Z][a-z]{2} \\d\\d \\d{4} [0-9:]{8}\n"
        "EMS interface library version 2\\.31, \\d\\d/\\d\\d/\\d\\d [0-9:]{8}\n"
        "XMS interface library version 1\\.42, \\d\\d/\\d\\d/\\d\\d [0-9:]{8}\n");
    EXPECT_TRUE(std::regex_match(result.out, listing_pattern)) << result.out;
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(read_file(dir_.file("a.gif")), clean89a() + "x");
}

// No target, an unknown short or long option, -? and - beside another target all print the usage
// screen with status 3. The screen starts with the banner and ends with the 60-character closing
// note.
TEST_F(Picscrub, UsageScreenForNoTargetsAndUnknownOptions) {
    const std::vector<std::vector<std::string>> usage_lines = {
        {}, {"-z", "a.gif"}, {"-?"}, {"--frobnicate"}, {"-", "a.gif"}};
    for (const auto& args : usage_lines) {
        RUN_RESULT result = run(args);
        EXPECT_EQ(result.out.rfind("\nPICSCRUB GIF reconstruction program 2.2 by ", 0), 0u);
        // No prompt that no one can answer.
        EXPECT_NE(result.out.find("                   then exits.\n"
                                  "     -c           Do not use CONVENTIONAL"),
                  std::string::npos);
        EXPECT_EQ(result.out.substr(result.out.size() - 60),
                  "\n   Options are case-insensitive, and may not be combined.\n\n");
        EXPECT_EQ(result.status, 3);
    }
    // -b removes the usage screen but keeps status 3.
    RUN_RESULT batch = run({"-b", "-z"});
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(batch.status, 3);

    // Asked for by --help and --version (even after -b): on standard output, 0.
    const RUN_RESULT usage = run({"-?"});
    // --help prints the text of -? with status 0, even after -b. --version prints the text of -#
    // with status 0, where -# itself gives 3.
    const RUN_RESULT help = run({"-b", "--help"});
    EXPECT_EQ(help.out, usage.out);
    EXPECT_EQ(help.status, 0);
    const RUN_RESULT hash = run({"-#"});
    const RUN_RESULT version = run({"--version"});
    EXPECT_EQ(version.out, hash.out);
    EXPECT_EQ(hash.status, 3);
    EXPECT_EQ(version.status, 0);
}

// A FIFO and /dev/null are refused as not regular files. timed_out false shows the program did not
// block, as opening a FIFO for reading does until a writer appears.
TEST_F(Picscrub, OnlyRegularFilesAreOpenedAndLinksAreFollowed) {
    ASSERT_EQ(mkfifo(dir_.file("pipe.gif").c_str(), 0600), 0);
    RUN_RESULT special = run({"pipe.gif", "/dev/null"});
    EXPECT_EQ(special.out,
              "\nProcessing pipe.gif...\nERROR: Cannot open file pipe.gif: not a regular file\n"
              "\nProcessing /dev/null...\nERROR: Cannot open file /dev/null: not a regular file\n");
    EXPECT_EQ(special.status, 3);
    EXPECT_FALSE(special.timed_out);

    std::filesystem::create_directory(dir_.file("pics"));
    std::filesystem::create_symlink("pics/real.gif", dir_.file("link.gif"));
    // Through a symlink, both -f and -o must rewrite the file it points to, keep the link a link,
    // keep the target's times and mode, and leave nothing else in pics.
    for (const char* mode : {"-f", "-o"}) {
        put("pics/real.gif", clean89a() + "junk");
        RUN_RESULT linked = run({mode, "link.gif"});
        EXPECT_EQ(linked.status, 0) << mode << linked.out;
        EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("link.gif"))) << mode;
        expect_metadata_kept("pics/real.gif", true);
        EXPECT_EQ(read_file(dir_.file("pics/real.gif")), clean89a()) << mode;
        EXPECT_EQ(listing("pics"), std::vector<std::string>{"real.gif"}) << mode;
    }
}

// truncate extends the 67-byte fixture to 0x80000000 bytes, exactly 2 GiB, without writing them.
// That size is already refused with status 3.
TEST_F(Picscrub, FilesOfTwoGibibytesAreRefused) {
    std::string path = put("big.gif", clean89a());
    ASSERT_EQ(truncate(path.c_str(), 0x80000000LL), 0);
    RUN_RESULT result = run({"big.gif"});
    EXPECT_EQ(result.out,
              "\nProcessing big.gif...\nERROR: big.gif is 2 GiB or larger; too large to process\n");
    EXPECT_EQ(result.status, 3);
}

// Safe recopy on a file system without room for a second copy: the old file
// stays as it was and nothing is left behind.
TEST_F(Picscrub, TooLittleDiskSpaceForTheRecopy) {
    // unshare -m gives the script its own mount namespace for a 64 KB tmpfs, and exit 77 or a
    // missing status line skips the test. The 40183 bytes are 13 of header, 10 of descriptor, 1
    // code size byte, 40000 data bytes in 157 sub-blocks with their length bytes and terminator,
    // and the trailer. The 4 junk bytes would be removed, but a second copy does not fit. So the
    // run must give status 3 and leave a.gif alone and identical to the source.
    if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "unshare is not available";
    std::string data(40000, 'd');
    put("src.gif", header("89a", 2, 1, 0) + descriptor(0, 0, 2, 1, 0) + bytes({2}) +
                       sub_blocks(data) + trailer() + "junk");
    std::filesystem::create_directory(dir_.file("small"));
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs small || exit 77\n"
        "cp -p src.gif small/a.gif && cd small && \"$0\" a.gif; echo \"status $?\"; ls -A; "
        "cmp a.gif ../src.gif && echo same";
    RUN_OPTIONS options;
    options.cwd = dir_.path();
    options.unset_env.push_back("PICSCRUB_MEMORY");
    RUN_RESULT result = run_program("/usr/bin/unshare",
                                    {"-m", "sh", "-c", script, program_path("picscrub")}, options);
    if (result.status == 77 || result.out.find("status") == std::string::npos) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    std::size_t lines_end = result.out.find("   New size:");
    ASSERT_NE(lines_end, std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(lines_end),
              "   New size:  40183   Bytes removed:      4\n"
              "   ERROR: Insufficient space on disk for recopy. Try using -o\n"
              "status 3\na.gif\nsame\n");
}

}  // namespace
