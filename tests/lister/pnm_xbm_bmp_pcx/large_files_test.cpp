// Compression figures of large BMP and PCX files and images: the packed size x
// 100 and the raw size both pass 32 bits here, and the figure must still be the
// true quotient. Large files are sparse (a header, then a hole up to the length)
// and stay below 2 GiB, which zarls refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"
#include "run_program.h"
#include "zarls_run.h"

namespace {

using namespace fixtures_b;

std::string name_column(int tail_width, const std::string& name) {
    return std::string(static_cast<std::size_t>(80 - 53 - tail_width), ' ') + name +
           std::string(12 - name.size(), ' ') + "\n";
}

void expect_lines(const std::vector<LARGE_CASE>& cases) {
    TEMP_DIR dir;
    dir.write("ZARLS.CFG", "BMP BMP\nPCX PCX\n");
    expect_large_file_lines(dir, cases);
}

// clang-format off
TEST(LargeFiguresB, BmpFigures) {
    expect_lines({
        // RLE8 with the largest image size: 4294967295 x 100 / 307200.
        {"A.BMP", bmp({.compression = 1, .image_size = 0xFFFFFFFF}), 1000,
         "WIN3BMP  " "-8   " "  1000 " " 640 x  480" " @ 256   " "C~1398101 " + name_column(7, "A.BMP")},
        // 65535 x 65535 at 32 bits: 2000000000 x 100 / 17179344900.
        {"B.BMP",
         bmp({.width = 65535, .height = 65535, .bits = 32, .compression = 3,
              .image_size = 2000000000, .file_size = 2000000000, .length = 100}),
         2000000000,
         "WIN3BMP  " "-B   " "2000000000 " "65535 x 65535" ", 32 bit " "C~11  " + name_column(7, "B.BMP")},
    });
}

TEST(LargeFiguresB, PcxFigures) {
    expect_lines({
        // (2000000000 - 128) x 100 / 307200.
        {"A.PCX", pcx({.length = 128}), 2000000000,
         "PCX_30   " "RC   " "2000000000 " " 640 x  480" " @ 256   " "C~651041  " "CX300,CY300 " +
             name_column(20, "A.PCX")},
        // 65535 x 65535 at 4 planes of 8 bits is 16 GB raw.
        {"B.PCX", pcx({.xmax = 65534, .ymax = 65534, .planes = 4, .length = 128}), 100000000,
         "PCX_30   " "RC   " "100000000 " "65535 x 65535" ", 32 bit " "C~0    " "CX300,CY300 " +
             name_column(20, "B.PCX")},
    });
}
// clang-format on

}  // namespace
