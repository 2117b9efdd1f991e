// Findings, their display and exit levels, and the results of broken files.
#include <gtest/gtest.h>

#include "probe.h"

namespace {

// Printed only when the walk reaches the trailer. Tests use its presence to tell whether a finding
// stopped the file first.
const std::string TERMINATOR = "GIF TERMINATOR\n";

// Gives pixel indices 0, 1, 2, 3, 0, 1, ..., each inside a 4-entry table; for example, cycle(6)
// gives 0,1,2,3,0,1.
std::vector<std::uint8_t> cycle(std::size_t count) {
    std::vector<std::uint8_t> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<std::uint8_t>(i % 4);
    return values;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One file with a finding of each category: a GIF87a sort flag (NITPICK), an
// image without clear code (FASCINATING) and garbage before the terminator
// (VIOLATION), across the display and exit levels.
TEST(PicprobeFindings, DisplayAndExitLevels) {
    // Screen flags 0x99 (binary 1001 1001) set the global table flag, a size field of 1 for 4
    // entries, and the sort flag at bit 3. A GIF87a file gets the nitpick for that flag.
    GifBuilder gif;
    gif.signature("GIF87a").screen(4, 4, 0x99).global_table(4);
    // Leaving out the first clear code gives the fascinating finding, and the two junk bytes
    // before the trailer give the violation. One file therefore yields all three categories, in
    // that order.
    gif.image(0, 0, 4, 4, 0).pixels(2, cycle(16), {.clear_first = false}).junk("zz").trailer();
    const std::string nitpick = "NITPICK: bit 3, byte 4";
    const std::string fascinating = "\nFASCINATING: code table never cleared\n";
    const std::string violation = "VIOLATION: 2 garbage characters found between blocks\n";
    // Read across the rows: by default fascinating and violation lines are shown, and the
    // violation stops the file with status 1. -d0 shows only the violation, and -d2 adds the
    // nitpick. -e0 lets the walk reach the terminator with status 0. -e2 stops at the earlier
    // fascinating finding, so the violation is never reached.
    const struct {
        std::vector<std::string> options;
        bool nitpick, fascinating, violation, terminator;
        int status;
    } cases[] = {
        {{}, false, true, true, false, 1},
        {{"-d0"}, false, false, true, false, 1},
        {{"-d2"}, true, true, true, false, 1},
        {{"-e0"}, false, true, true, true, 0},
        {{"-d0", "-e0"}, false, false, true, true, 0},
        {{"-e2"}, false, true, false, false, 1},          // the fascinating stops the file first
        {{"-d0", "-e2"}, false, false, false, false, 1},  // and stops it unseen
    };
    for (const auto& c : cases) {
        const RUN_RESULT r = probe(gif.bytes(), c.options);
        // Joins up to two options with no separator, as in "-d0-e0", only to label failures.
        const std::string name = c.options.empty()
                                     ? "defaults"
                                     : c.options[0] + (c.options.size() > 1 ? c.options[1] : "");
        EXPECT_EQ(contains(r.out, nitpick), c.nitpick) << name << r.out;
        EXPECT_EQ(contains(r.out, fascinating), c.fascinating) << name << r.out;
        EXPECT_EQ(contains(r.out, violation), c.violation) << name << r.out;
        EXPECT_EQ(contains(r.out, TERMINATOR), c.terminator) << name << r.out;
        EXPECT_EQ(r.status, c.status) << name;
    }
}

TEST(PicprobeFindings, GarbageBetweenBlocks) {
    const GifBuilder gif = GifBuilder::start().simple_image(4, 4).junk("xy").trailer();
    // At the default level the report ends at the violation with no terminator. At -e0 the same
    // text gains the terminator and status 0.
    const std::string report = start_head(gif.size()) + simple_image_report() +
                               "VIOLATION: 2 garbage characters found between blocks\n";
    expect_probes({
        {.name = "default exit level", .bytes = gif.bytes(), .report = report, .status = 1},
        {.name = "-e0",
         .bytes = gif.bytes(),
         .options = {"-e0"},
         .report = report + TERMINATOR,
         .status = 0},
    });
}

TEST(PicprobeFindings, JunkAroundTheGif) {
    const GifBuilder gif = GifBuilder::start().simple_image(4, 4).trailer();
    const std::string report = simple_image_report() + TERMINATOR;
    // The head carries the whole input size, junk included: here the 3 leading bytes.
    const std::string head = start_head(gif.size() + 3);
    const std::string processing = "\nProcessing t.gif...\n";
    // Trailing junk gives status 4 and leading junk gives 5. In the leading case the head is cut
    // by processing.size() characters, which drops its opening Processing line so that the STRIP
    // line sits between that line and the rest of the head. With -l the leading junk makes the
    // input a non-GIF, and the result is status 1.
    expect_probes({
        {.name = "trailing junk",
         .bytes = gif.bytes() + "x",
         .report = start_head(gif.size() + 1) + report + "STRIP: 1 trailing junk bytes.\n",
         .status = 4},
        {.name = "leading junk",
         .bytes = "MAC" + gif.bytes(),
         .report = processing + "STRIP: Skipped 3 leading junk bytes.\n" +
                   head.substr(processing.size()) + report,
         .status = 5},
        // Leading junk wins over trailing junk; both are reported.
        {.name = "leading and trailing junk",
         .bytes = "MAC" + gif.bytes() + "tail",
         .holds = {"STRIP: Skipped 3 leading junk bytes.\n", "STRIP: 4 trailing junk bytes.\n"},
         .status = 5},
        {.name = "leading junk with -l",
         .bytes = "MAC" + gif.bytes(),
         .options = {"-l"},
         .report = processing + "ERROR: File is not a GIF format file.\n",
         .status = 1},
    });
}

TEST(PicprobeFindings, TruncatedFiles) {
    const GifBuilder whole = GifBuilder::start().simple_image(4, 4).trailer();
    const std::string processing = "\nProcessing t.gif...\n";
    const std::string& bytes = whole.bytes();
    // The image lines that precede every cut falling after the image descriptor.
    const std::string image_head =
        "IMAGE 1:\n"
        "   size     4 x     4   corner     0,     0   sequentially\n"
        "   This image uses the global color table (no local color table).\n";
    // Offsets follow the GIF layout of this file: a 6-byte signature and 7-byte screen descriptor
    // end at 13, the 4-colour table adds 12 to reach 25, and the image descriptor adds 10 to reach
    // 35. The code size byte sits at 35 and the first sub-block length at 36. So 9 cuts the screen
    // descriptor, 18 the table, 35 stops just before the code size, and 39 falls inside the image
    // data. All cuts give status 2.
    expect_probes({
        // Inside the screen descriptor: a cut GIF, with the signature scan or
        // without it.
        {.name = "cut in the screen descriptor",
         .bytes = bytes.substr(0, 9),
         .report = processing + "ERROR: Unexpected End of File\n",
         .status = 2},
        {.name = "cut in the screen descriptor, -l",
         .bytes = bytes.substr(0, 9),
         .options = {"-l"},
         .report = processing + "ERROR: Unexpected End of File\n",
         .status = 2},
        // Inside the global colour table: the open compact line is cut by the error.
        {.name = "cut in the global table",
         .bytes = bytes.substr(0, 18),
         .report = processing + "FILE t.gif   GIF89a         18 bytes\n"
                                "   logical screen:      4 x     4   aspect ---\n"
                                "   2 bits per color available on source\n"
                                "GLOBAL COLOR TABLE:\n"
                                "   2 bits (4 colors)   unsortedERROR: Unexpected End of File\n",
         .status = 2},
        {.name = "cut before the code size byte",
         .bytes = bytes.substr(0, 35),
         .report = start_head(35) + image_head + "WARNING: End of file.\n",
         .status = 2},
        // Inside the image data: the statistics so far follow the error.
        {.name = "cut in the image data",
         .bytes = bytes.substr(0, 39),
         .report = start_head(39) + image_head +
                   "   IMAGE DATA FOR IMAGE 1:\n"
                   "   code size 2 bits\n"
                   "ERROR: Unexpected End of File\n"
                   "\n   0 good codes found yielding 0 pixels  (0 lines, 0% of image)\n",
         .status = 2},
        {.name = "cut before the terminator",
         .bytes = bytes.substr(0, bytes.size() - 1),
         .report = start_head(bytes.size() - 1) + simple_image_report() +
                   "ERROR: Unexpected End of File\n",
         .status = 2},
    });
}

TEST(PicprobeFindings, PixelCounts) {
    // A 10 x 10 image whose codes give 95 pixels, and a 4 x 4 one giving 20.
    GifBuilder few;
    // Flags 0x91 ask for a 4-entry global table without the sort flag. 95 of the 10 x 10 image's
    // 100 pixels make 9 full lines with 5 missing.
    few.signature("GIF89a")
        .screen(10, 10, 0x91)
        .global_table(4)
        .image(0, 0, 10, 10, 0)
        .pixels(2, cycle(95))
        .trailer();
    // 20 pixels into a 4 x 4 image leave 4 extra.
    const GifBuilder many = GifBuilder::start().image(0, 0, 4, 4, 0).pixels(2, cycle(20)).trailer();
    // At the default level both findings keep status 0. At -e2 the finding stops the file with
    // status 1 before the remaining statistics, such as the clear count, are printed.
    expect_probes({
        {.name = "too few",
         .bytes = few.bytes(),
         .holds = {"        95 pixels extracted\n"
                   "\nFASCINATING: too few pixels extracted (9+ lines found, 5 pixels missing)\n"
                   "        code table cleared 1 times\n"},
         .status = 0},
        {.name = "too few, -e2",
         .bytes = few.bytes(),
         .options = {"-e2"},
         .lacks = {"code table cleared"},
         .status = 1},
        {.name = "too many",
         .bytes = many.bytes(),
         .holds = {"        20 pixels extracted\n"
                   "\nFASCINATING: too many pixels extracted  (4 extra)\n"},
         .status = 0},
    });
}

TEST(PicprobeFindings, ExtraBlocksAfterEndCode) {
    // The whole code stream, end code included, sits in sub-block 0, followed by two stray
    // sub-blocks of 2 and 3 bytes.
    GifBuilder gif = GifBuilder::start().image(0, 0, 4, 4, 0).lzw_min(2);
    gif.sub_block(lzw_encode(cycle(16), 2)).sub_block("xx").sub_block("yyy").terminator().trailer();
    // 11 bytes minus the stray 5 leaves 6 bytes for the 12 codes of the stream. -f reports only
    // bytes and blocks, with no code count, and does not flag the stray blocks. -e2 stops at that
    // finding with status 1.
    expect_probes({
        {.name = "decoded",
         .bytes = gif.bytes(),
         .holds = {"   Reached end of codes in block 0\n"
                   "\n   FASCINATING: 2 extra blocks on end of image\n"
                   "   totals: 12 codes packed into 11 bytes in 3 blocks\n"},
         .status = 0},
        {.name = "-f",
         .bytes = gif.bytes(),
         .options = {"-f"},
         .holds = {"   totals: 11 bytes in 3 blocks\n"},
         .lacks = {"FASCINATING"}},
        {.name = "-e2", .bytes = gif.bytes(), .options = {"-e2"}, .status = 1},
    });
}

TEST(PicprobeFindings, DataEndsBeforeEndCode) {
    const GifBuilder gif = GifBuilder::start()
                               .image(0, 0, 4, 4, 0)
                               .pixels(2, cycle(16), {.end_code = false})
                               .trailer();
    // Without the end code the stream is 11 codes in 5 bytes instead of 12 in 6. All 16 pixels
    // still come out, and the anomaly leaves status 0.
    const RUN_RESULT r = probe(gif.bytes());
    EXPECT_TRUE(contains(r.out,
                         "   code size 2 bits\n"
                         "\nANOMALY: end of data reached before end of codes\n"
                         "   11 good codes found yielding 16 pixels  (4 lines, 100% of image)\n"
                         "   totals: 11 codes packed into 5 bytes in 1 blocks\n"))
        << r.out;
    EXPECT_EQ(r.status, 0);
}

// Codes clear, 0, 1, 2 (3 bits) and 3 (4 bits) fill sub-blocks 0 and 1; the
// first code of sub-block 2 (15) lies past the table.
TEST(PicprobeFindings, BadCodeInSubBlock2) {
    // With minimum size 2, clear is 4, end is 5 and codes start 3 bits wide. 0x44 gives 4, then 0.
    // Its top two bits and the low bit of 0x34 give 1, then 2 follows. Adding entry 7 widens codes
    // to 4 bits, so the next nibble of 0x34 gives 3. The first nibble of 0xFF then gives 15, while
    // the next free entry is 9.
    GifBuilder gif = GifBuilder::start().image(0, 0, 4, 4, 0).lzw_min(2);
    gif.sub_blocks({"\x44", "\x34", "\xFF\xFF"}).trailer();
    const RUN_RESULT r = probe(gif.bytes());
    // 41 is the first data byte of sub-block 2: the code size byte is at 35, then length 36, data
    // 37, length 38, data 39 and length 40. The six good codes count the stopping code as well.
    // Four pixels make one line of the 4-wide image, 25%.
    EXPECT_EQ(r.out, start_head(gif.size()) +
                         "IMAGE 1:\n"
                         "   size     4 x     4   corner     0,     0   sequentially\n"
                         "   This image uses the global color table (no local color table).\n"
                         "   IMAGE DATA FOR IMAGE 1:\n"
                         "   code size 2 bits\n"
                         "\nANOMALY: decompression error in block 2 at offset 41\n"
                         "   6 good codes found yielding 4 pixels  (1 lines, 25% of image)\n");
    // A decompression error gives status 3 at the default level.
    EXPECT_EQ(r.status, 3);
}

// A large image whose 3-bit codes straddle its 254-byte sub-blocks, with an
// end code or a bad code completed in sub-block k: the block and the file
// offset reported must be that sub-block's wherever the file's buffers begin
// and end (the image spans several of them), and so must the figures.
TEST(PicprobeFindings, LargeImageStopsInTheRightSubBlock) {
    // 200 sub-blocks of 254 bytes hold 406400 bits. A 500 x 200 image wants 100000 pixels, more
    // than the clear, 1, 1 pattern yields before any stop.
    constexpr std::size_t blocks = 200, block_size = 254;
    constexpr std::uint16_t width = 500, height = 200;
    enum { END_CODE, BAD_CODE };
    for (const int stop : {END_CODE, BAD_CODE}) {
        // j starts at ceil(2032k / 3), the first code not wholly in earlier sub-blocks. It moves
        // past clear places until its last bit, 3j + 2, lies in sub-block k. For k = 1 that start
        // is 678, a clear place, so j becomes 679, whose bits 2037 to 2039 fall in sub-block 1.
        for (const std::size_t k :
             {0, 1, 2, 40, 78, 79, 80, 81, 82, 120, 158, 159, 160, 161, 199}) {
            // Clear, 1, 1 over and over: 2 pixels and no growth of the width.
            // The stopping code, number j, ends in sub-block k and is not at a
            // clear's place (a 7 there would be the next free code).
            std::size_t j = (block_size * 8 * k + 2) / 3;
            while (j % 3 == 0 || (3 * j + 2) / (block_size * 8) < k) ++j;
            // The last code may spill up to two bits past the 406400; only the first 406400 bits
            // are packed.
            std::vector<std::uint8_t> bits;  // one per bit, least significant first
            for (std::size_t code = 0; bits.size() < blocks * block_size * 8; ++code) {
                // With clear code 4, 5 is the end code. 7 is past the table at each place that is
                // not a clear's.
                const int value = code == j ? (stop == END_CODE ? 5 : 7) : code % 3 == 0 ? 4 : 1;
                for (int bit = 0; bit < 3; ++bit) bits.push_back((value >> bit) & 1);
            }
            GifBuilder gif;
            gif.signature().screen(width, height, 0x91).global_table(4);
            gif.image(0, 0, width, height, 0).lzw_min(2);
            std::size_t data_offset = 0;
            for (std::size_t b = 0; b < blocks; ++b) {
                std::string data(block_size, '\0');
                for (std::size_t i = 0; i < block_size * 8; ++i) {
                    // Bit i goes to byte i / 8 at position i % 8, the least-significant-first
                    // order in which GIF packs codes.
                    data[i / 8] =
                        static_cast<char>(data[i / 8] | bits[b * block_size * 8 + i] << (i % 8));
                }
                // Before this sub-block is added, gif.size() is where its length byte will go. One
                // more gives its first data byte, the offset the anomaly must name.
                if (b == k) data_offset = gif.size() + 1;
                gif.sub_block(data);
            }
            gif.terminator().trailer();

            const RUN_RESULT r = probe(gif.bytes());
            const std::string name = (stop == END_CODE ? "end code in " : "bad code in ") +
                                     std::to_string(k) + "\n" + r.out;
            // Each whole clear, 1, 1 triple before j gives 2 pixels, and a stop at a triple's
            // second 1 adds the first 1's pixel. For j = 679: 226 triples and position 1 give 452
            // pixels.
            const std::size_t pixels = 2 * (j / 3) + (j % 3 == 2 ? 1 : 0);
            if (stop == END_CODE) {
                EXPECT_TRUE(
                    contains(r.out, "   Reached end of codes in block " + std::to_string(k) + "\n"))
                    << name;
                // j + 1 codes counts the end code itself. The byte and block totals still cover
                // all 200 sub-blocks.
                EXPECT_TRUE(contains(r.out, "   totals: " + std::to_string(j + 1) +
                                                " codes packed into " +
                                                std::to_string(blocks * block_size) + " bytes in " +
                                                std::to_string(blocks) + " blocks\n        " +
                                                std::to_string(pixels) + " pixels extracted\n"))
                    << name;
                // The sub-blocks after k are extra, 199 - k of them. When k is the last sub-block
                // the line must be absent.
                EXPECT_EQ(contains(r.out, "   FASCINATING: " + std::to_string(blocks - 1 - k) +
                                              " extra blocks on end of image\n"),
                          k + 1 < blocks)
                    << name;
            } else {
                // Here too, j + 1 good codes include the bad code itself.
                EXPECT_TRUE(
                    contains(r.out, "\nANOMALY: decompression error in block " + std::to_string(k) +
                                        " at offset " + std::to_string(data_offset) + "\n   " +
                                        std::to_string(j + 1) + " good codes found yielding " +
                                        std::to_string(pixels) + " pixels  ("))
                    << name;
                EXPECT_EQ(r.status, 3) << name;
            }
        }
    }
}

TEST(PicprobeFindings, GraphicControlRules) {
    // A comment between a graphic control extension and its image is a
    // violation: it stops the file at the default exit level; at -e0 the walk
    // goes on, and trailing junk then gives 4.
    const std::string gce_report =
        "GRAPHIC CONTROL EXTENSION BLOCK 1:\n"
        "   Disposal method: 0 (none)\n"
        "   User input is not expected\n"
        "   Transparency disabled\n"
        "   No delay time specified\n"
        "COMMENT EXTENSION BLOCK 1:\n"
        "VIOLATION: a comment extension cannot follow a graphic control extension\n";
    // Flags 0x1D give disposal bits 2 to 4 the value 7 and set the transparency flag. This stops
    // the file with status 1 even at -e0.
    const GifBuilder disposal7 = GifBuilder::start().gce(0x1D, 0, 0).simple_image(4, 4).trailer();
    // The comment sits between the control and the image it belongs to.
    const GifBuilder comment =
        GifBuilder::start().gce(0, 0, 0).comment("x").simple_image(4, 4).trailer();
    // In the application extension case, index 9 is checked against the image's 4-entry global
    // table, which has no entry 9. Flags 0xE2 set the reserved bits 5 to 7 and the user input bit
    // 1. A delay of 40000 hundredths is shown as 400.00 seconds, so the field is read unsigned
    // past 32767.
    expect_probes({
        // Disposal 7 always stops the file.
        {.name = "disposal 7",
         .bytes = disposal7.bytes(),
         .options = {"-e0"},
         .report = start_head(disposal7.size()) +
                   "GRAPHIC CONTROL EXTENSION BLOCK 1:\n"
                   "ANOMALY: an undefined disposal method (7) is given\n",
         .status = 1},
        {.name = "comment after the control",
         .bytes = comment.bytes(),
         .report = start_head(comment.size()) + gce_report,
         .status = 1},
        {.name = "comment after the control, -e0",
         .bytes = comment.bytes(),
         .options = {"-e0"},
         .holds = {start_head(comment.size()) + gce_report +
                       "   START TEXT (1 characters):\n"
                       "x\n"
                       "   END TEXT.\n"
                       "   0 unprintable characters.\n"
                       "IMAGE 1:\n",
                   "GIF TERMINATOR\n"},
         .status = 0},
        {.name = "comment after the control and trailing junk, -e0",
         .bytes = GifBuilder::start()
                      .gce(0, 0, 0)
                      .comment("x")
                      .simple_image(4, 4)
                      .trailer()
                      .junk("j")
                      .bytes(),
         .options = {"-e0"},
         .holds = {"GIF TERMINATOR\nSTRIP: 1 trailing junk bytes.\n"},
         .status = 4},
        // The control still applies to the image after the extension: its
        // transparency index is checked against that image's table.
        {.name = "control across an application extension",
         .bytes =
             GifBuilder::start().gce(1, 0, 9).netscape_loop(0).simple_image(4, 4).trailer().bytes(),
         .options = {"-e0"},
         .holds = {"VIOLATION: bad transparency index (9)"}},
        // Two controls before one image, or a control before the terminator, stay anomalies.
        {.name = "two controls",
         .bytes = GifBuilder::start()
                      .gce(0, 0, 0)
                      .comment("x")
                      .gce(0, 0, 0)
                      .simple_image(4, 4)
                      .trailer()
                      .bytes(),
         .options = {"-e0"},
         .holds =
             {"ANOMALY: a graphic control extension cannot follow a graphic control extension\n"},
         .status = 1},
        // Reserved bits, user input and a delay beyond 327.67 seconds.
        {.name = "reserved bits, user input, long delay",
         .bytes = GifBuilder::start().gce(0xE2, 40000, 0).simple_image(4, 4).trailer().bytes(),
         .options = {"-d2"},
         .holds = {"GRAPHIC CONTROL EXTENSION BLOCK 1:\n"
                   "NITPICK: bits 5-7, byte 1 of graphic control extension should be 0\n"
                   "   Disposal method: 0 (none)\n"
                   "   User input is expected\n"
                   "   Transparency disabled\n"
                   "   Delay time 400.00 seconds\n"},
         .status = 0},
    });
}

// The transparency index must name an entry of the table: the table size
// itself is one too many.
TEST(PicprobeFindings, TransparencyIndex) {
    // The global table here has 4 entries, so only indices 0 to 3 name a colour.
    const struct {
        std::uint8_t index;
        bool bad;
    } cases[] = {{3, false}, {4, true}, {5, true}};
    for (const auto& c : cases) {
        const GifBuilder gif =
            GifBuilder::start().gce(0x01, 0, c.index).simple_image(4, 4).trailer();
        const std::string line =
            "\nVIOLATION: bad transparency index (" + std::to_string(c.index) + ")\n";
        // A bad index is reported right after the image's table line and gives status 1.
        RUN_RESULT r = probe(gif.bytes());
        EXPECT_EQ(
            contains(r.out,
                     "   This image uses the global color table (no local color table).\n" + line),
            c.bad)
            << r.out;
        EXPECT_EQ(r.status, c.bad ? 1 : 0);
        // At -e0 every case reaches the terminator with status 0.
        r = probe(gif.bytes(), {"-e0"});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, TERMINATOR));
    }
}

TEST(PicprobeFindings, ImageOffTheScreen) {
    // 65535 + 2 must not wrap back onto a 4 x 4 screen.
    const struct {
        std::uint16_t left;
        bool fits;
    } cases[] = {{0, true}, {1, false}, {65535, false}};
    for (const auto& c : cases) {
        const GifBuilder gif =
            GifBuilder::start().image(c.left, 0, 4, 4, 0).pixels(2, cycle(16)).trailer();
        // Left 1 with width 4 ends at 5, past the 4-pixel screen. Left 65535 ends at 65539, which
        // in 16 bits would be 3 and appear to fit.
        const RUN_RESULT r = probe(gif.bytes());
        EXPECT_EQ(contains(r.out, "\nVIOLATION: image does not fit on logical screen\n"), !c.fits)
            << c.left;
        EXPECT_EQ(r.status, c.fits ? 0 : 1) << c.left;
    }
}

TEST(PicprobeFindings, PlainText) {
    const std::string fits_head =
        "PLAIN TEXT EXTENSION BLOCK 1:\n"
        "   char cell   2 x   2, grid   4(  2) x   4(  2) at     0,     0\n"
        "   Foreground color index 1 (RGB 001/001/001)\n"
        "   Background color index 0 (RGB 000/000/000)\n";
    // A 4 x 4 grid of 2 x 2 cells holds 2 x 2 characters, so "abcd" fills it exactly and prints as
    // two lines of two.
    const GifBuilder fits =
        GifBuilder::start().plain_text(0, 0, 4, 4, 2, 2, 1, 0, "abcd").trailer();
    // The fifth character is still printed, on a third line, and the violation then gives status
    // 1.
    const GifBuilder long_text =
        GifBuilder::start().plain_text(0, 0, 4, 4, 2, 2, 1, 0, "abcde").trailer();
    // Foreground 4 is one past the last index, 3, of the 4-entry global table.
    const GifBuilder off_table =
        GifBuilder::start().plain_text(0, 0, 4, 4, 2, 2, 4, 0, "ab").trailer();
    // -h prints each grid line under its own LINE heading, each character followed by its hex
    // code.
    expect_probes({
        {.name = "text that fits",
         .bytes = fits.bytes(),
         .report = start_head(fits.size()) + fits_head +
                   "   START TEXT (4 characters):\n"
                   "ab\n"
                   "cd\n"
                   "   END TEXT.\n" +
                   TERMINATOR,
         .status = 0},
        {.name = "text too long",
         .bytes = long_text.bytes(),
         .report = start_head(long_text.size()) + fits_head +
                   "   START TEXT (5 characters):\n"
                   "ab\n"
                   "cd\n"
                   "e\n"
                   "   END TEXT.\n"
                   "VIOLATION: text is too long to fit into character grid\n",
         .status = 1},
        {.name = "text too long, hex",
         .bytes = long_text.bytes(),
         .options = {"-h", "-e0"},
         .holds = {"   START TEXT (5 characters):\n"
                   "   LINE 1:\na 61    b 62    \n"
                   "   LINE 2:\nc 63    d 64    \n"
                   "   LINE 3:\ne 65    \n"
                   "   END TEXT.\n"},
         .status = 0},
        // An index off the 4-entry global table stops the file at any level.
        {.name = "foreground off the table",
         .bytes = off_table.bytes(),
         .options = {"-e0"},
         .report = start_head(off_table.size()) +
                   "PLAIN TEXT EXTENSION BLOCK 1:\n"
                   "   char cell   2 x   2, grid   4(  2) x   4(  2) at     0,     0\n"
                   "   Foreground color index 4 \n"
                   "ANOMALY: foreground color index off end of global color table.\n",
         .status = 1},
    });
}

TEST(PicprobeFindings, PlainTextGridRules) {
    GifBuilder bare;
    // Screen flags 0x00 leave the file without a global table.
    bare.signature("GIF89a").screen(4, 4, 0x00).plain_text(0, 0, 4, 4, 2, 2, 1, 0, "ab").trailer();
    // 3 pixels hold one 2-pixel cell with 1 pixel over on each side, hence two nitpicks. -v
    // switches the header to its long form. The off-screen grid ends at 2 + 4 = 6, past the
    // 4-pixel screen, and transparency index 2 matches neither foreground 1 nor background 0.
    // Zero-sized cells print "--" for the character counts, leave no room for text, and keep the
    // text on one line. At -e0 these cases end with status 0.
    expect_probes({
        // A grid of 3 x 3 pixels holds one 2 x 2 cell: a nitpick for each side.
        {.name = "grid not a whole number of cells",
         .bytes = GifBuilder::start().plain_text(1, 1, 3, 3, 2, 2, 1, 0, "a").trailer().bytes(),
         .options = {"-d2", "-v"},
         .holds = {"   Character cell grid upper left corner (column, row):     1,     1\n"
                   "   Character cell size (pixels, width x height):   2 x   2\n"
                   "   Character grid size (pixels, width x height):   3 x   3\n"
                   "   Character grid size (chars, width x height):   1 x   1\n"
                   "\nNITPICK: character grid not an integral number of character cells wide\n"
                   "\nNITPICK: character grid not an integral number of character cells high\n"},
         .status = 0},
        // A grid off the screen, and a transparency index matching neither colour.
        {.name = "grid off the screen",
         .bytes = GifBuilder::start()
                      .gce(0x01, 0, 2)
                      .plain_text(2, 0, 4, 4, 2, 2, 1, 0, "")
                      .trailer()
                      .bytes(),
         .options = {"-e0"},
         .holds = {"\nVIOLATION: character grid does not fit on logical screen\n",
                   "   Background color index 0 (RGB 000/000/000)\n"
                   "\nFASCINATING: transparency index does not match either foreground or "
                   "background\n"
                   "   START TEXT (0 characters):\n   END TEXT.\n"},
         .status = 0},
        // Cells of width or height 0: no division, no cutting, and no room for text.
        {.name = "cells of size 0",
         .bytes = GifBuilder::start().plain_text(0, 0, 4, 4, 0, 0, 1, 0, "abc").trailer().bytes(),
         .options = {"-e0"},
         .holds = {"   char cell   0 x   0, grid   4( --) x   4( --) at     0,     0\n",
                   "   START TEXT (3 characters):\nabc\n   END TEXT.\n"
                   "VIOLATION: text is too long to fit into character grid\n"},
         .status = 0},
        // Without a global table the text has no colours to name.
        {.name = "no global table",
         .bytes = bare.bytes(),
         .holds = {"\nFASCINATING: this file has no Global Color Table (GCT is used by PTE)\n",
                   "   Foreground color index 1 \n   Background color index 0 \n"},
         .status = 0},
    });
}

TEST(PicprobeFindings, EmptyImageAndNoColorTable) {
    GifBuilder bare;
    // Flags 0x01 clear the global table flag but leave 1 in the size field, which the report
    // quotes.
    bare.signature("GIF89a").screen(4, 4, 0x01).image(0, 0, 4, 4, 0).pixels(2, cycle(16)).trailer();
    // The length byte 5 promises five data bytes, but only one follows before the file ends.
    GifBuilder cut = GifBuilder::start().image(0, 0, 0, 0, 0).lzw_min(2);
    cut.raw("\x05\x01");
    // With 0 pixels of uncompressed size, the compression share shows "--". Without a table the
    // unique colour count also shows "--". The cut image of width 0 shows "--" for its lines and
    // percentage and ends with status 2.
    expect_probes({
        {.name = "image of width 0",
         .bytes = GifBuilder::start().image(0, 0, 0, 4, 0).pixels(2, {}).trailer().bytes(),
         .holds = {"        0 pixels extracted\n",
                   "        compressed data is --% of the size of uncompressed image\n"},
         .status = 0},
        {.name = "no colour table",
         .bytes = bare.bytes(),
         .holds = {"   No global color table, table size field has value 1.\n",
                   "\nFASCINATING: this file does not contain a global color table\n",
                   "        compressed data is --% of the size of uncompressed image\n"
                   "        4 colors referenced (-- unique)\n"},
         .status = 0},
        // The statistics line of a cut image of width 0 shows no figures.
        {.name = "cut image of width 0",
         .bytes = cut.bytes(),
         .holds = {"\n   0 good codes found yielding 0 pixels  (-- lines, --% of image)\n"},
         .status = 2},
    });
}

TEST(PicprobeFindings, BadBlockSizes) {
    // A graphic control extension of 5 bytes, and a cut generic extension.
    const GifBuilder gce = GifBuilder::start()
                               .extension(0xF9)
                               .sub_block("\x00\x00\x00\x00\x00")
                               .terminator()
                               .trailer();
    // The literal is split because "\x09abc" would be read as one hex escape running through a, b
    // and c. The sub-block claims 9 bytes but only 3 follow. Type 0x42 is the 66 in the report.
    const GifBuilder generic = GifBuilder::start().extension(0x42).raw(
        "\x09"
        "abc");
    // A control block of the wrong size gives status 3, while a file ending inside an extension
    // gives 2.
    expect_probes({
        {.name = "control of 5 bytes",
         .bytes = gce.bytes(),
         .report = start_head(gce.size()) + "GRAPHIC CONTROL EXTENSION BLOCK 1:\n"
                                            "ERROR: Section data does not match format.\n",
         .status = 3},
        {.name = "cut generic extension",
         .bytes = generic.bytes(),
         .report = start_head(generic.size()) + "GENERIC EXTENSION BLOCK 1:\n"
                                                "   extension block type 66\n"
                                                "ERROR: Unexpected End of File\n",
         .status = 2},
    });
}

}  // namespace

namespace {

// Hostile headers and code streams end with a result, never a crash or a hang.
TEST(PicprobeFindings, HostileFiles) {
    // 16 pixels of 2-bit LZW data, reused as the huge image's only codes.
    const std::string image_data = lzw_encode(cycle(16), 2);
    // Code sizes 0, 12 and 255 each end in status 3. The huge image reaches status 0 despite its
    // tiny data. Flags 0x87 ask for a local table with size field 7, that is 256 entries, and the
    // file ends after what local_table(100) writes, giving 2. A bare signature gives 2, and an
    // empty input gives 1.
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"code size 0",
         GifBuilder::start().image(0, 0, 4, 4, 0).lzw_min(0).sub_blocks({"\x44"}).trailer().bytes(),
         3},
        {"code size 12",
         GifBuilder::start()
             .image(0, 0, 4, 4, 0)
             .lzw_min(12)
             .sub_blocks({"\xFF\xFF"})
             .trailer()
             .bytes(),
         3},
        {"code size 255",
         GifBuilder::start()
             .image(0, 0, 4, 4, 0)
             .lzw_min(255)
             .sub_blocks({"\x01"})
             .trailer()
             .bytes(),
         3},
        {"huge image, little data",
         GifBuilder()
             .signature("GIF89a")
             .screen(65535, 65535, 0x91)
             .global_table(4)
             .image(0, 0, 65535, 65535, 0)
             .lzw_min(2)
             .data(image_data)
             .trailer()
             .bytes(),
         0},
        {"graphic control before the terminator",
         GifBuilder::start().gce(0, 0, 0).trailer().bytes(), 1},
        {"cut local table", GifBuilder::start().image(0, 0, 4, 4, 0x87).local_table(100).bytes(),
         2},
        {"only a signature", "GIF89a", 2},
        {"empty file", "", 1},
    };
    for (const auto& c : cases) {
        const RUN_RESULT r = probe(c.bytes, {"-p"});
        // A timeout would mean a hang, so it is checked apart from the status.
        EXPECT_FALSE(r.timed_out) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    }
    // The huge image's figures do not wrap: 16 pixels of 4294836225.
    const RUN_RESULT r = probe(cases[3].bytes, {"-p"});
    // 65535 x 65535 = 4294836225 pixels, just under 2^32 = 4294967296. Minus the 16 extracted,
    // that leaves 4294836209 missing, with no whole 65535-pixel line found.
    EXPECT_TRUE(contains(
        r.out,
        "        16 pixels extracted\n"
        "\nFASCINATING: too few pixels extracted (0+ lines found, 4294836209 pixels missing)\n"))
        << r.out;
}

}  // namespace
