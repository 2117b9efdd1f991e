// Listing lines of PBM/PGM/PPM, XBM, BMP and PCX files, checked column by column
// by running the built zarls on fixture files. Standard output is not a
// terminal here, so the width is 80 and directories are stripped: a line is the
// 41 fixed columns, the tail, 80 - 53 - (tail width) blanks and the name in 12.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "run_program.h"
#include "zarls_run.h"

namespace {

using namespace fixtures_b;

constexpr const char* CONFIG =
    "PBM PBM\n"
    "PGM PGM\n"
    "PPM PPM\n"
    "XBM XBM\n"
    "BMP BMP\n"
    "PCX PCX\n";

std::string blanks(int count) {
    return std::string(count > 0 ? count : 0, ' ');
}

// The blanks and the name column after a tail of the given width.
std::string name_column(int tail_width, const std::string& name) {
    return blanks(80 - 53 - tail_width) + name + blanks(12 - static_cast<int>(name.size())) + "\n";
}

// A text header padded to 1000 bytes with "0 " samples.
std::string text_file(const std::string& header) {
    return padded(header, 1000);
}

// A binary raster after the header, 1000 bytes in all, with no white space in it.
std::string raw_file(const std::string& header) {
    return padded(header, 1000, "\xAA");
}

struct LINE_CASE {
    const char* name;
    std::string bytes;
    std::string out;
    std::string err = "";
};

class ListingB : public ::testing::Test {
  protected:
    ListingB() { dir.write("ZARLS.CFG", CONFIG); }

    RUN_RESULT zarls(const std::vector<std::string>& args) { return run_zarls(dir, args); }

    void expect_lines(const std::vector<LINE_CASE>& cases) {
        for (const LINE_CASE& c : cases) {
            SCOPED_TRACE(c.name);
            dir.write(c.name, c.bytes);
            const RUN_RESULT result = zarls({"-v", c.name});
            EXPECT_EQ(result.out, c.out);
            EXPECT_EQ(result.err, c.err);
            EXPECT_EQ(result.status, 0);
        }
    }

    TEMP_DIR dir;
};

// The expected lines are written column group by column group.
// clang-format off
TEST_F(ListingB, PnmLines) {
    expect_lines({
        {"A.PGM", raw_file("P5 640 480 255\n"),
         "PGM_RAW  " "R    " "  1000 " " 640 x  480" " @ 256   " "MaxVal = 255 " +
             name_column(14, "A.PGM")},
        // 256 cubed is 2 to the 24th: the bit form.
        {"B.PPM", text_file("P3 4 2 255\n"),
         "PPM_NORM " "N    " "  1000 " "   4 x    2" ", 24 bit " "MaxVal = 255 " +
             name_column(14, "B.PPM")},
        {"C.PPM", raw_file("P6 4 2 15\n"),
         "PPM_RAW  " "R    " "  1000 " "   4 x    2" " @ 4096  " "MaxVal =  15 " +
             name_column(14, "C.PPM")},
        // 100 cubed has seven digits and counts 3 columns of tail.
        {"D.PPM", text_file("P3 4 2 99\n"),
         "PPM_NORM " "N    " "  1000 " "   4 x    2" " @ 1000000 " "MaxVal =  99 " +
             name_column(17, "D.PPM")},
        // Only the magic's first two characters are tested.
        {"E.PBM", text_file("P1x 2 2\n"),
         "PBM_NORM " "N    " "  1000 " "   2 x    2" " @ 2     " + name_column(1, "E.PBM")},
        // A raw raster needs no white space after the header's white space.
        {"F.PBM", raw_file("P4 16 2\n"),
         "PBM_RAW  " "R    " "  1000 " "  16 x    2" " @ 2     " + name_column(1, "F.PBM")},
        // 65536 cubed is 2 to the 48th.
        {"G.PPM", raw_file("P6 1 1 65535\n"),
         "PPM_RAW  " "R    " "  1000 " "   1 x    1" ", 48 bit " "MaxVal = 65535 " +
             name_column(14, "G.PPM")},
        {"H.PPM", text_file("P3 0 2 255\n"), "", "\nERROR: File is not a PPM format file. File H.PPM\n"},
        {"I.PPM", "P3 4 # no end", "", "\nERROR: Unexpected End of File File I.PPM\n"},
        {"J.PGM", text_file("P2 0 2 255\n"), "", "\nERROR: File is not a PGM format file. File J.PGM\n"},
        {"K.PBM", "P1 2 2\n", "", "\nERROR: Error accessing file. File K.PBM\n"},
        // A file named for PBM with a PGM magic is tried as PGM only by its extension.
        {"L.PBM", text_file("P2 2 2 255\n"), "", "ERROR: file L.PBM is of unknown format\n"},
    });
}

TEST_F(ListingB, XbmLines) {
    const std::string body = "\nstatic char bits[] = {0x00};\n";
    const std::string long_name(60, 'q');
    expect_lines({
        {"A.XBM", padded("#define icon_width 16\n#define icon_height 16" + body, 1000, " "),
         "XBM      " "     " "  1000 " "  16 x   16" " @ 2     " "'icon' " + name_column(8, "A.XBM")},
        {"B.XBM", padded("#define a_width 3\n#define b_height 5" + body, 1000, " "),
         "XBM      " "     " "  1000 " "   3 x    5" " @ 2     " "'a' " + name_column(5, "B.XBM")},
        // A tail past the name column leaves no blanks before the name.
        {"C.XBM",
         padded("#define " + long_name + "_width 3\n#define b_height 5" + body, 1000, " "),
         "XBM      " "     " "  1000 " "   3 x    5" " @ 2     " "'" + long_name + "' " +
             name_column(64, "C.XBM")},
        {"D.XBM", "#define my_icon_width 16\n#define my_icon_height 16" + body, "",
         "\nERROR: File is not a XBM format file. File D.XBM\n"},
        {"E.XBM", "#define icon_width 4\n#define icon_height 4", "",
         "\nERROR: Error accessing file. File E.XBM\n"},
    });
}

TEST_F(ListingB, WindowsThreeBmpLines) {
    expect_lines({
        {"A.BMP", bmp({.x_resolution = 100, .y_resolution = 100, .colors_used = 256}),
         "WIN3BMP  " "--   " "  1000 " " 640 x  480" " @ 256   " "X100,Y100 " +
             name_column(11, "A.BMP")},
        {"B.BMP", bmp({.x_resolution = 100, .y_resolution = 100, .colors_used = 256, .file_size = 0}),
         "WIN3BMP  " "E-   " "  1000 " " 640 x  480" " @ 256   " "X100,Y100 " +
             name_column(11, "B.BMP")},
        {"C.BMP", bmp({.colors_used = 256, .colors_important = 16}),
         "WIN3BMP  " "--   " "  1000 " " 640 x  480" " @ 256   " "I- 16 " + name_column(7, "C.BMP")},
        {"D.BMP", bmp({.colors_important = 256}),
         "WIN3BMP  " "--   " "  1000 " " 640 x  480" " @ 256   " + name_column(1, "D.BMP")},
        // RLE8: 30720 bytes of 640 x 480 x 8 / 8 = 307200 raw bytes is 10 %.
        {"E.BMP", bmp({.compression = 1, .image_size = 30720}),
         "WIN3BMP  " "-8   " "  1000 " " 640 x  480" " @ 256   " "C~10  " + name_column(7, "E.BMP")},
        {"F.BMP", bmp({.bits = 4, .compression = 2, .image_size = 15360}),
         "WIN3BMP  " "-4   " "  1000 " " 640 x  480" " @ 16    " "C~10  " + name_column(7, "F.BMP")},
        {"G.BMP", bmp({.compression = 1}),
         "WIN3BMP  " "-8   " "  1000 " " 640 x  480" " @ 256   " + name_column(1, "G.BMP")},
        {"H.BMP", bmp({.width = 0, .compression = 1, .image_size = 100}),
         "WIN3BMP  " "-8   " "  1000 " "   0 x  480" " @ 256   " "C~--  " + name_column(7, "H.BMP")},
        {"I.BMP", bmp({.bits = 24, .colors_used = 5}),
         "WIN3BMP  " "--   " "  1000 " " 640 x  480" ", 24 bit " + name_column(1, "I.BMP")},
        {"J.BMP", bmp({.bits = 32}),
         "WIN3BMP  " "--   " "  1000 " " 640 x  480" ", 32 bit " + name_column(1, "J.BMP")},
        // Top-down (negative height), and bit fields with an alpha mask.
        {"J2.BMP", bmp({.height = 0xFFFFFF00}),
         "WIN3BMP  " "--T  " "  1000 " " 640 x  256" " @ 256   " + name_column(1, "J2.BMP")},
        {"J3.BMP", bmp({.bits = 32, .compression = 6, .image_size = 1228800,
                        .masks = {{0xFF0000, 0xFF00, 0xFF, 0xFF000000}}}),
         "WIN3BMP  " "-B A " "  1000 " " 640 x  480" ", 32 bit " "C~100 " +
             name_column(7, "J3.BMP")},
        {"K.BMP", bmp({.colors_used = 100000}),
         "WIN3BMP  " "--   " "  1000 " " 640 x  480" " @ 100000 " + name_column(4, "K.BMP")},
        {"L.BMP", bmp({.colors_used = 131072}),
         "WIN3BMP  " "--   " "  1000 " " 640 x  480" ", 17 bit " + name_column(1, "L.BMP")},
    });
}

TEST_F(ListingB, OtherBmpKindsAndRefusals) {
    expect_lines({
        {"A.BMP", bmp({.header_size = 64, .x_resolution = 72, .y_resolution = 72}),
         "OS2BMP20 " "--R- " "  1000 " " 640 x  480" " @ 256   " "X 72,Y 72 dpm " +
             name_column(15, "A.BMP")},
        {"B.BMP",
         bmp({.header_size = 64, .x_resolution = 72, .y_resolution = 72, .colors_important = 16,
              .units = 1, .rendering = 1, .color_encoding = 1}),
         "OS2BMP20 " "--?H " "  1000 " " 640 x  480" " @ 256   " "X 72,Y 72 dp? " "I16  " +
             name_column(20, "B.BMP")},
        // A 41-byte header holds the compression but not the rendering or encoding.
        {"C.BMP",
         bmp({.header_size = 41, .compression = 1, .image_size = 30720, .rendering = 1,
              .color_encoding = 1}),
         "OS2BMP20 " "-CR- " "  1000 " " 640 x  480" " @ 256   " "C~10  " + name_column(7, "C.BMP")},
        {"D.BMP", bmp({.header_size = 12}),
         "OS2BMP11 " "-    " "  1000 " " 640 x  480" " @ 256   " + name_column(1, "D.BMP")},
        {"E.BMP", bmp({.header_size = 12, .file_size = 999}),
         "OS2BMP11 " "E    " "  1000 " " 640 x  480" " @ 256   " + name_column(1, "E.BMP")},
        {"F.BMP", win2_bmp(1, 32, 16, 1, 4),
         "WIN2BMP  " "D    " "  1000 " "  32 x   16" " @ 16    " + name_column(1, "F.BMP")},
        // The later Windows headers: flags E, compression, T top-down, A alpha
        // mask (with bit fields), P a linked or embedded colour profile.
        {"G.BMP", bmp({.header_size = 108, .masks = {{0, 0, 0, 0}}}),
         "WINBMPV4 " "-----" "  1000 " " 640 x  480" " @ 256   " + name_column(1, "G.BMP")},
        {"H.BMP",
         bmp({.header_size = 124, .height = 0xFFFFFFF0, .bits = 32, .compression = 3,
              .image_size = 40960, .x_resolution = 2835, .y_resolution = 2835,
              .masks = {{0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, .color_space = 0x4D424544,
              .file_size = 999}),
         "WINBMPV5 " "EBTAP" "  1000 " " 640 x   16" ", 32 bit " "C~100 " "X2835,Y2835 " +
             name_column(17, "H.BMP")},
        {"H2.BMP", bmp({.header_size = 52, .bits = 16, .compression = 3,
                        .masks = {{0xF800, 0x7E0, 0x1F, 0}}}),
         "WINBMPV2 " "-B---" "  1000 " " 640 x  480" " @ 65536 " + name_column(1, "H2.BMP")},
        {"H3.BMP", bmp({.header_size = 56, .bits = 4, .compression = 2, .image_size = 300,
                        .colors_important = 3, .masks = {{0, 0, 0, 0}}}),
         "WINBMPV3 " "-4---" "  1000 " " 640 x  480" " @ 16    " "C~0   " "I-  3 " +
             name_column(13, "H3.BMP")},
        {"H4.BMP", bmp({.header_size = 124, .width = 0xFFFFFFFF, .height = 0x80000000,
                        .bits = 32, .masks = {{0, 0, 0, 0}}, .color_space = 0x73524742}),
         "WINBMPV5 " "--T--" "  1000 " "4294967295 x 2147483648" ", 32 bit " +
             name_column(1, "H4.BMP")},
        // Five flag letters and a length of six digits keep a blank between them.
        {"H5.BMP", bmp({.header_size = 124, .masks = {{0, 0, 0, 0}}, .length = 123456}),
         "WINBMPV5 " "----- " "123456 " " 640 x  480" " @ 256   " + name_column(1, "H5.BMP")},
        {"I.BMP", bmp({.header_size = 16}), "", "ERROR: file I.BMP is of unknown format\n"},
        // Identification reads the header size; the reader needs 26 bytes.
        {"J.BMP", bmp({.length = 20}), "", "\nERROR: File is not a BMP format file. File J.BMP\n"},
    });
}

TEST_F(ListingB, PcxLines) {
    expect_lines({
        // (30848 - 128) x 100 / (640 x 480 x 8 / 8) = 10.
        {"A.PCX", pcx({.length = 30848}),
         "PCX_30   " "RC   " " 30848 " " 640 x  480" " @ 256   " "C~10   " "CX300,CY300 " +
             name_column(20, "A.PCX")},
        {"B.PCX", pcx({.version = 0, .planes = 3}),
         "PCX_25   " "RC   " "  1000 " " 640 x  480" ", 24 bit " "C~0    " "CX300,CY300 " +
             name_column(20, "B.PCX")},
        {"C.PCX", pcx({.version = 2, .planes = 2}),
         "PCX_28P  " "RC   " "  1000 " " 640 x  480" " @ 65536 " "C~0    " "CX300,CY300 " +
             name_column(20, "C.PCX")},
        // Monochrome 256 x 256 is 8192 raw bytes: 819 x 100 / 8192 = 9.
        {"D.PCX",
         pcx({.version = 3, .bits = 1, .xmax = 255, .ymax = 255, .x_resolution = 75,
              .y_resolution = 75, .length = 947}),
         "PCX_28   " "RC   " "   947 " " 256 x  256" " @ 2     " "C~9    " "CX 75,CY 75 " +
             name_column(20, "D.PCX")},
        {"E.PCX", pcx({.encoding = 0, .xmin = 10, .xmax = 5, .palette_info = 2}),
         "PCX_30   " "?G   " "  1000 " "65532 x  480" " @ 256   " "CX300,CY300 " +
             name_column(13, "E.PCX")},
        {"F.PCX", pcx({.planes = 0, .palette_info = 7}),
         "PCX_30   " "R?   " "  1000 " " 640 x  480" " @ 1     " "C~--   " "CX300,CY300 " +
             name_column(20, "F.PCX")},
        // A file shorter than its header has no image data to compare.
        {"G.PCX", pcx({.bits = 1, .xmax = 7, .ymax = 7, .length = 100}),
         "PCX_30   " "RC   " "   100 " "   8 x    8" " @ 2     " "C~0    " "CX300,CY300 " +
             name_column(20, "G.PCX")},
        {"H.PCX", pcx({.version = 1}), "", "ERROR: file H.PCX is of unknown format\n"},
        {"I.PCX", pcx({.version = 4}), "", "ERROR: file I.PCX is of unknown format\n"},
        {"J.PCX", pcx({.length = 69}), "", "\nERROR: Unexpected End of File File J.PCX\n"},
    });
}

TEST_F(ListingB, TypeFilterAndSearchUseTheFormatNames) {
    dir.write("A.PBM", text_file("P1 2 2\n"));
    dir.write("B.PGM", raw_file("P5 640 480 255\n"));
    dir.write("C.PPM", raw_file("P6 4 2 65535\n"));
    dir.write("D.PPM", text_file("P3 4 2 255\n"));
    dir.write("E.XBM", padded("#define icon_width 16\n#define icon_height 8\n{", 100, " "));
    dir.write("F.BMP", bmp({.colors_used = 20}));
    dir.write("G.BMP", bmp({.header_size = 64, .bits = 4}));
    dir.write("H.PCX", pcx({.version = 2}));
    dir.write("I.PCX", pcx({.planes = 3}));
    const std::vector<std::string> files = {"A.PBM", "B.PGM", "C.PPM", "D.PPM", "E.XBM",
                                            "F.BMP", "G.BMP", "H.PCX", "I.PCX"};
    struct SELECT_CASE {
        std::vector<std::string> options;
        std::string names;
    };
    const SELECT_CASE cases[] = {
        {{"-tPPM"}, "C.PPM\nD.PPM\n"},
        {{"-tPPM_RAW"}, "C.PPM\n"},
        {{"-tpbm_norm", "-tXBM"}, "A.PBM\nE.XBM\n"},
        {{"-tBMP"}, "F.BMP\nG.BMP\n"},
        {{"-tOS2BMP20", "-tPCX_28P"}, "G.BMP\nH.PCX\n"},
        {{"-sPGM+C=256+W=640+H=480"}, "B.PGM\n"},
        // The all-ones count of maxval 65535 lies above every number.
        {{"-sPPM+C}16777216"}, "C.PPM\n"},
        {{"-sPPM+C=16777216"}, "D.PPM\n"},
        {{"-sXBM+W=16+H=8+C=2"}, "E.XBM\n"},
        {{"-s(WIN3BMP+C=20),(OS2BMP20+C=16)"}, "F.BMP\nG.BMP\n"},
        {{"-sPCX+C=16777216"}, "I.PCX\n"},
        {{"-sPBM+C=2+F=1000"}, "A.PBM\n"},
    };
    for (const SELECT_CASE& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args = {"-f"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), files.begin(), files.end());
        const RUN_RESULT result = zarls(args);
        EXPECT_EQ(result.out, c.names);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    // The filter passes whole listing lines too.
    const RUN_RESULT listed = zarls({"-tPCX_28P", "H.PCX", "I.PCX", "A.PBM"});
    EXPECT_EQ(listed.out, "PCX_28P  " "RC   " "  1000 " " 640 x  480" " @ 256   " "C~0    "
                          "CX300,CY300 " + name_column(20, "H.PCX"));
}

// clang-format on

}  // namespace
