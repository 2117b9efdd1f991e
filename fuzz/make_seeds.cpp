// Writes a set of small GIF files, sound and broken, into the directory named
// on the command line: the starting points of the GIF fuzz targets. The sound
// and junk-laden ones are the test fixtures (tests/support/gif_fixtures.h).
// See decisions: fuzz seeds from the test fixtures.
#include <cstdio>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "gif_fixtures.h"

namespace {

// The broken files the test fixtures do not hold: cut short in each place, a
// code size beyond LZW's, a screen of the largest size, and a wrong version.
std::vector<GIF_FIXTURE> broken_files() {
    return {
        {"cut_in_image.gif",
         GifBuilder::start().image(0, 0, 4, 4, 0).lzw_min(2).raw("\x10\x8c").bytes()},
        {"code_size_12.gif", GifBuilder::start()
                                 .image(0, 0, 4, 4, 0)
                                 .lzw_min(12)
                                 .data("\xff\xff\xff\xff")
                                 .trailer()
                                 .bytes()},
        {"huge_screen.gif", GifBuilder()
                                .signature("GIF89a")
                                .screen(65535, 65535, 0xF0, 7, 49)
                                .global_table(2)
                                .image(65530, 65530, 65535, 65535, 0x20)
                                .pixels(2, {0, 1, 0, 1})
                                .trailer()
                                .bytes()},
        {"short_table.gif",
         GifBuilder().signature("GIF89a").screen(4, 4, 0x87).global_table(3).bytes()},
        {"signature_only.gif", GifBuilder().signature("GIF89a").bytes()},
        {"bad_version.gif", GifBuilder::start("GIF90a").simple_image(4, 4).trailer().bytes()},
    };
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds directory\n");
        return 2;
    }
    for (const std::vector<GIF_FIXTURE>& set : {gif_builder_fixtures(), broken_files()}) {
        for (const GIF_FIXTURE& fixture : set) {
            const std::string path = std::string(argv[1]) + "/" + fixture.name;
            if (!write_file(path, fixture.bytes)) {
                std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
