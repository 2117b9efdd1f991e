// Feeds every image of a GIF file to the decoder alone, sub-block by sub-block,
// for profiling the decoder apart from the rest of the checker. The file is
// read whole first, so its times include that; the walk stops at the first
// malformed block.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "checker/gld.h"

namespace {

struct READER {
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    bool ok() const { return at <= data.size(); }
    int byte() { return at < data.size() ? data[at++] : (at = data.size() + 1, 0); }
    void skip(std::size_t n) { at += n; }
};

std::size_t table_bytes(int packed) {
    return packed & 0x80 ? 3u << ((packed & 7) + 1) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gld_feed file.gif\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) return 1;
    READER in;
    std::uint8_t chunk[65536];
    std::fseek(file, 0, SEEK_END);
    in.data.reserve(static_cast<std::size_t>(std::max(0L, std::ftell(file))));
    std::rewind(file);
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        in.data.insert(in.data.end(), chunk, chunk + n);
    }
    std::fclose(file);

    std::vector<GLD_ENTRY> memory((GLD_TABLE_BYTES + GLD_HOLDING_BYTES) / sizeof(GLD_ENTRY) + 1);
    in.skip(10);
    const int screen_packed = in.byte();
    in.skip(2 + table_bytes(screen_packed));
    std::uint64_t codes = 0, pixels = 0, images = 0;
    while (in.ok()) {
        const int introducer = in.byte();
        if (introducer == ';' || !in.ok()) break;
        if (introducer == '!') {
            in.skip(1);
        } else if (introducer == ',') {
            in.skip(8);
            const int packed = in.byte();
            in.skip(table_bytes(packed));
            const int min_code_size = in.byte();
            const int bits = packed & 0x80 ? (packed & 7) + 1 : (screen_packed & 7) + 1;
            gld_init(min_code_size, bits, memory.data(), GLD_HOLDING_BYTES);
            bool decoding = true;
            for (int n; in.ok() && (n = in.byte()) != 0;) {
                if (in.at + static_cast<std::size_t>(n) > in.data.size()) return 1;
                if (decoding && gld_decode(static_cast<std::size_t>(n), &in.data[in.at], nullptr,
                                           nullptr, no_progress) != 0) {
                    decoding = false;
                }
                in.skip(static_cast<std::size_t>(n));
            }
            codes += static_cast<std::uint32_t>(gld_stats.codes);
            pixels += gld_stats.pixels;
            ++images;
            continue;
        } else {
            return 1;
        }
        for (int n; in.ok() && (n = in.byte()) != 0;) in.skip(static_cast<std::size_t>(n));
    }
    std::printf("%llu images, %llu codes, %llu pixels\n", static_cast<unsigned long long>(images),
                static_cast<unsigned long long>(codes), static_cast<unsigned long long>(pixels));
    return 0;
}
