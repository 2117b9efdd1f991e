// The report lines of sound files, compact and verbose, compared byte for byte.
#include <gtest/gtest.h>

#include "probe.h"

namespace {

// Every report in this file ends with this line, which is printed for the trailer block.
const std::string TERMINATOR = "GIF TERMINATOR\n";

// Returns count colour indices that cycle through 0 .. colors-1. For example, cycle(16) gives
// 0,1,2,3,0,1,2,3,... which fills a 4 x 4 image using all four entries of a 4-entry table.
std::vector<std::uint8_t> cycle(std::size_t count, int colors = 4) {
    std::vector<std::uint8_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint8_t>(i % colors);
    return values;
}

// Runs with default options, so the compact form is used. The whole standard output must match,
// standard error must stay empty and the exit status must be 0.
TEST(PicprobeReport, CleanGif89aCompact) {
    const GifBuilder gif = GifBuilder::start().simple_image(4, 4).trailer();
    const RUN_RESULT r = probe(gif.bytes());
    EXPECT_EQ(r.out, start_head(gif.size()) + simple_image_report() + TERMINATOR);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Under -v every screen and image field gets its own spelled-out line. The 45-byte size is written
// out as a literal here, while the compact test computes the same fixture's size from gif.size().
TEST(PicprobeReport, CleanGif89aVerbose) {
    const GifBuilder gif = GifBuilder::start().simple_image(4, 4).trailer();
    const RUN_RESULT r = probe(gif.bytes(), {"-v"});
    EXPECT_EQ(r.out,
              "\nProcessing t.gif...\n"
              "FILE t.gif is GIF version GIF89a:\n"
              "   file size (bytes):       45\n"
              "   logical screen size (pixels, width x height):     4 x     4\n"
              "   logical screen aspect ratio not given.\n"
              "   2 bits per color available on source\n"
              "   This file has a global color table.\n"
              "GLOBAL COLOR TABLE:\n"
              "   2 bits per index for a table size of 4\n"
              "   The global color table is not sorted.\n"
              "   background index 0, RGB value 000/000/000\n"
              "   4 unique colors.\n"
              "IMAGE 1:\n"
              "   image size (pixels, width x height):     4 x     4\n"
              "   image upper left corner (column, row):     0,     0\n"
              "   image is stored sequentially\n"
              "   This image uses the global color table (no local color table).\n"
              "   IMAGE DATA FOR IMAGE 1:\n" +
                  simple_image_data_report() + "GIF TERMINATOR\n");
    EXPECT_EQ(r.status, 0);
}

// The GIF87a head drops the aspect field and the sorted/unsorted word, which is why start_head is
// given "87a".
TEST(PicprobeReport, CleanGif87a) {
    const GifBuilder gif = GifBuilder::start("GIF87a").simple_image(4, 4).trailer();
    const RUN_RESULT r = probe(gif.bytes());
    EXPECT_EQ(r.out, start_head(gif.size(), "87a") + simple_image_report() + TERMINATOR);
    EXPECT_EQ(r.status, 0);
}

// A GIF87a screen with an aspect byte and the sort flag: nitpicks at level 2
// only, and the compact screen line still closes at level 1.
TEST(PicprobeReport, Gif87aScreenNitpicks) {
    // In 0x99 the sort flag is set, bit 3 (0x08), which 0x91 in the AspectRatios test leaves
    // clear. The aspect byte 49 is nonzero. These are the two fields that the nitpicks report as
    // bit 3 of byte 4 and as byte 6.
    GifBuilder gif;
    gif.signature("GIF87a").screen(4, 4, 0x99, 0, 49).global_table(4).simple_image(4, 4).trailer();
    // The colour count, the image and the terminator are the same at every level, so all three
    // cases share them.
    const std::string tail = "   4 unique colors.\n" + simple_image_report() + TERMINATOR;
    const std::string file = "\nProcessing t.gif...\nFILE t.gif   GIF87a         45 bytes\n";
    // At level 2 the sort nitpick splits the compact global-table line in two: "2 bits (4 colors)"
    // comes before it and the background index after it. The "-d2 -v" case shows that in verbose
    // form the nitpick follows an empty line, and that nitpicks leave the exit status at 0.
    expect_probes({
        {.name = "default level",
         .bytes = gif.bytes(),
         .report = file +
                   "   logical screen:      4 x     4\n"
                   "   2 bits per color available on source\n"
                   "GLOBAL COLOR TABLE:\n"
                   "   2 bits (4 colors)   bg index 0 (000/000/000)\n" +
                   tail},
        {.name = "-d2",
         .bytes = gif.bytes(),
         .options = {"-d2"},
         .report = file +
                   "   logical screen:      4 x     4\n"
                   "NITPICK: byte 6 of logical screen descriptor should be 0 for GIF87A\n"
                   "   2 bits per color available on source\n"
                   "GLOBAL COLOR TABLE:\n"
                   "   2 bits (4 colors)\n"
                   "NITPICK: bit 3, byte 4 of logical screen descriptor should be 0 for GIF87A\n"
                   "   bg index 0 (000/000/000)\n" +
                   tail},
        {.name = "-d2 -v",
         .bytes = gif.bytes(),
         .options = {"-d2", "-v"},
         .holds = {"   logical screen size (pixels, width x height):     4 x     4\n"
                   "\nNITPICK: byte 6 of logical screen descriptor should be 0 for GIF87A\n"
                   "   2 bits per color available on source\n"},
         .status = 0},
    });
}

// Aspect bytes of a GIF89a screen as reduced fractions; 128 is 2/1.
TEST(PicprobeReport, AspectRatios) {
    // Each case pairs a raw aspect byte with the line fragment expected after the compact screen
    // size.
    const struct {
        std::uint8_t aspect;
        const char* line;
    } cases[] = {
        {49, "   aspect  49/64\n"}, {32, "   aspect   1/ 2\n"}, {128, "   aspect   2/ 1\n"}};
    for (const auto& c : cases) {
        GifBuilder gif;
        // The file has only a screen, its table and a trailer, since the aspect appears on the
        // screen line.
        gif.signature("GIF89a").screen(4, 4, 0x91, 0, c.aspect).global_table(4).trailer();
        const RUN_RESULT r = probe(gif.bytes());
        // The search is for the screen size and the aspect fragment joined, so the aspect must
        // close that same line.
        EXPECT_NE(r.out.find(std::string("   logical screen:      4 x     4") + c.line),
                  std::string::npos)
            << r.out;
    }
}

// Two frames with graphic control extensions and the looping extension.
TEST(PicprobeReport, AnimatedGif) {
    // gce(0x09, 250, 3) sets packed bits giving disposal 2 with transparency on, a delay of 250
    // hundredths (2.50 s) and index 3. gce(0x04, 5, 0) gives disposal 1, no transparency and 0.05
    // s. Each control block is numbered separately from the images it precedes.
    GifBuilder gif = GifBuilder::start();
    gif.netscape_loop(0)
        .gce(0x09, 250, 3)
        .simple_image(4, 4)
        .gce(0x04, 5, 0)
        .simple_image(4, 4)
        .trailer();
    const RUN_RESULT r = probe(gif.bytes());
    // The identifier and authentication code are dumped as character/hex pairs. The three data
    // bytes are all unprintable, so only their hex appears.
    EXPECT_EQ(r.out, start_head(gif.size()) +
                         "APPLICATION EXTENSION BLOCK 1:\n"
                         "   application identifier:\n"
                         "N 4E    E 45    T 54    S 53    C 43    A 41    P 50    E 45    \n"
                         "   application authentication code:\n"
                         "2 32    . 2E    0 30    \n"
                         "   3 bytes of application data.\n"
                         "  01      00      00    \n"
                         "GRAPHIC CONTROL EXTENSION BLOCK 1:\n"
                         "   Disposal method: 2 (restore to background)\n"
                         "   User input is not expected\n"
                         "   Transparency enabled (index 3)\n"
                         "   Delay time 2.50 seconds\n" +
                         simple_image_report(1) +
                         "GRAPHIC CONTROL EXTENSION BLOCK 2:\n"
                         "   Disposal method: 1 (leave in place)\n"
                         "   User input is not expected\n"
                         "   Transparency disabled\n"
                         "   Delay time 0.05 seconds\n" +
                         simple_image_report(2) + TERMINATOR);
    EXPECT_EQ(r.status, 0);
}

// In the packed image byte, 0xC1 sets the local table flag, interlace and size 1, which means 4
// entries. 0xA1 sets the local table flag, the sort bit 0x20 and size 1.
TEST(PicprobeReport, InterlacedImageWithLocalTables) {
    // Unsorted local table in the first image, sorted in the second.
    GifBuilder gif = GifBuilder::start();
    gif.image(0, 0, 4, 4, 0xC1).local_table(4).pixels(2, cycle(16));
    gif.image(0, 0, 4, 4, 0xA1).local_table(4).pixels(2, cycle(16)).trailer();
    // Both images use code size 2 and cycle(16), so each is expected to produce exactly the data
    // lines of simple_image.
    const std::string data = simple_image_data_report();
    RUN_RESULT r = probe(gif.bytes());
    EXPECT_EQ(r.out, start_head(gif.size()) +
                         "IMAGE 1:\n"
                         "   size     4 x     4   corner     0,     0   interlaced\n"
                         "   This image has a local color table.\n"
                         "   LOCAL COLOR TABLE FOR IMAGE 1:\n"
                         "   2 bits (4 colors)   unsorted\n"
                         "   4 unique colors.\n"
                         "   IMAGE DATA FOR IMAGE 1:\n" +
                         data +
                         "IMAGE 2:\n"
                         "   size     4 x     4   corner     0,     0   sequentially\n"
                         "   This image has a local color table.\n"
                         "   LOCAL COLOR TABLE FOR IMAGE 2:\n"
                         "   2 bits (4 colors)   sorted\n"
                         "   4 unique colors.\n"
                         "   IMAGE DATA FOR IMAGE 2:\n" +
                         data + TERMINATOR);
    EXPECT_EQ(r.status, 0);

    // The second part is checked on its own because it belongs to image 2. Lines from image 2 sit
    // between it and the first part.
    expect_probes({{.name = "-v",
                    .bytes = gif.bytes(),
                    .options = {"-v"},
                    .holds = {"   image is stored interlaced\n"
                              "   This image has a local color table.\n"
                              "   LOCAL COLOR TABLE FOR IMAGE 1:\n"
                              "   2 bits per index for a table size of 4\n"
                              "   The local color table is not sorted.\n",
                              "   The local color table is sorted by decreasing importance.\n"}}});
}

// In a GIF87a file the local sort flag is a nitpick and no sorted/unsorted
// word is written, so the compact line runs on into the colour count.
TEST(PicprobeReport, Gif87aSortedLocalTable) {
    // The sort bit 0x20 is set in a GIF87a image, where that bit is only a nitpick.
    GifBuilder gif = GifBuilder::start("GIF87a");
    gif.image(0, 0, 4, 4, 0xA1).local_table(4).pixels(2, cycle(16)).trailer();
    // The prefix has no newline, so at the default level "4 unique colors." must follow on the
    // same line.
    const std::string before = "   LOCAL COLOR TABLE FOR IMAGE 1:\n   2 bits (4 colors)";
    // At -d2 the nitpick starts with its own newline, which closes the compact line before the
    // count. The exit status stays 0.
    expect_probes({
        {.name = "default level",
         .bytes = gif.bytes(),
         .holds = {before + "   4 unique colors.\n"}},
        {.name = "-d2",
         .bytes = gif.bytes(),
         .options = {"-d2"},
         .holds = {before + "\nNITPICK: bit 5, byte 9 of image descriptor should be 0 for GIF87A\n"
                            "   4 unique colors.\n"},
         .status = 0},
    });
}

// Each case gives a comment text and how its body is echoed.
TEST(PicprobeReport, CommentEndings) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"hello\r\n", "hello\r\n"},  // a line end closes the text itself
        {"hello", "hello\n"},        // a letter gets a newline
        {"a\tb\xE9", "a b \n"},      // unprintable bytes show as blanks
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        const GifBuilder gif = GifBuilder::start().comment(text).trailer();
        const RUN_RESULT r = probe(gif.bytes());
        // Tab and 0xE9 are the only bytes counted as unprintable, which gives 2. Carriage return
        // and line feed in "hello\r\n" are not counted.
        const unsigned unprintable = text == "a\tb\xE9" ? 2 : 0;
        // The character count is the raw text length, for example 7 for "hello\r\n" and 4 for
        // "a\tb\xE9".
        EXPECT_EQ(r.out, start_head(gif.size()) + "COMMENT EXTENSION BLOCK 1:\n   START TEXT (" +
                             std::to_string(text.size()) + " characters):\n" + c.shown +
                             "   END TEXT.\n   " + std::to_string(unprintable) +
                             " unprintable characters.\n" + TERMINATOR)
            << text;
        EXPECT_EQ(r.status, 0);
    }
}

// With -h the comment text is shown as character/hex pairs instead of plain text. The empty
// comment writes no dump line at all, only its START/END markers.
TEST(PicprobeReport, EmptyCommentAndHexDump) {
    GifBuilder gif = GifBuilder::start().comment("").comment("hi").trailer();
    const RUN_RESULT r = probe(gif.bytes(), {"-h"});
    EXPECT_EQ(r.out, start_head(gif.size()) +
                         "COMMENT EXTENSION BLOCK 1:\n"
                         "   START TEXT (0 characters):\n"
                         "   END TEXT.\n"
                         "   0 unprintable characters.\n"
                         "COMMENT EXTENSION BLOCK 2:\n"
                         "   START TEXT (2 characters):\n"
                         "h 68    i 69    \n"
                         "   END TEXT.\n"
                         "   0 unprintable characters.\n" +
                         TERMINATOR);
}

// 0x82 gives a local table of 8 entries, and pixels(3, ...) uses a 3-bit code size. The -c option
// lists each table's RGB triplets five per line: the 4-entry global table fits on one line, and
// the 8 local entries wrap after five.
TEST(PicprobeReport, ColorDump) {
    GifBuilder gif = GifBuilder::start();
    gif.image(0, 0, 4, 4, 0x82).local_table(8).pixels(3, cycle(16)).trailer();
    expect_probes({{.name = "-c",
                    .bytes = gif.bytes(),
                    .options = {"-c"},
                    .holds = {"   4 unique colors.\n"
                              "   000/000/000   001/001/001   002/002/002   003/003/003\n",
                              "   8 unique colors.\n"
                              "   000/000/000   001/001/001   002/002/002   003/003/003   "
                              "004/004/004\n"
                              "   005/005/005   006/006/006   007/007/007\n"},
                    .status = 0}});
}

// -f walks the data without decoding: only bytes and blocks, and the
// compression line.
TEST(PicprobeReport, FastModeSkipsDecoding) {
    // Without decoding there is no code count, pixel count or colour count. Only the code size,
    // the byte and block totals and the ratio remain.
    const GifBuilder gif = GifBuilder::start().simple_image(4, 4).trailer();
    const RUN_RESULT r = probe(gif.bytes(), {"-f"});
    // 150% compares the 6 compressed bytes with 4 bytes, which is 16 pixels at 2 bits each.
    EXPECT_EQ(r.out, start_head(gif.size()) +
                         "IMAGE 1:\n"
                         "   size     4 x     4   corner     0,     0   sequentially\n"
                         "   This image uses the global color table (no local color table).\n"
                         "   IMAGE DATA FOR IMAGE 1:\n"
                         "   code size 2 bits\n"
                         "   totals: 6 bytes in 1 blocks\n"
                         "        compressed data is 150% of the size of uncompressed image\n" +
                         TERMINATOR);
    EXPECT_EQ(r.status, 0);
}

// Under GIF87a the graphic control block is reported as generic type 249, and its four data bytes
// are dumped raw.
TEST(PicprobeReport, GenericExtensions) {
    // In GIF87a every extension is generic, the graphic control one included.
    GifBuilder gif = GifBuilder::start("GIF87a");
    // The empty sub_block ends the extension 0x42 (66) and is not counted, so the totals show 1
    // block of 3 bytes. Blocks are numbered from 0.
    gif.gce(0x1D, 0, 0).extension(0x42).sub_block("abc").sub_block("").trailer();
    const RUN_RESULT r = probe(gif.bytes());
    EXPECT_EQ(r.out, start_head(gif.size(), "87a") +
                         "GENERIC EXTENSION BLOCK 1:\n"
                         "   extension block type 249\n"
                         "   BLOCK 0 (4 bytes):\n"
                         "  1D      00      00      00    \n"
                         "   totals: 4 bytes of data in 1 blocks\n"
                         "GENERIC EXTENSION BLOCK 2:\n"
                         "   extension block type 66\n"
                         "   BLOCK 0 (3 bytes):\n"
                         "a 61    b 62    c 63    \n"
                         "   totals: 3 bytes of data in 1 blocks\n" +
                         TERMINATOR);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
