// Writes a set of small GIF files, sound and broken, into the directory named
// on the command line: the starting points of the GIF fuzz targets.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gif_builder.h"

namespace {

std::vector<std::uint8_t> ramp(std::size_t count, int colors) {
    std::vector<std::uint8_t> pixels(count);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % colors);
    return pixels;
}

std::vector<std::pair<std::string, std::string>> recipes() {
    std::vector<std::pair<std::string, std::string>> files;
    auto add = [&files](const char* name, const std::string& bytes) {
        files.emplace_back(name, bytes);
    };

    add("sound89a", GifBuilder::start().simple_image(4, 4).trailer().bytes());
    add("sound87a", GifBuilder::start("GIF87a").simple_image(4, 4).trailer().bytes());
    add("no_global_table", GifBuilder()
                               .signature("GIF89a")
                               .screen(8, 8, 0x00)
                               .image(0, 0, 8, 8, 0x81)
                               .local_table(4)
                               .pixels(2, ramp(64, 4))
                               .trailer()
                               .bytes());
    add("interlaced_256", GifBuilder()
                              .signature("GIF89a")
                              .screen(32, 16, 0xF7)
                              .global_table(256)
                              .image(0, 0, 32, 16, 0x40)
                              .pixels(8, ramp(512, 256))
                              .trailer()
                              .bytes());
    add("all_extensions", GifBuilder::start()
                              .netscape_loop(0)
                              .gce(0x09, 10, 3)
                              .comment("made for the fuzzer")
                              .plain_text(0, 0, 32, 8, 8, 8, 1, 0, "text in cells")
                              .application("ZARVELXX", "1.0", std::string(300, 'z'))
                              .extension(0x42)
                              .sub_block("odd label")
                              .terminator()
                              .simple_image(4, 4)
                              .trailer()
                              .bytes());
    add("two_frames", GifBuilder::start()
                          .gce(0x04, 5, 0)
                          .simple_image(4, 4)
                          .gce(0x08, 5, 0)
                          .image(1, 1, 2, 2, 0x80)
                          .local_table(2)
                          .pixels(2, {0, 1, 1, 0})
                          .trailer()
                          .bytes());
    add("junk_around", GifBuilder()
                           .junk("MACBINARY-HEADER")
                           .raw(GifBuilder::start().simple_image(4, 4).trailer().bytes())
                           .junk("trailing junk")
                           .bytes());
    add("garbage_between", GifBuilder::start()
                               .simple_image(4, 4)
                               .junk("\x01\x02garbage")
                               .simple_image(4, 4)
                               .trailer()
                               .bytes());
    add("cut_in_image",
        GifBuilder::start().image(0, 0, 4, 4, 0).lzw_min(2).raw("\x10\x8c").bytes());
    add("no_end_code", GifBuilder::start()
                           .image(0, 0, 16, 16, 0)
                           .pixels(2, ramp(256, 4), LzwOptions{false, false})
                           .trailer()
                           .bytes());
    add("code_size_12", GifBuilder::start()
                            .image(0, 0, 4, 4, 0)
                            .lzw_min(12)
                            .data("\xff\xff\xff\xff")
                            .trailer()
                            .bytes());
    add("huge_screen", GifBuilder()
                           .signature("GIF89a")
                           .screen(65535, 65535, 0xF0, 7, 49)
                           .global_table(2)
                           .image(65530, 65530, 65535, 65535, 0x20)
                           .pixels(2, {0, 1, 0, 1})
                           .trailer()
                           .bytes());
    add("short_table", GifBuilder().signature("GIF89a").screen(4, 4, 0x87).global_table(3).bytes());
    add("signature_only", GifBuilder().signature("GIF89a").bytes());
    add("bad_version", GifBuilder::start("GIF90a").simple_image(4, 4).trailer().bytes());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds directory\n");
        return 2;
    }
    for (const auto& [name, bytes] : recipes()) {
        const std::string path = std::string(argv[1]) + "/" + name + ".gif";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
