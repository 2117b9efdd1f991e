// Compression figures of large files and large images: the packed size x 100 and
// the raw size both pass 32 bits here, and the figure must still be the true
// quotient. Large files are sparse (a header, then a hole up to the length), so
// they cost no disk space; they stay below 2 GiB, which zarls refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_program.h"
#include "zarls_run.h"

namespace {

using namespace fixtures;

std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string name12(const std::string& name) {
    return name + blanks(12 - static_cast<int>(name.size())) + "\n";
}

class LargeFiguresA : public ::testing::Test {
  protected:
    LargeFiguresA() { dir.write("ZARLS.CFG", "IMG IMG\nJFIF JPG\nSUNRAS RAS\nTARGA TGA\n"); }

    void expect_lines(const std::vector<LARGE_CASE>& cases) { expect_large_file_lines(dir, cases); }

    TEMP_DIR dir;
};

// Wider numbers widen the line; the name column keeps its nominal tail width.
// clang-format off
TEST_F(LargeFiguresA, ImgFigures) {
    expect_lines({
        // (31457280 - 16) x 100 / 38400: the packed size x 100 passes 2^31.
        {"A.IMG", img({}), 31457280,
         "IMG_1    " "-" "    31457280" "  640 x  480 @ " "2     " "C~81919" " AS 85/85 " " P2" +
             blanks(8) + name12("A.IMG")},
        // 20000 x 20000 at 8 planes is 400 MB raw: (1500000000 - 16) x 100 / 400000000.
        {"B.IMG", img({.planes = 8, .width = 20000, .height = 20000}), 1500000000,
         "IMG_1    " "-" "    1500000000" " 20000 x 20000 @ " "256   " "C~374" " AS 85/85 " " P2" +
             blanks(8) + name12("B.IMG")},
    });
}

TEST_F(LargeFiguresA, JfifFigures) {
    const std::string start = SOI + app0({});
    expect_lines({
        // A 30 MB colour JPEG: 31457280 x 100 / (640 x 480 x 3).
        {"A.JPG", start + frame(0xC0, 8, 480, 640, 3), 31457280,
         "JFIF101  " "-" "    31457280" "  640 x  480" ", 3 @ 8  " "C~3413" " AS  1/  1" +
             blanks(11) + name12("A.JPG")},
        // 65535 x 65535 x 3 bytes raw: 2000000000 x 100 / 12884508675.
        {"B.JPG", start + frame(0xC0, 8, 65535, 65535, 3), 2000000000,
         "JFIF101  " "-" "    2000000000" " 65535 x 65535" ", 3 @ 8  " "C~15 " " AS  1/  1" +
             blanks(11) + name12("B.JPG")},
    });
}

TEST_F(LargeFiguresA, SunRasterFigures) {
    expect_lines({
        // The header's data length is the packed size, however short the file:
        // 4294967295 x 100 / 307200.
        {"A.RAS", sr({.data_length = 0xFFFFFFFF, .type = 2}), 32,
         "SUNRAS   " "C" "-   " "    32 " " 640 x  480" " @ 256   " "C~1398101  " + blanks(19) +
             name12("A.RAS")},
        {"B.RAS", sr({.width = 8000, .height = 8000, .data_length = 50000000, .type = 2}), 50000032,
         "SUNRAS   " "C" "-   " "50000032 " "8000 x 8000" " @ 256   " "C~78   " + blanks(19) +
             name12("B.RAS")},
        // 65536 x 65536 pixels of 1 bit is 2^32 bits, which once wrapped to no raw size.
        {"C.RAS", sr({.width = 65536, .height = 65536, .depth = 1, .data_length = 1u << 29, .type = 2}), 32,
         "SUNRAS   " "C" "-   " "    32 " "65536 x 65536" " @ 2     " "C~100  " + blanks(19) +
             name12("C.RAS")},
    });
}

TEST_F(LargeFiguresA, TargaFigures) {
    expect_lines({
        // (2000000000 - 18) x 100 / 921600.
        {"A.TGA", tga({.type = 10}), 2000000000,
         "TARGA    " "-RC- " "2000000000 " " 640 x  480" ", 24 bit " " C~217013  " "T10 " "A0 " +
             blanks(11) + name12("A.TGA")},
        // 65535 x 65535 x 2 bytes raw: (2000000000 - 18) x 100 / 8589672450.
        {"B.TGA", tga({.type = 11, .width = 65535, .height = 65535, .depth = 16}), 2000000000,
         "TARGA    " "-CB- " "2000000000 " "65535 x 65535" " @ 65536 " " C~23   " "T11 " "A0 " +
             blanks(11) + name12("B.TGA")},
        // The file ends before its 768-byte colour map: no image data, not 4 GB of it.
        {"C.TGA",
         tga({.map_type = 1, .type = 9, .map_length = 256, .map_entry_size = 24, .depth = 8}), 18,
         "TARGA    " "-RM- " "    18 " " 640 x  480" " @ 256   " " C~0    " "T9  " "A0 " +
             blanks(11) + name12("C.TGA")},
    });
}
// clang-format on

}  // namespace
