/*
 * Checks the text listing zarls prints for GIF files: the columns taken from the signature and
 * logical screen descriptor, the name column under -w, -n and -N, selection with -t and -s, and
 * how read failures and very large files are reported. Every test writes hand-made GIFs through
 * gif_bytes into a LISTER_RUN with the GIF-only configuration and compares standard output byte
 * for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zarls_fixture.h"

namespace {

std::string blanks(int n) {
    return std::string(n, ' ');
}

// tail is 21 after a GIF87A line and 13 after a GIF89A one, which carries the extra aspect column.
struct GIF_CASE {
    const char* what;
    std::string bytes;
    std::string line;  // without the name column
    int tail;          // blanks before the stripped name at width 80
};

TEST(ZarlsGifTest, ListingLines) {
    // C~ is the file length as a percentage of the raw size width x height x bits per pixel / 8:
    // 640 x 480 at 256 colours is 307200 bytes and 122880 x 100 / 307200 = 40; 16 x 16 at 16
    // colours is 128 bytes and 1014 x 100 / 128 gives 792; 4 x 1 at 2 colours comes to 0 bytes and
    // shows as --; 65535 x 65535 at 256 colours gives 0 rather than a wrapped figure.
    const GIF_CASE cases[] = {
        {"87a 640x480 with a 256-colour table at 40 % of the raw size",
         gif_bytes("87a", 640, 480, 0xF7, 0, 122880 - 14),
         "GIF87A   -G   122880  640 x  480 @ 256   C~40 ", 21},
        {"87a never shows the sort bit", gif_bytes("87a", 16, 16, 0x8B, 0, 1000),
         "GIF87A   -G     1014   16 x   16 @ 16    C~792", 21},
        {"89a without a global table, aspect 49", gif_bytes("89a", 10, 10, 0x00, 49),
         "GIF89A   ---      14   10 x   10 @ ---   C~--  AS49/64", 13},
        {"89a aspect 5 keeps a leading zero, sort bit shown",
         gif_bytes("89a", 100, 50, 0x88, 5, 611),
         "GIF89A   -GS     625  100 x   50 @ 2     C~100 AS05/64", 13},
        {"89a aspect 0", gif_bytes("89a", 8, 8, 0x80, 0),
         "GIF89A   -G-      14    8 x    8 @ 2     C~175 ASnone ", 13},
        {"no trailer at the end", gif_bytes("87a", 8, 8, 0x80, 0, 0, 'x'),
         "GIF87A   EG       14    8 x    8 @ 2     C~175", 21},
        {"no trailer at the end, far past the first block read",
         gif_bytes("87a", 640, 480, 0xF7, 0, 122880 - 14, 'x'),
         "GIF87A   EG   122880  640 x  480 @ 256   C~40 ", 21},
        {"raw size 0: no figure", gif_bytes("89a", 4, 1, 0x80, 0),
         "GIF89A   -G-      14    4 x    1 @ 2     C~--  ASnone ", 13},
        {"huge screen: the figure does not wrap", gif_bytes("87a", 65535, 65535, 0x87, 0),
         "GIF87A   -G       14 65535 x 65535 @ 256   C~0  ", 21},
    };
    // The packed byte sets the columns: 0x80 gives the G flag, its low three bits n give 2^(n+1)
    // colours (0xF7 gives 256, 0x8B gives 16), and 0x08 shows as S only for 89a. E leads the flags
    // when the last byte is not the ';' trailer. Aspect 0 prints ASnone, any other value two
    // digits over 64.
    for (const GIF_CASE& c : cases) {
        LISTER_RUN lister(gif_config);
        lister.write("x.gif", c.bytes);
        const RUN_RESULT result = lister.run({});
        // The name column is padded to 12 characters, so x.gif is followed by 7 blanks.
        EXPECT_EQ(result.out, c.line + blanks(c.tail) + "x.gif       \n") << c.what;
        EXPECT_EQ(result.err, "") << c.what;
        EXPECT_EQ(result.status, 0) << c.what;
    }
}

TEST(ZarlsGifTest, NameColumnFollowsWidthAndNameOption) {
    const std::string line87 = "GIF87A   -G       14    8 x    8 @ 2     C~175";
    const std::string long_name = std::string(40, 'L') + ".gif";
    struct CASE {
        std::vector<std::string> args;
        std::string expected;
    };
    // At 80 columns the 87a line is followed by 21 blanks; -w100 adds 20, the last -w wins, and
    // -w40 and -w0 keep the 80-column layout. -n drops the name's padding and moves it 7 further
    // right, and a second -n undoes the first. With -w a name too long for the line moves to a
    // line of its own, indented so it ends at column 79: 5 + 30 + 44.
    const CASE cases[] = {
        {{"-w", "a.gif"}, line87 + blanks(21) + "a.gif       \n"},
        {{"-w100", "a.gif"}, line87 + blanks(41) + "a.gif       \n"},
        {{"-w200", "-w100", "a.gif"}, line87 + blanks(41) + "a.gif       \n"},
        {{"-w40", "a.gif"}, line87 + blanks(21) + "a.gif       \n"},
        {{"-w0", "a.gif"}, line87 + blanks(21) + "a.gif       \n"},
        {{"-n", "a.gif"}, line87 + blanks(28) + "a.gif\n"},
        {{"-n", "-n", "a.gif"}, line87 + blanks(21) + "a.gif       \n"},
        {{"-N", "-w100", "a.gif"}, line87 + blanks(48) + "a.gif\n"},
        // Into a pipe a long name stays on its record's line; -w asks for the
        // screen layout, which moves it to a line of its own.
        {{"-n", long_name}, line87 + " " + long_name + "\n"},
        {{"-n", "./" + long_name}, line87 + " ./" + long_name + "\n"},
        {{"-n", "-w", long_name}, line87 + "\n     " + blanks(74 - 44) + long_name + "\n"},
        {{"-n", "-w80", "./" + long_name},
         line87 + "\n     " + blanks(74 - 46) + "./" + long_name + "\n"},
        {{long_name}, line87 + blanks(21) + long_name + "\n"},
    };
    for (const CASE& c : cases) {
        LISTER_RUN lister(gif_config);
        lister.write("a.gif", gif_bytes("87a", 8, 8, 0x80, 0));
        // Written in every case, but listed only where it is named.
        lister.write(long_name, gif_bytes("87a", 8, 8, 0x80, 0));
        const RUN_RESULT result = lister.run(c.args);
        EXPECT_EQ(result.out, c.expected) << c.args[0];
        EXPECT_EQ(result.status, 0);
    }
}

TEST(ZarlsGifTest, TypeFilterAndSearch) {
    LISTER_RUN lister(gif_config);
    lister.write("a87.gif", gif_bytes("87a", 640, 480, 0x87, 0));
    lister.write("b89.gif", gif_bytes("89a", 320, 200, 0x83, 0));
    lister.write("c.txt", "not an image\n");
    // 640 x 480 with packed 0x87 has 256 colours; 320 x 200 with 0x83 has 16.
    const std::string a87 =
        "GIF87A   -G       14  640 x  480 @ 256   C~0  " + blanks(21) + "a87.gif     \n";
    const std::string b89 =
        "GIF89A   -G-      14  320 x  200 @ 16    C~0   ASnone " + blanks(13) + "b89.gif     \n";
    struct CASE {
        std::vector<std::string> args;
        std::string out;
        std::string err = "";
    };
    // -t names match in any case and add up, and a name matching nothing lists nothing without
    // error. In both cases pairing -t with a search, the file listed is the one the search alone
    // selects. As the results show, } and { compare upward and downward, + joins terms that must
    // all hold, , gives alternatives, and values up to 4294967295 are taken.
    const CASE cases[] = {
        {{}, a87 + b89},
        {{"-tGIF89A"}, b89},
        {{"-tgif87a", "-TGIF89A"}, a87 + b89},
        {{"-tBMP"}, ""},
        {{"-tgif89a", "-sW}=640"}, a87},
        {{"-sC=16", "-tGIF87A"}, b89},
        {{"-s(W}=640+H}=480),(GIF+C=256)"}, a87},
        {{"-sGIF89A,F}4000000000"}, b89},
        {{"-sF{4294967295+W{640"}, b89},
        // -f turns on the report of unknown files that a search goes through.
        {{"-f", "-sGIF87A"}, "./a87.gif\n", "ERROR: file ./c.txt is of unknown format\n"},
        {{"-f"}, "./a87.gif\n./b89.gif\n./c.txt\n"},
        {{"-f", "-tgif89a"}, "./b89.gif\n"},
        {{"-tGIF89A", "-v", "a87.gif"}, ""},
    };
    // -f prints the bare path; with a search the unknown c.txt is reported and left out, without
    // one every file is printed.
    for (const CASE& c : cases) {
        const RUN_RESULT result = lister.run(c.args);
        const std::string what = c.args.empty() ? "no options" : c.args[0];
        EXPECT_EQ(result.out, c.out) << what;
        EXPECT_EQ(result.err, c.err) << what;
        // A type matching nothing, or a named file the filter drops, is no failure.
        EXPECT_EQ(result.status, 0) << what;
    }
}

// a.gif and b.gif fail while being read and are reported after a blank line; c.gif is reported as
// unknown only because of -v. d.gif is still listed and the status stays 0.
TEST(ZarlsGifTest, FileFailuresAreReportedAndTheRunGoesOn) {
    LISTER_RUN lister(gif_config);
    lister.write("a.gif", "GIF8");             // signature cut short
    lister.write("b.gif", "GIF89a\x01\x00");   // screen descriptor cut short
    lister.write("c.gif", "GIF90a and more");  // not a GIF at all
    lister.write("d.gif", gif_bytes("87a", 8, 8, 0x80, 0));
    const RUN_RESULT result = lister.run({"-v"});
    EXPECT_EQ(result.err,
              "\nERROR: Error accessing file. File ./a.gif\n"
              "\nERROR: Unexpected End of File File ./b.gif\n"
              "ERROR: file ./c.gif is of unknown format\n");
    EXPECT_EQ(result.out,
              "GIF87A   -G       14    8 x    8 @ 2     C~175" + blanks(21) + "d.gif       \n");
    EXPECT_EQ(result.status, 0);
}

TEST(ZarlsGifTest, LargeFileFigureDoesNotWrap) {
    // 30 MB (an animation's size): the length x 100 passes 2^31, the figure is
    // 31457280 x 100 / 307200. The hole at the end makes the last byte 0.
    LISTER_RUN lister(gif_config);
    // resize_file extends with zeros, so the last byte is 0 instead of ';' and the E flag shows;
    // 31457280 x 100 = 3145728000 passes 2^31, and / 307200 it gives 10240.
    const std::string path = lister.write("big.gif", gif_bytes("87a", 640, 480, 0xF7, 0));
    std::error_code error;
    std::filesystem::resize_file(path, 31457280, error);
    // Where the file system cannot hold the hole the test is skipped rather than failed.
    if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
    const RUN_RESULT result = lister.run({});
    EXPECT_EQ(result.out,
              "GIF87A   EG   31457280  640 x  480 @ 256   C~10240" + blanks(21) + "big.gif     \n");
    EXPECT_EQ(result.err, "");
}

TEST(ZarlsGifTest, FileOf2GiBIsRefusedNotWrapped) {
    LISTER_RUN lister(gif_config);
    const std::string path = lister.write("big.gif", gif_bytes("87a", 8, 8, 0x80, 0));
    std::error_code error;
    // 0x80000000 bytes is 2^31, one past the largest signed 32-bit length.
    std::filesystem::resize_file(path, 0x80000000ull, error);
    if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
    const RUN_RESULT result = lister.run({});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(
        result.err,
        "\nERROR: Error determining size of ./big.gif: Value too large for defined data type\n");
    EXPECT_EQ(result.status, 1) << "a file that cannot be listed fails the run";
}

}  // namespace

namespace {

TEST(ZarlsGifTest, SearchCountsColoursOfAnAbsentGlobalTable) {
    LISTER_RUN lister(gif_config);
    lister.write("a.gif", gif_bytes("89a", 8, 8, 0x02, 0));  // no table, size bits 2 + 1
    // The search counts 2^(2 + 1) = 8 colours though no table is present, so C=8 matches and C=2
    // does not.
    EXPECT_EQ(lister.run({"-f", "-sC=8"}).out, "./a.gif\n");
    EXPECT_EQ(lister.run({"-f", "-sC=2"}).out, "");
}

}  // namespace
