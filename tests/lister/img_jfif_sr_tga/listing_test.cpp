// Listing lines of IMG, JFIF, Sun raster and Targa files, checked column by
// column by running the built zarls on fixture files. Standard output is not a
// terminal here, so the width is 80 and directories are stripped: a line is the
// 41 fixed columns, the tail, 80 - 53 - (tail width) blanks and the name in 12.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_program.h"
#include "zarls_run.h"

namespace {

using namespace fixtures;

constexpr const char* CONFIG =
    "IMG IMG\n"
    "JFIF JPG\n"
    "SUNRAS RAS\n"
    "TARGA TGA\n";

std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// The name column of a stripped line.
std::string name12(const std::string& name) {
    return name + blanks(12 - static_cast<int>(name.size())) + "\n";
}

struct LINE_CASE {
    const char* name;
    std::string bytes;
    std::string line;
};

class FormatsAListing : public ::testing::Test {
  protected:
    FormatsAListing() { dir.write("ZARLS.CFG", CONFIG); }

    RUN_RESULT zarls(const std::vector<std::string>& args) { return run_zarls(dir, args); }

    void expect_lines(const std::vector<LINE_CASE>& cases) {
        for (const LINE_CASE& c : cases) {
            SCOPED_TRACE(c.name);
            dir.write(c.name, c.bytes);
            const RUN_RESULT result = zarls({c.name});
            EXPECT_EQ(result.out, c.line);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, 0);
        }
    }

    TEMP_DIR dir;
};

// The expected lines are written column by column, one literal per field.
// clang-format off
TEST_F(FormatsAListing, ImgLines) {
    expect_lines({
        // Basic 16-byte header: 100 x 10 at 1 plane is 125 raw bytes; 50 data bytes
        // give (66 - 16) x 100 / 125 = 40.
        {"A.IMG", img({.width = 100, .height = 10, .data = 50}),
         "IMG_1    " "-" "        66" "  100 x   10 @ " "2     " "C~40 " " AS 85/85 " " P2" +
             blanks(8) + name12("A.IMG")},
        // Header of 9 words: 'L', 16 colours, data from byte 18; (68 - 18) x 100 / 500.
        {"B.IMG",
         img({.header_length = 9, .planes = 4, .pattern_length = 1, .pixel_width = 372,
              .pixel_height = 5, .width = 100, .height = 10, .data = 50}),
         "IMG_1    " "L" "        68" "  100 x   10 @ " "16    " "C~10 " " AS372/5  " " P1" +
             blanks(8) + name12("B.IMG")},
        // 16 planes print 0 colours; an empty image has no compression figure.
        {"C.IMG", img({.planes = 16, .width = 0, .height = 0}),
         "IMG_1    " "-" "        16" "    0 x    0 @ " "0     " "C~-- " " AS 85/85 " " P2" +
             blanks(8) + name12("C.IMG")},
        // A header length below the basic header makes the figure count header bytes
        // back in: (20 - 4) x 100 / 1.
        {"D.IMG", img({.header_length = 2, .width = 8, .height = 1, .data = 4}),
         "IMG_1    " "-" "        20" "    8 x    1 @ " "2     " "C~1600" " AS 85/85 " " P2" +
             blanks(8) + name12("D.IMG")},
    });
}

TEST_F(FormatsAListing, JfifLines) {
    // 16 x 8, 3 components of 8 bits: 384 raw bytes. The file holds SOI (2), APP0
    // with a 1 x 1 thumbnail (21), the frame (19), the scan (15) and EOI (2): 59.
    const std::string colour = SOI +
                               app0({.units = 1, .x_density = 72, .y_density = 72,
                                     .thumb_width = 1, .thumb_height = 1}) +
                               frame(0xC0, 8, 8, 16, 3) + SCAN_DATA + EOI;
    // 64 x 48 grey: 3072 raw bytes; SOI, APP0 (18), frame (13), EOI: 35 bytes.
    const std::string grey = SOI + app0({}) + frame(0xC0, 8, 48, 64, 1) + EOI;
    expect_lines({
        {"A.JPG", colour,
         "JFIF101  " "T" "        59" "   16 x    8" ", 3 @ 8  " "C~15 " "  72 x 72 dpi " +
             blanks(7) + name12("A.JPG")},
        {"B.JPG", grey,
         "JFIF101  " "-" "        35" "   64 x   48" ", 1 @ 8  " "C~1  " " AS  1/  1" +
             blanks(11) + name12("B.JPG")},
        {"C.JPG", SOI + app0({.units = 2, .x_density = 28, .y_density = 300}) + frame(0xC0, 12, 48, 64, 1) + EOI,
         "JFIF101  " "-" "        35" "   64 x   48" ", 1 @12  " "C~0  " "  28 x300 dpcm" +
             blanks(7) + name12("C.JPG")},
        // A thumbnail needs both sizes; unknown units print question marks.
        {"D.JPG", SOI + app0({.units = 7, .thumb_width = 1}) + frame(0xC0, 8, 48, 64, 1) + EOI,
         "JFIF101  " "-" "        35" "   64 x   48" ", 1 @ 8  " "C~1  " "   1 x  1 ????" +
             blanks(7) + name12("D.JPG")},
        {"E.JPG", SOI + app0({}) + frame(0xC0, 8, 0, 64, 1) + EOI,
         "JFIF101  " "-" "        35" "   64 x    0" ", 1 @ 8  " "C~-- " " AS  1/  1" +
             blanks(11) + name12("E.JPG")},
        // After the thumbnail flag: the coding process (blank baseline, E extended,
        // P progressive, L lossless), A arithmetic, H hierarchical.
        {"F.JPG", SOI + app0({.minor = 2}) + frame(0xC2, 8, 48, 64, 1) + EOI,
         "JFIF1X   " "-P  " "     35" "   64 x   48" ", 1 @ 8  " "C~1  " " AS  1/  1" +
             blanks(11) + name12("F.JPG")},
        {"G.JPG", SOI + app0({}) + frame(0xC9, 12, 48, 64, 1) + EOI,
         "JFIF101  " "-EA " "     35" "   64 x   48" ", 1 @12  " "C~0  " " AS  1/  1" +
             blanks(11) + name12("G.JPG")},
        {"H.JPG", SOI + app0({}) + frame(0xCF, 16, 48, 64, 1) + EOI,
         "JFIF101  " "-LAH" "     35" "   64 x   48" ", 1 @16  " "C~0  " " AS  1/  1" +
             blanks(11) + name12("H.JPG")},
        // Other kinds name no density: the compression figure ends the tail.
        {"I.JPG", SOI + segment(0xE1, std::string("Exif\0\0II", 8)) + frame(0xC1, 8, 48, 64, 3) + EOI,
         "EXIF     " "-E  " "     35" "   64 x   48" ", 3 @ 8  " "C~0  " +
             blanks(21) + name12("I.JPG")},
        {"J.JPG", SOI + segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x02", 12)) +
                      frame(0xC0, 8, 48, 64, 4) + EOI,
         "ADOBE    " "-   " "     42" "   64 x   48" ", 4 @ 8  " "C~0  " +
             blanks(21) + name12("J.JPG")},
        {"K.JPG", SOI + frame(0xC3, 8, 48, 64, 3) + EOI,
         "JPEG_PLN " "-L  " "     23" "   64 x   48" ", 3 @ 8  " "C~0  " +
             blanks(21) + name12("K.JPG")},
    });
}

TEST_F(FormatsAListing, JfifFailuresAreReportedForTheFile) {
    struct CASE {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        std::string err;
    };
    const CASE cases[] = {
        // Recognised from its APP0, but the scan comes before any frame.
        {"SCAN.JPG", SOI + app0({}) + SCAN_DATA + frame(0xC0, 8, 8, 8, 3) + EOI, {},
         "\nERROR: No JPEG frame header before the image data. File SCAN.JPG\n"},
        // Recognised from its APP1, but the file ends before the frame.
        {"CUT.JPG", SOI + segment(0xE1, std::string("Exif\0\0MM", 8)), {},
         "\nWARNING: End of file. File CUT.JPG\n"},
        // No application segment that names a JPEG kind, and no frame: not a JPEG.
        {"EXIF.JPG", SOI + segment(0xE1, "Exif") + EOI, {"-v"},
         "ERROR: file EXIF.JPG is of unknown format\n"},
        {"AVI.JPG", SOI + segment(0xE0, std::string("AVI1\0\x01\x02zzzzzzz", 14)) + EOI, {"-v"},
         "ERROR: file AVI.JPG is of unknown format\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        std::vector<std::string> args = c.options;
        args.push_back(c.name);
        const RUN_RESULT result = zarls(args);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, 0);
    }
}

TEST_F(FormatsAListing, SunRasterLines) {
    expect_lines({
        {"A.RAS", sr({.map_type = 2, .map_length = 768, .body = 768}),
         "SUNRAS   " "S" "R   " "   800 " " 640 x  480" " @ 256   " "ML=768    " + blanks(16) +
             name12("A.RAS")},
        {"B.RAS", sr({.depth = 16, .type = 0}),
         "SUNRAS   " "O" "-   " "    32 " " 640 x  480" " @ 65536 " + blanks(26) + name12("B.RAS")},
        {"C.RAS", sr({.depth = 24, .type = 3, .map_type = 1}),
         "SUNRAS   " "R" "V   " "    32 " " 640 x  480" ", 24 bit " "ML=0      " + blanks(16) +
             name12("C.RAS")},
        {"D.RAS", sr({.depth = 32, .type = 0xFFFF}),
         "SUNRAS   " "E" "-   " "    32 " " 640 x  480" ", 32 bit " + blanks(26) + name12("D.RAS")},
        // Byte-encoded: the figure uses the header's data length, not the file's:
        // 3072 x 100 / (640 x 480 x 8 / 8).
        {"E.RAS", sr({.data_length = 3072, .type = 2, .map_type = 9}),
         "SUNRAS   " "C" "?   " "    32 " " 640 x  480" " @ 256   " "C~1    " "ML=0      " +
             blanks(9) + name12("E.RAS")},
        {"F.RAS", sr({.depth = 0, .data_length = 3072, .type = 2}),
         "SUNRAS   " "C" "-   " "    32 " " 640 x  480" " @ 1     " "C~--   " + blanks(19) +
             name12("F.RAS")},
        {"G.RAS", sr({.width = 12000, .height = 3, .depth = 1, .type = 7}),
         "SUNRAS   " "?" "-   " "    32 " "12000 x    3" " @ 2     " + blanks(26) + name12("G.RAS")},
        // The depth's low half read as a signed 16-bit value: a negative depth has
        // no colours.
        {"H.RAS", sr({.depth = 0x8000, .type = 1}),
         "SUNRAS   " "S" "-   " "    32 " " 640 x  480" " @ 0     " + blanks(26) + name12("H.RAS")},
    });
}

TEST_F(FormatsAListing, TargaLines) {
    expect_lines({
        {"A.TGA", tga({.type = 0, .depth = 0}),
         "TARGA    " "N--- " "    18 " " 640 x  480" " @ ---   " "T0  " "A0 " + blanks(19) +
             name12("A.TGA")},
        // Colour-mapped with a 26-byte ID field.
        {"B.TGA",
         tga({.id_length = 26, .map_type = 1, .type = 1, .map_length = 256, .map_entry_size = 24,
              .width = 100, .height = 50, .depth = 8, .body = 26 + 768 + 5000}),
         "TARGA    " "-UM- " "  5812 " " 100 x   50" " @ 256   " "T1  " "A0 " "I " + blanks(17) +
             name12("B.TGA")},
        // True colour with a map it does not need.
        {"C.TGA", tga({.map_type = 1, .type = 2, .depth = 24}),
         "TARGA    " "-UC- " "    18 " " 640 x  480" ", 24 bit " "T2  " "A0 " "M " + blanks(17) +
             name12("C.TGA")},
        {"D.TGA", tga({.type = 3, .depth = 16}),
         "TARGA    " "-UB- " "    18 " " 640 x  480" " @ 65536 " "T3  " "A0 " + blanks(19) +
             name12("D.TGA")},
        // Run-length, 256 map entries of 24 bits: (31506 - 18 - 768) x 100 / 307200.
        {"E.TGA",
         tga({.map_type = 1, .type = 9, .map_length = 256, .map_entry_size = 24, .depth = 8,
              .body = 768 + 30720}),
         "TARGA    " "-RM- " " 31506 " " 640 x  480" " @ 256   " " C~10   " "T9  " "A0 " +
             blanks(11) + name12("E.TGA")},
        // 32 bits with attribute bits 8 and two-way interleave: (218 - 18) x 100 / 400.
        {"F.TGA", tga({.type = 10, .width = 10, .height = 10, .depth = 32, .descriptor = 0x48, .body = 200}),
         "TARGA    " "-RC2 " "   218 " "  10 x   10" ", 32 bit " " C~50   " "T10 " "A8 " +
             blanks(11) + name12("F.TGA")},
        {"G.TGA",
         tga({.id_length = 3, .map_type = 1, .type = 32, .map_length = 16, .map_entry_size = 16,
              .width = 4, .height = 4, .depth = 4, .descriptor = 0xC0, .body = 3 + 32 + 8}),
         "TARGA    " "-CMR " "    61 " "   4 x    4" " @ 16    " " C~100  " "T32 " "A0 " "I " +
             blanks(9) + name12("G.TGA")},
        {"H.TGA", tga({.type = 11, .width = 0, .depth = 8, .descriptor = 0x80}),
         "TARGA    " "-CB4 " "    18 " "   0 x  480" " @ 256   " " C~--   " "T11 " "A0 " +
             blanks(11) + name12("H.TGA")},
    });
}

TEST_F(FormatsAListing, ShortHeadersAreReported) {
    struct CASE {
        const char* name;
        std::string bytes;
        std::string err;
    };
    const CASE cases[] = {
        {"S.IMG", img({}).substr(0, 6), "\nERROR: Unexpected End of File File S.IMG\n"},
        {"S.RAS", sr({}).substr(0, 20), "\nERROR: Unexpected End of File File S.RAS\n"},
        {"S.TGA", tga({}).substr(0, 10), "\nERROR: Unexpected End of File File S.TGA\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        const RUN_RESULT result = zarls({c.name});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, 0);
    }
}

TEST_F(FormatsAListing, TypeFilterAndSearchKnowTheseFormats) {
    dir.write("A.IMG", img({.width = 100, .height = 10, .data = 50}));               // C 2, H 10
    dir.write("B.JPG", SOI + app0({}) + frame(0xC0, 8, 48, 64, 1) + EOI);             // C 256
    dir.write("C.RAS", sr({.map_type = 2, .map_length = 768, .body = 768}));          // C 256
    dir.write("D.TGA", tga({.type = 2, .depth = 24}));                                // C 2^24
    const std::vector<std::string> files = {"A.IMG", "B.JPG", "C.RAS", "D.TGA"};
    struct CASE {
        std::string option;
        std::string names;  // in front-end mode
    };
    const CASE cases[] = {
        {"-tIMG", "A.IMG\n"},
        {"-timg_1", "A.IMG\n"},
        {"-tJFIF", "B.JPG\n"},
        {"-tJFIF101", "B.JPG\n"},
        {"-tSUNRAS", "C.RAS\n"},
        {"-tTARGA", "D.TGA\n"},
        {"-sSUNRAS,TARGA", "C.RAS\nD.TGA\n"},
        {"-sJFIF101+W=64+H=48", "B.JPG\n"},
        {"-sC=256", "B.JPG\nC.RAS\n"},
        {"-sC}65536", "D.TGA\n"},
        {"-sIMG_1+H=10+W=100+C=2", "A.IMG\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.option);
        std::vector<std::string> args = {"-f", c.option};
        args.insert(args.end(), files.begin(), files.end());
        const RUN_RESULT result = zarls(args);
        EXPECT_EQ(result.out, c.names);
        EXPECT_EQ(result.err, "");
    }
    // The filter also picks the full listing line.
    const RUN_RESULT listed = zarls({"-tTARGA", "A.IMG", "B.JPG", "C.RAS", "D.TGA"});
    EXPECT_EQ(listed.out, "TARGA    " "-UC- " "    18 " " 640 x  480" ", 24 bit " "T2  " "A0 " +
                              blanks(19) + name12("D.TGA"));
}

// clang-format on

TEST_F(FormatsAListing, JpegIsASecondNameOfTheFamily) {
    // ZARLS.CFG may name the family JPEG; -t and -s take that name too.
    dir.write("ZARLS.CFG", "JPEG dat Jpeg\n");
    dir.write("A.DAT", SOI + app0({}) + frame(0xC2, 8, 48, 64, 1) + EOI);
    dir.write("B.jpeg", SOI + frame(0xC0, 8, 48, 64, 1) + EOI);
    EXPECT_EQ(zarls({"-f", "-tJPEG", "A.DAT", "B.jpeg"}).out, "A.DAT\nB.jpeg\n");
    EXPECT_EQ(zarls({"-f", "-sJPEG+W=64", "A.DAT", "B.jpeg"}).out, "A.DAT\nB.jpeg\n");
    EXPECT_EQ(zarls({"-f", "-sJPEG_PLN", "A.DAT", "B.jpeg"}).out, "B.jpeg\n");
}

TEST_F(FormatsAListing, JpegIsAskedBeforeSunRaster) {
    // A Sun raster whose bytes after the header also hold a JPEG start with a
    // JFIF APP0: JPEG is asked first and takes it; one with only an empty APP0
    // goes on to Sun raster.
    dir.write("ZARLS.CFG", "JFIF RAS\nSUNRAS RAS\n");
    dir.write("NEW.RAS", sr({}) + SOI + app0({.minor = 2}));
    dir.write("OLD.RAS", sr({}) + SOI + segment(0xE0, "JFIF"));
    const RUN_RESULT result = zarls({"NEW.RAS", "OLD.RAS"});
    EXPECT_EQ(result.err, "\nWARNING: End of file. File NEW.RAS\n");
    EXPECT_EQ(result.out,
              "SUNRAS   S-       42  640 x  480 @ 256   " + blanks(26) + name12("OLD.RAS"));
}

TEST_F(FormatsAListing, ExtremeHeaderFieldsNeverCrashTheLine) {
    // Header bytes drawn from the values that break arithmetic (0, 1, 0x7F, 0x80,
    // 0xFF) behind each format's own signature: every file gets a line, and the
    // figures never divide by zero or overflow into a trap.
    std::uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const char extremes[] = {0x00, 0x01, 0x7F, static_cast<char>(0x80), static_cast<char>(0xFF)};
    auto noise = [&](std::size_t size) {
        std::string out;
        for (std::size_t i = 0; i < size; ++i) out += extremes[next() % 5];
        return out;
    };
    const unsigned targa_types[] = {0, 1, 2, 3, 9, 10, 11, 32, 33};
    std::vector<std::string> names;
    auto add = [&](const std::string& name, const std::string& bytes) {
        dir.write(name, bytes);
        names.push_back(name);
    };
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        std::string targa = noise(18 + next() % 64);
        targa[2] = static_cast<char>(targa_types[next() % 9]);
        add("T" + n + ".TGA", targa);
        add("R" + n + ".RAS", "\x59\xA6\x6A\x95" + noise(28 + next() % 64));
        add("I" + n + ".IMG", std::string("\0\1", 2) + noise(14 + next() % 64));
        std::string jpeg = SOI + app0({}) + frame(0xC0, 8, 8, 8, 1) + EOI;
        // Units, densities and thumbnail sizes of APP0; precision and sizes of the frame.
        for (std::size_t at : {13u, 14u, 15u, 16u, 17u, 18u, 19u, 24u, 25u, 26u, 27u, 28u}) {
            jpeg[at] = extremes[next() % 5];
        }
        add("J" + n + ".JPG", jpeg);
    }
    const RUN_RESULT result = zarls(names);
    EXPECT_EQ(result.status, 0) << result.err;
    int lines = 0;
    for (char c : result.out) lines += c == '\n';
    EXPECT_EQ(lines, 4 * 40) << result.out;
}

TEST_F(FormatsAListing, SamplesFromOtherEncodersAgreeOnSize) {
    // name, width, height, colours as the encoders' own tools report them.
    struct SAMPLE {
        const char* file;
        const char* search;
    };
    const SAMPLE samples[] = {
        {"photo.jpg", "-sJFIF101+W=48+H=32+C=16777216"},  {"image.ras", "-sSUNRAS+W=48+H=32+C=256"},
        {"image24.ras", "-sSUNRAS+W=48+H=32+C=16777216"}, {"grey.tga", "-sTARGA+W=48+H=32+C=256"},
        {"image.tga", "-sTARGA+W=48+H=32+C=16777216"},
    };
    dir.write("ZARLS.CFG", "JFIF jpg\nSUNRAS ras\nTARGA tga\n");
    for (const SAMPLE& s : samples) {
        SCOPED_TRACE(s.file);
        const std::string path = std::string(ZARVEL_SAMPLES_DIR) + "/" + s.file;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
        } else {
            ADD_FAILURE() << "sample missing: " << path;
            continue;
        }
        const RUN_RESULT selected = zarls({"-f", s.search, path});
        EXPECT_EQ(selected.out, path + "\n");
        EXPECT_EQ(selected.err, "");
        const RUN_RESULT listed = zarls({path});
        EXPECT_NE(listed.out.find("48 x   32"), std::string::npos) << listed.out;
        EXPECT_EQ(listed.err, "");
    }
}

}  // namespace
