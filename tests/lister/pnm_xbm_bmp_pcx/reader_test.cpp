// Identification, header reading, search values and message tables of the
// PBM/PGM/PPM, XBM, BMP and PCX modules, on files made from recipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "lister/bmp.h"
#include "lister/pcx.h"
#include "lister/pnm.h"
#include "lister/xbm.h"
#include "run_program.h"

namespace {

using namespace fixtures_b;

// Opens path for binary reading and closes it when the test is done.
struct OPEN_FILE {
    explicit OPEN_FILE(const std::string& path) : stream(std::fopen(path.c_str(), "rb")) {}
    ~OPEN_FILE() {
        if (stream != nullptr) std::fclose(stream);
    }
    std::FILE* stream;
};

// Writes each case's bytes as a file called name, reads its header with
// read(c, stream, &header) and checks the status; fields(c, header, stream)
// checks the rest. Failures name the case.
template <typename HEADER, typename CASE, typename READ, typename FIELDS>
void expect_headers(const char* name, const std::vector<CASE>& cases, READ read, FIELDS fields) {
    // Every case is checked even after an earlier case fails, and SCOPED_TRACE adds the case's
    // description to each failing expectation.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own TEMP_DIR, so every case writes its bytes under the same file name
        // without seeing an earlier case's file.
        TEMP_DIR dir;
        OPEN_FILE file(dir.write(name, c.bytes));
        // The fields callback runs whatever status came back. So the header values a reader leaves
        // behind on failure, such as the width it already parsed, are part of what each case
        // expects.
        HEADER header;
        EXPECT_EQ(read(c, file.stream, &header), c.status);
        fields(c, header, file.stream);
    }
}

// A case runs row->identify on the file called name. bytes is written to that file only when
// present, status is the expected return, and id is the format expected in the output argument.
struct IDENTIFY_CASE {
    const char* what;
    const FORMAT_ROW* row;
    const char* name;
    std::optional<std::string> bytes;  // nullopt: the file does not exist
    STATUS status;
    FORMAT_ID id;
};

// Only GIF and PBM are in the extension list, so files of every format are named A.PBM to be
// opened at all. MISSING.TXT is never opened and gives status 0, while a listed but missing file
// gives the module's access error. XBM is chosen from the extension alone, with no file, but only
// when the name has a dot. For BMP, header size 0x10028 is rejected even though its low 16 bits
// are 40, a Windows 3 size.
TEST(FormatsBIdentify, MagicBytesAndExtensions) {
    // clang-format off
    const std::vector<IDENTIFY_CASE> cases = {
        {"plain pbm", &pbm_row, "A.PBM", "P1 2 2", 0, PBM_NORM},
        {"raw pbm", &pbm_row, "A.PBM", "P4", 0, PBM_RAW},
        {"pgm magic is not pbm", &pbm_row, "A.PBM", "P2", 0, 0},
        {"plain pgm", &pgm_row, "A.PBM", "P2", 0, PGM_NORM},
        {"raw ppm", &ppm_row, "A.PBM", "P6", 0, PPM_RAW},
        {"lone P", &ppm_row, "A.PBM", "P", 0, 0},
        {"empty pnm file", &pbm_row, "A.PBM", "", 0, 0},
        {"lower-case p", &pbm_row, "A.PBM", "p1", 0, 0},
        {"extension in any case", &pbm_row, "A.Pbm", "P1", 0, PBM_NORM},
        {"unlisted extension is not opened", &pbm_row, "MISSING.TXT", std::nullopt, 0, 0},
        {"listed but missing pbm", &pbm_row, "MISSING.PBM", std::nullopt, PBM_ACCESS_ERROR, 0},
        {"listed but missing ppm", &ppm_row, "MISSING.PBM", std::nullopt, PPM_ACCESS_ERROR, 0},

        {"xbm by extension alone", &xbm_row, "MISSING.PBM", std::nullopt, 0, XBM},
        {"xbm needs a dot", &xbm_row, "PBM", std::nullopt, 0, 0},

        {"windows 2 bitmap", &bmp_row, "A.PBM", win2_bmp(0, 8, 8, 1, 4), 0, WIN2BMP},
        {"os/2 1.x", &bmp_row, "A.PBM", bmp({.header_size = 12}), 0, OS2BMP11},
        {"windows 3", &bmp_row, "A.PBM", bmp({.header_size = 40}), 0, WIN3BMP},
        {"os/2 2.0 short header", &bmp_row, "A.PBM", bmp({.header_size = 41}), 0, OS2BMP20},
        {"os/2 2.0 full header", &bmp_row, "A.PBM", bmp({.header_size = 64}), 0, OS2BMP20},
        {"16-byte header", &bmp_row, "A.PBM", bmp({.header_size = 16}), 0, 0},
        {"52-byte header", &bmp_row, "A.PBM", bmp({.header_size = 52}), 0, WINBMPV2},
        {"56-byte header", &bmp_row, "A.PBM", bmp({.header_size = 56}), 0, WINBMPV3},
        {"108-byte header", &bmp_row, "A.PBM", bmp({.header_size = 108}), 0, WINBMPV4},
        {"124-byte header", &bmp_row, "A.PBM", bmp({.header_size = 124}), 0, WINBMPV5},
        {"125-byte header", &bmp_row, "A.PBM", bmp({.header_size = 125}), 0, 0},
        {"header size above 16 bits", &bmp_row, "A.PBM", bmp({.header_size = 0x10028}), 0, 0},
        {"B then not M", &bmp_row, "A.PBM", "BX" + std::string(30, '\0'), 0, 0},
        {"BM cut before the size", &bmp_row, "A.PBM", std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28", 15), 0, 0},
        {"missing bmp", &bmp_row, "MISSING.PBM", std::nullopt, BMP_ACCESS_ERROR, 0},

        {"pcx version 0", &pcx_row, "A.PBM", "\x0A" + std::string(1, '\0'), 0, PCX_25},
        {"pcx version 2", &pcx_row, "A.PBM", "\x0A\x02", 0, PCX_28P},
        {"pcx version 3", &pcx_row, "A.PBM", "\x0A\x03", 0, PCX_28},
        {"pcx version 5", &pcx_row, "A.PBM", "\x0A\x05", 0, PCX_30},
        {"pcx version 1", &pcx_row, "A.PBM", "\x0A\x01", 0, 0},
        {"pcx version 4", &pcx_row, "A.PBM", "\x0A\x04", 0, 0},
        {"pcx version 6", &pcx_row, "A.PBM", "\x0A\x06", 0, 0},
        {"other manufacturer", &pcx_row, "A.PBM", "\x0B\x05", 0, 0},
        {"manufacturer only", &pcx_row, "A.PBM", "\x0A", 0, 0},
        {"missing pcx", &pcx_row, "MISSING.PBM", std::nullopt, PCX_ACCESS_ERROR, 0},
    };
    // clang-format on
    const char* const extensions[] = {"GIF", "PBM", nullptr};
    for (const IDENTIFY_CASE& c : cases) {
        TEMP_DIR dir;
        // Cases with no bytes leave the file absent, which is how the access-error and
        // extension-only cases are built.
        if (c.bytes) dir.write(c.name, *c.bytes);
        // id starts at 0xDEAD, so an expected id of 0 proves that identify writes 0 when it
        // recognises nothing rather than leaving the output untouched.
        FORMAT_ID id = 0xDEAD;
        // The extension list ends with nullptr.
        const STATUS status = c.row->identify(dir.file(c.name).c_str(), &id, extensions);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(id, c.id) << c.what;
    }
}

// With a null extension list, a file named A.PCX with valid PCX bytes is still reported as status
// 0 and id 0 by both pcx_identify and xbm_identify.
TEST(FormatsBIdentify, NoExtensionListRecognisesNothing) {
    TEMP_DIR dir;
    const std::string path = dir.write("A.PCX", "\x0A\x05");
    FORMAT_ID id = 0xDEAD;
    EXPECT_EQ(pcx_identify(path.c_str(), &id, nullptr), 0u);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(xbm_identify(path.c_str(), &id, nullptr), 0u);
    EXPECT_EQ(id, 0u);
}

// read is one of the pbm, pgm or ppm header readers, so one table can check all three against the
// same PNM_HEADER fields.
struct PNM_CASE {
    const char* what;
    STATUS (*read)(std::FILE*, PNM_HEADER*);
    std::string bytes;
    STATUS status;
    FORMAT_ID id;
    std::int32_t width;
    std::int32_t height;
    // maxval is 16 bits wide, so a file maxval of 65536 wraps to 0 and is then rejected like an
    // explicit 0.
    std::uint16_t maxval;
    std::uint32_t colors;  // checked when status is 0
};

// pnm_colors gives 2 for PBM, maxval + 1 for PGM, and (maxval + 1) cubed for PPM, capped at
// 0xFFFFFFFF. Maxval 15 gives 16 cubed = 4096, and 1624 gives 1625 cubed = 4291015625, which still
// fits in 32 bits. 1625 would give 1626 cubed = 4298942376, so it is capped. A lone # also
// swallows the next line ("99 junk"), a # glued to a number does not start a comment, and trailing
// text after digits is ignored ("12abc" reads as 12).
TEST(FormatsBPnm, HeaderFieldsAndFailures) {
    // clang-format off
    const std::vector<PNM_CASE> cases = {
        {"raw pgm", pgm_read_header, "P5 640 480 255\nxyz", 0, PGM_RAW, 640, 480, 255, 256},
        {"magic P1x is a plain pbm", pbm_read_header, "P1x 2 2\n0 1\n1 0\n", 0, PBM_NORM, 2, 2, 0, 2},
        {"comment between width and height", ppm_read_header,
         "P3\n4 # four wide\n# a whole comment line\n3\n255\n1 2 3\n", 0, PPM_NORM, 4, 3, 255, 16777216},
        {"lone # skips the next line", pgm_read_header, "P2\n4 #\n99 junk\n3 255\n0 0\n", 0,
         PGM_NORM, 4, 3, 255, 256},
        {"comment glued to a value is not one", pgm_read_header, "P2 4 3#x 255\n0 0\n", 0,
         PGM_NORM, 4, 3, 255, 256},
        {"raw raster without white space", pbm_read_header, "P4 8 2\n\xAA\xBB", 0, PBM_RAW, 8, 2, 0, 2},
        {"raw raster starting with #", pgm_read_header, "P5 2 1 255\n#A", 0, PGM_RAW, 2, 1, 255, 256},
        {"ppm maxval 15", ppm_read_header, "P6 1 1 15\nabc", 0, PPM_RAW, 1, 1, 15, 4096},
        {"pgm maxval 65535", pgm_read_header, "P5 1 1 65535\nabc", 0, PGM_RAW, 1, 1, 65535, 65536},
        {"ppm count beyond 32 bits", ppm_read_header, "P6 1 1 1625\nabc", 0, PPM_RAW, 1, 1, 1625,
         0xFFFFFFFF},
        {"ppm count just within 32 bits", ppm_read_header, "P6 1 1 1624\nabc", 0, PPM_RAW, 1, 1,
         1624, 1625u * 1625u * 1625u},
        {"number with trailing text", pbm_read_header, "P4 12abc 8\nxy", 0, PBM_RAW, 12, 8, 0, 2},

        {"ppm width 0", ppm_read_header, "P3 0 3 255\n1 2\n", PPM_NOT_PPM, 0, 0, 0, 0, 0},
        {"pgm width 0", pgm_read_header, "P2 0 3 255\n1 2\n", PGM_NOT_PGM, 0, 0, 0, 0, 0},
        {"pbm height not a number", pbm_read_header, "P1 2 x\n1 2\n", PBM_NOT_PBM, 0, 2, 0, 0, 0},
        {"negative width", pbm_read_header, "P1 -2 2\n1 2\n", PBM_NOT_PBM, 0, 0, 0, 0, 0},
        {"maxval 0", ppm_read_header, "P6 1 1 0\nabc", PPM_NOT_PPM, 0, 1, 1, 0, 0},
        {"maxval wraps to 0 in 16 bits", pgm_read_header, "P5 1 1 65536\nab", PGM_NOT_PGM, 0, 1, 1, 0, 0},
        {"pgm magic read as ppm", ppm_read_header, "P2 1 1 255\n0 0\n", PPM_NOT_PPM, 0, 0, 0, 0, 0},
        {"magic without P", pbm_read_header, "Q1 1 1\n0 0\n", PBM_NOT_PBM, 0, 0, 0, 0, 0},
        {"ends inside a comment", ppm_read_header, "P3 4 # no end", PPM_EARLY_EOF, PPM_NORM, 4, 0, 0, 0},
        {"plain header with no raster", pbm_read_header, "P1 2 2\n", PBM_ACCESS_ERROR, PBM_NORM, 2, 0, 0, 0},
        {"plain raster token at the very end", pbm_read_header, "P1 2 2\n0101", PBM_ACCESS_ERROR,
         PBM_NORM, 2, 2, 0, 0},
        {"empty file", pgm_read_header, "", PGM_ACCESS_ERROR, 0, 0, 0, 0, 0},
    };
    // clang-format on
    expect_headers<PNM_HEADER>(
        "A.PNM", cases,
        [](const PNM_CASE& c, std::FILE* stream, PNM_HEADER* header) {
            // The case's own reader is called, so the same file layout can be tried against the
            // wrong reader, as in "pgm magic read as ppm".
            return c.read(stream, header);
        },
        [](const PNM_CASE& c, const PNM_HEADER& header, std::FILE*) {
            // id, width, height and maxval are compared even for failed reads. For example, "pbm
            // height not a number" expects width 2 with height 0, and "ends inside a comment"
            // expects PPM_NORM and width 4.
            EXPECT_EQ(header.id, c.id);
            EXPECT_EQ(header.width, c.width);
            EXPECT_EQ(header.height, c.height);
            EXPECT_EQ(header.maxval, c.maxval);
            // pnm_colors is only meaningful for a fully read header, so failures skip it.
            if (c.status == 0) {
                EXPECT_EQ(pnm_colors(header), c.colors);
            }
        });
}

// name is the image name expected from the width definition. width and height are expected even on
// failure, to pin down how far parsing got.
struct XBM_CASE {
    const char* what;
    std::string bytes;
    STATUS status;
    std::int32_t width;
    std::int32_t height;
    const char* name;
};

// The name comes from the width line alone, so "a_width" with "b_height" yields "a", and "_width"
// yields an empty name. The width definition must come first and must match "#define" in exactly
// that case. A name with its own underscore is rejected, and a zero width is rejected. A
// non-numeric height keeps the width already read (4).
TEST(FormatsBXbm, DefinitionsAndImageName) {
    // Text must follow the height definition: a file that ends right after it gives
    // XBM_ACCESS_ERROR, as "nothing after the height" expects.
    const std::string body = "\nstatic char bits[] = {0};\n";
    // clang-format off
    const std::vector<XBM_CASE> cases = {
        {"icon", "#define icon_width 16\n#define icon_height 16" + body, 0, 16, 16, "icon"},
        {"names may differ", "#define a_width 3\n#define b_height 5" + body, 0, 3, 5, "a"},
        {"empty name", "#define _width 3\n#define _height 5" + body, 0, 3, 5, ""},
        {"underscore in the name", "#define my_icon_width 16\n#define my_icon_height 16" + body,
         XBM_NOT_XBM, 0, 0, ""},
        {"starts with #ifndef", "#ifndef icon_width 16\n#define icon_height 16" + body,
         XBM_NOT_XBM, 0, 0, ""},
        {"height first", "#define icon_height 16\n#define icon_width 16" + body, XBM_NOT_XBM, 0, 0, ""},
        {"width 0", "#define icon_width 0\n#define icon_height 16" + body, XBM_NOT_XBM, 0, 0, ""},
        {"height 0", "#define icon_width 4\n#define icon_height x" + body, XBM_NOT_XBM, 4, 0, ""},
        {"case counts", "#DEFINE icon_width 4\n#define icon_height 4" + body, XBM_NOT_XBM, 0, 0, ""},
        {"nothing after the height", "#define icon_width 4\n#define icon_height 4\n",
         XBM_ACCESS_ERROR, 4, 0, ""},
        {"text file", "hello world, this is not a bitmap\n", XBM_NOT_XBM, 0, 0, ""},
    };
    // clang-format on
    expect_headers<XBM_INFO>(
        "A.XBM", cases,
        [](const XBM_CASE&, std::FILE* stream, XBM_INFO* info) {
            // The case itself is not used here because there is only one XBM reader.
            return xbm_read_header(stream, info);
        },
        [](const XBM_CASE& c, const XBM_INFO& info, std::FILE*) {
            EXPECT_EQ(info.width, c.width);
            EXPECT_EQ(info.height, c.height);
            EXPECT_EQ(info.name, c.name);
        });
}

// A 4000-character name from the width line must come back whole in info.name. The height line
// uses a different name, x, and the file ends with just "{" after it, which is enough for a
// successful read.
TEST(FormatsBXbm, LongImageNameIsKeptWhole) {
    const std::string name(4000, 'n');
    TEMP_DIR dir;
    OPEN_FILE file(dir.write("A.XBM", "#define " + name + "_width 1\n#define x_height 1\n{"));
    XBM_INFO info;
    // ASSERT stops the test here, so the name is not compared after a failed read.
    ASSERT_EQ(xbm_read_header(file.stream, &info), 0u);
    EXPECT_EQ(info.name, name);
}

// position is what ftell returns after a successful read. Across the table it is 14 plus the
// header size, for example 14 + 40 = 54 and 14 + 124 = 138.
struct BMP_CASE {
    const char* what;
    std::string bytes;
    STATUS status;
    FORMAT_ID id;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t colors;  // checked when status is 0
    long position;         // after a successful read: the end of the headers
};

// colors_used overrides the bit depth for 8 and 32 bits (200, 9) but not for 24 bits or for OS/2
// 1.x. 32 bits with no count caps at 0xFFFFFFFF. planes times bits is kept to 8 bits, so 257 × 1
// leaves 1 and gives 2 colours, and a zero product from a file padded with zeros gives 1. Windows
// 3 makes a top-down height of 0xFFFFFE20 positive (480), but 0x80000000 stays as it is, while
// OS/2 2.0 keeps only the low 16 bits of width and height. A 20-byte BM file is rejected, yet 26
// bytes read as zeros.
TEST(FormatsBBmp, HeaderFieldsColoursAndFailures) {
    // clang-format off
    const std::vector<BMP_CASE> cases = {
        {"windows 3, 8 bits", bmp({}), 0, WIN3BMP, 640, 480, 256, 54},
        {"colours used wins", bmp({.colors_used = 200}), 0, WIN3BMP, 640, 480, 200, 54},
        {"24 bits ignore colours used", bmp({.bits = 24, .colors_used = 5}), 0, WIN3BMP, 640, 480,
         1u << 24, 54},
        {"32 bits are true colour", bmp({.bits = 32}), 0, WIN3BMP, 640, 480, 0xFFFFFFFF, 54},
        {"32 bits naming colours used", bmp({.bits = 32, .colors_used = 9}), 0, WIN3BMP, 640, 480,
         9, 54},
        {"whole 32-bit width, top-down height", bmp({.width = 0x12345, .height = 0xFFFFFE20}), 0,
         WIN3BMP, 0x12345, 480, 256, 54},
        {"most negative height", bmp({.height = 0x80000000}), 0, WIN3BMP, 640, 0x80000000, 256, 54},
        {"os/2 2.0 keeps low halves", bmp({.header_size = 64, .width = 0x12345,
         .height = 0xFFFFFE20}), 0, OS2BMP20, 0x2345, 0xFE20, 256, 78},
        {"52-byte header", bmp({.header_size = 52, .masks = {{0xF800, 0x7E0, 0x1F, 0}}}), 0,
         WINBMPV2, 640, 480, 256, 66},
        {"56-byte header", bmp({.header_size = 56, .masks = {{0xFF, 0xFF00, 0xFF0000, 0}}}), 0,
         WINBMPV3, 640, 480, 256, 70},
        {"108-byte header", bmp({.header_size = 108, .masks = {{0, 0, 0, 0}}}), 0, WINBMPV4, 640,
         480, 256, 122},
        {"124-byte header, 32 bits", bmp({.header_size = 124, .bits = 32, .masks = {{0, 0, 0, 0}}}),
         0, WINBMPV5, 640, 480, 0xFFFFFFFF, 138},
        {"124-byte header, 16 bits", bmp({.header_size = 124, .bits = 16, .masks = {{0, 0, 0, 0}}}),
         0, WINBMPV5, 640, 480, 65536, 138},
        {"124-byte header of a short file", bmp({.header_size = 124, .masks = {{0, 0, 0, 0}},
         .length = 26}), 0, WINBMPV5, 640, 480, 1, 138},
        {"hostile sizes", bmp({.header_size = 124, .width = 0xFFFFFFFF, .height = 0x7FFFFFFF,
         .planes = 0xFFFF, .bits = 0xFFFF, .compression = 0xFFFFFFFF, .image_size = 0xFFFFFFFF,
         .colors_used = 0xFFFFFFFF, .masks = {{0, 0, 0, 0}}}), 0, WINBMPV5, 0xFFFFFFFF,
         0x7FFFFFFF, 0xFFFFFFFF, 138},
        {"os/2 1.x, 1 plane of 8 bits", bmp({.header_size = 12, .width = 33, .height = 44}), 0,
         OS2BMP11, 33, 44, 256, 26},
        {"os/2 1.x ignores colours used", bmp({.header_size = 12, .bits = 4}), 0, OS2BMP11, 640,
         480, 16, 26},
        {"os/2 2.0 64 bytes", bmp({.header_size = 64, .colors_used = 7}), 0, OS2BMP20, 640, 480, 7, 78},
        {"os/2 2.0 41 bytes", bmp({.header_size = 41, .colors_used = 7}), 0, OS2BMP20, 640, 480, 7, 55},
        {"plane product keeps 8 bits", bmp({.planes = 257, .bits = 1}), 0, WIN3BMP, 640, 480, 2, 54},
        {"windows 2", win2_bmp(0, 32, 16, 1, 4), 0, WIN2BMP, 32, 16, 16, 16},
        {"windows 2 from 16 bytes", win2_bmp(1, 32, 16, 1, 1, 16), 0, WIN2BMP, 32, 16, 2, 16},
        {"BM file of 20 bytes", bmp({.length = 20}), BMP_NOT_BMP, 0, 0, 0, 0, 0},
        {"BM file of 26 bytes reads zeros", bmp({.length = 26}), 0, WIN3BMP, 640, 480, 1, 54},
        {"fewer than 16 bytes", "BM\x28", BMP_EARLY_EOF, 0, 0, 0, 0, 0},
        {"100-byte header", bmp({.header_size = 100}), BMP_NOT_BMP, 0, 0, 0, 0, 0},
        {"not BM", "BA" + std::string(40, '\0'), BMP_NOT_BMP, 0, 0, 0, 0, 0},
    };
    // clang-format on
    expect_headers<BMP_INFO>(
        "A.BMP", cases,
        [](const BMP_CASE&, std::FILE* stream, BMP_INFO* info) {
            // The case is not used here because there is only one BMP reader.
            return bmp_read_header(stream, info);
        },
        [](const BMP_CASE& c, const BMP_INFO& info, std::FILE* stream) {
            EXPECT_EQ(info.id, c.id);
            EXPECT_EQ(info.width, c.width);
            EXPECT_EQ(info.height, c.height);
            // Colours, stream position and extra are only defined after a successful read. For
            // failed reads only id, width and height are compared.
            if (c.status != 0) return;
            EXPECT_EQ(bmp_colors(info), c.colors);
            EXPECT_EQ(std::ftell(stream), c.position);
            // Every successful read is expected to fill extra, including Windows 2 and OS/2 1.x
            // headers.
            EXPECT_NE(info.extra, nullptr);
        });
}

// A 46-byte header gets extra fields up to its end, and any field starting at or past that end
// reads as 0 even when the recipe set it.
TEST(FormatsBBmp, Os2FieldsBeyondTheHeaderAreZero) {
    // A 46-byte header ends at offset 60: units (54) and recording (58) lie
    // inside it, rendering (60) and the colour encoding (70) do not.
    TEMP_DIR dir;
    OPEN_FILE file(dir.write(
        "A.BMP", bmp({.header_size = 46, .units = 3, .rendering = 1, .color_encoding = 1})));
    BMP_INFO info;
    // ASSERT keeps the test from reading through a null extra after a failed read.
    ASSERT_EQ(bmp_read_header(file.stream, &info), 0u);
    ASSERT_NE(info.extra, nullptr);
    EXPECT_EQ(info.extra->units, 3u);
    EXPECT_EQ(info.extra->rendering, 0u);
    EXPECT_EQ(info.extra->color_encoding, 0u);
}

// width and height are 16 bits, so a reversed window wraps instead of going negative.
struct PCX_CASE {
    const char* what;
    std::string bytes;
    STATUS status;
    FORMAT_ID id;
    std::uint16_t width;
    std::uint16_t height;
    std::uint32_t colors;  // checked when status is 0
};

// Width is xmax - xmin + 1 in 16 bits: 19 - 10 + 1 = 10, while 5 - 10 + 1 = -4 wraps to 65532.
// Colours are 2 to the power bits × planes, with the product kept to 8 bits. 3 planes of 8 give
// 2^24, 4 planes of 8 give 2^32, which comes back as 0, and 16 × 16 = 256 leaves 0 and gives 1.
// Versions 0, 2, 3 and 5 are accepted, and 70 bytes are enough while 69 give PCX_EARLY_EOF.
TEST(FormatsBPcx, HeaderFieldsColoursAndFailures) {
    // clang-format off
    const std::vector<PCX_CASE> cases = {
        {"version 5, 8 bits", pcx({}), 0, PCX_30, 640, 480, 256},
        {"version 0", pcx({.version = 0}), 0, PCX_25, 640, 480, 256},
        {"version 2", pcx({.version = 2}), 0, PCX_28P, 640, 480, 256},
        {"version 3", pcx({.version = 3}), 0, PCX_28, 640, 480, 256},
        {"offset window", pcx({.xmin = 10, .ymin = 20, .xmax = 19, .ymax = 21}), 0, PCX_30, 10, 2, 256},
        {"xmin above xmax wraps", pcx({.xmin = 10, .xmax = 5}), 0, PCX_30, 65532, 480, 256},
        {"24 bits", pcx({.planes = 3}), 0, PCX_30, 640, 480, 1u << 24},
        {"4 planes of 8 bits", pcx({.planes = 4}), 0, PCX_30, 640, 480, 0},
        {"product keeps 8 bits", pcx({.bits = 16, .planes = 16}), 0, PCX_30, 640, 480, 1},
        {"exactly 70 bytes", pcx({.length = 70}), 0, PCX_30, 640, 480, 256},
        {"69 bytes", pcx({.length = 69}), PCX_EARLY_EOF, 0, 0, 0, 0},
        {"version 4", pcx({.version = 4}), PCX_NOT_PCX, 0, 0, 0, 0},
        {"bad manufacturer", "\x0B" + pcx({}).substr(1), PCX_NOT_PCX, 0, 0, 0, 0},
    };
    // clang-format on
    expect_headers<PCX_HEADER>(
        "A.PCX", cases,
        [](const PCX_CASE&, std::FILE* stream, PCX_HEADER* header) {
            // The case is not used here because there is only one PCX reader.
            return pcx_read_header(stream, header);
        },
        [](const PCX_CASE& c, const PCX_HEADER& header, std::FILE* stream) {
            EXPECT_EQ(header.id, c.id);
            EXPECT_EQ(header.width, c.width);
            EXPECT_EQ(header.height, c.height);
            // Colours and stream position are only checked after a successful read.
            if (c.status != 0) return;
            EXPECT_EQ(pcx_colors(header), c.colors);
            // Even a 70-byte file must leave the stream at offset 128 after a successful read.
            EXPECT_EQ(std::ftell(stream), 128);
        });
}

// Each module's message function returns text only for its own status codes. It returns nullptr
// for another module's code, for an unlisted code, and for one of its own codes with an extra high
// bit set (XBM_NOT_XBM | 0x04000000).
TEST(FormatsBMessages, EachModuleKnowsOnlyItsOwnCodes) {
    struct MESSAGE_CASE {
        const char* (*message)(STATUS);
        STATUS code;
        const char* text;
    };
    const MESSAGE_CASE cases[] = {
        {pbm_message, PBM_NOT_PBM, "File is not a PBM format file."},
        {pgm_message, PGM_NOT_PGM, "File is not a PGM format file."},
        {ppm_message, PPM_NOT_PPM, "File is not a PPM format file."},
        {ppm_message, PPM_ACCESS_ERROR, "Error accessing file."},
        {pgm_message, PGM_EARLY_EOF, "Unexpected End of File"},
        {xbm_message, XBM_NOT_XBM, "File is not a XBM format file."},
        {xbm_message, XBM_EARLY_EOF, "Unexpected End of File"},
        {bmp_message, BMP_NOT_BMP, "File is not a BMP format file."},
        {bmp_message, BMP_ACCESS_ERROR, "Error accessing file."},
        {pcx_message, PCX_NOT_PCX, "File is not a PCX format file."},
        {pcx_message, PCX_EARLY_EOF, "Unexpected End of File"},
        {pbm_message, PGM_NOT_PGM, nullptr},
        {ppm_message, PBM_EARLY_EOF, nullptr},
        {bmp_message, PCX_NOT_PCX, nullptr},
        {pcx_message, 0x000F0007, nullptr},
        {xbm_message, XBM_NOT_XBM | 0x04000000, nullptr},
    };
    for (const MESSAGE_CASE& c : cases) {
        const char* text = c.message(c.code);
        // Cases that expect nullptr compare the pointer directly, so any non-null text for a
        // foreign code fails the test.
        if (c.text == nullptr) {
            // Codes are printed in hex on failure, which shows module bits and extra high bits
            // more plainly than decimal.
            EXPECT_EQ(text, nullptr) << std::hex << c.code;
        } else {
            // EXPECT_STREQ compares the text itself, not the pointer, so equal strings stored in
            // different places still match.
            EXPECT_STREQ(text, c.text) << std::hex << c.code;
        }
    }
}

}  // namespace
