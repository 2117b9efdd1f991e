// Feeds every image of a GIF file to the decoder alone, its sub-blocks as one
// run read in place, for profiling the decoder apart from the rest of the
// checker, and prints the processor time per code of the decoding passes (the
// file is read whole first, outside the timing; processor time, since the
// machine is shared). Exits 1 at a malformed block or an image whose decoding
// fails or never reaches its end code.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: gld_feed file.gif [passes]\n");
        return 2;
    }
    const int passes = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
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
    // One pass decodes every image; the time of each pass is taken apart from
    // reading the file, and the median and best are printed per code.
    std::vector<double> seconds;
    std::uint64_t codes = 0, pixels = 0, images = 0;
    for (int pass = 0; pass < passes; ++pass) {
        codes = pixels = images = 0;
        in.at = 0;
        const std::clock_t started = std::clock();
        in.skip(10);
        const int screen_packed = in.byte();
        in.skip(2 + table_bytes(screen_packed));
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
                // The sub-blocks up to the terminator, decoded in place as one
                // run, as the image check does with those in its file buffer.
                const std::size_t first = in.at;
                for (int n; in.ok() && (n = in.byte()) != 0;) in.skip(static_cast<std::size_t>(n));
                if (!in.ok()) return 1;
                std::size_t fed = 0;
                const STATUS status = gld_decode_run(in.at - 1 - first, &in.data[first], &fed);
                // An image that fails or never ends must not make a pass look fast.
                if (status != GLD_END) {
                    std::fprintf(stderr, "image %llu: decoding ended with status %08X\n",
                                 static_cast<unsigned long long>(images), status);
                    return 1;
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
        seconds.push_back(static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%llu images, %llu codes, %llu pixels\n", static_cast<unsigned long long>(images),
                static_cast<unsigned long long>(codes), static_cast<unsigned long long>(pixels));
    if (codes != 0) {
        std::printf("ns per code: median %.3f, best %.3f over %d passes\n",
                    seconds[seconds.size() / 2] * 1e9 / static_cast<double>(codes),
                    seconds[0] * 1e9 / static_cast<double>(codes), passes);
    }
    return 0;
}
