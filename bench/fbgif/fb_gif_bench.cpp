// Throughput of the file buffer and the GIF block reader on large files, run by
// hand through run.sh. Prints one line per case: megabytes per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/fb.h"
#include "common/gif.h"
#include "gif_builder.h"

namespace {

using CLOCK = std::chrono::steady_clock;

// The stream is a temporary that closes when the statement ends, so the file is complete before
// any pass opens it; a failed write is not reported.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Best of five runs of a whole pass over size bytes.
template <typename Pass>
void report(const char* what, std::size_t size, Pass pass) {
    // best starts far above any run so the first run replaces it; check keeps the last run's
    // result, and printing it makes the pass's work observable. The rate is size / best / 1e6,
    // e.g. 67108864 bytes in 0.1 s prints 671.1 MB/s.
    double best = 1e9;
    long check = 0;
    for (int run = 0; run < 5; ++run) {
        auto start = CLOCK::now();
        check = pass();
        best = std::min(best, std::chrono::duration<double>(CLOCK::now() - start).count());
    }
    std::printf("%-52s %8.1f MB/s  (%.1f ms, check %ld)\n", what, size / best / 1e6, best * 1e3,
                check);
}

long getc_pass(const std::string& path) {
    FB_HANDLE* h = fb_open(path.c_str(), 'r', nullptr);
    long sum = 0;
    // fb_getc gives a negative value at end of file; summing the bytes gives a figure to set
    // beside stdio_pass's for the same file.
    for (int c; (c = fb_getc(h)) >= 0;) sum += c;
    fb_close(h);
    return sum;
}

long stdio_pass(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    long sum = 0;
    for (int c; (c = std::fgetc(f)) != EOF;) sum += c;
    std::fclose(f);
    return sum;
}

long read_pass(const std::string& path, int chunk) {
    FB_HANDLE* h = fb_open(path.c_str(), 'r', nullptr);
    std::vector<char> buffer(static_cast<std::size_t>(chunk));
    long total = 0;
    // The loop stops at the first read that returns 0 or less; total counts the bytes read, which
    // for a whole read is the file size.
    for (std::int32_t got; (got = fb_read(h, buffer.data(), chunk)) > 0;) total += got;
    fb_close(h);
    return total;
}

// The stripper's pattern: an attached stream, every sub-block read and released.
long walk_pass(const std::string& path, bool skip) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    FB_HANDLE* h = fb_attach(stream, 'r');
    GIF_SCREEN screen{};
    std::int32_t skipped = 0;
    gif_find_header(h, &screen, &skipped);
    std::vector<std::uint8_t> data;
    // data is reused for the global table here and for every sub-block below.
    gif_read_global_table(h, &data, 1 << screen.global_bits);
    long blocks = 0;
    for (;;) {
        int introducer = 0, extra = 0;
        // The walk ends at a non-zero status from gif_next_block or at the trailer.
        if (gif_next_block(h, &introducer, &skipped, &extra) != 0 || introducer == GIF_TRAILER)
            break;
        GIF_IMAGE image{};
        gif_read_image(h, &image);
        // Consumes the byte after the descriptor (the LZW minimum code size in the GIF format), so
        // the data walk starts at the first sub-block length.
        fb_getc(h);
        if (skip) {
            // The skipping walk counts an image's whole data as one block.
            gif_skip_data(h);
            ++blocks;
            continue;
        }
        // The do-while also counts the empty terminating sub-block, so each image adds its
        // sub-blocks plus one.
        do {
            gif_read_sub_block(h, &data);
            ++blocks;
        } while (!data.empty());
    }
    fb_close(h);
    return blocks;
}

long find_pass(const std::string& path) {
    FB_HANDLE* h = fb_open(path.c_str(), 'r', nullptr);
    GIF_SCREEN screen{};
    std::int32_t skipped = 0;
    gif_find_header(h, &screen, &skipped);
    fb_close(h);
    return skipped;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    int buffer = argc > 2 ? std::atoi(argv[2]) : 512;
    // The buffer size from the command line (512 by default) is narrowed to std::int16_t for
    // fb_init.
    fb_init(5, static_cast<std::int16_t>(buffer));
    std::printf("FB buffer %d bytes\n", buffer);

    const std::size_t plain_size = 64u << 20;
    std::string plain(plain_size, '\0');
    // A varying byte pattern, truncated to char, so the sums are not of a constant.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 31 >> 3);
    std::string plain_path = dir + "/fbgif-plain.bin";
    write_file(plain_path, plain);

    std::string image_data(32u << 20, '\x55');
    // A 4 x 4 image carrying 32 MiB of data bytes, so the walks' time goes to sub-blocks rather
    // than pixels.
    std::string gif =
        GifBuilder::start().image(0, 0, 4, 4, 0).lzw_min(2).data(image_data).trailer().bytes();
    std::string gif_path = dir + "/fbgif-big.gif";
    write_file(gif_path, gif);

    std::string junk(16u << 20, 'x');
    // A 'G' every tenth byte gives the header search many false starts before the trailer-only GIF
    // appended after the junk.
    for (std::size_t i = 0; i < junk.size(); i += 10) junk[i] = 'G';
    std::string junk_path = dir + "/fbgif-junk.gif";
    write_file(junk_path, junk + GifBuilder::start().trailer().bytes());

    report("fb_getc, 64 MiB", plain_size, [&] { return getc_pass(plain_path); });
    report("fgetc (stdio), 64 MiB", plain_size, [&] { return stdio_pass(plain_path); });
    report("fb_read 255-byte chunks, 64 MiB", plain_size,
           [&] { return read_pass(plain_path, 255); });
    report("fb_read 64 KiB chunks, 64 MiB", plain_size,
           [&] { return read_pass(plain_path, 65536); });
    // Both walk rates are taken over the whole GIF file's size, not over the image data alone.
    report("gif_read_sub_block walk, 32 MiB image", gif.size(),
           [&] { return walk_pass(gif_path, false); });
    report("gif_skip_data walk, 32 MiB image", gif.size(),
           [&] { return walk_pass(gif_path, true); });
    report("gif_find_header, 16 MiB junk with a G every 10 bytes", junk.size(),
           [&] { return find_pass(junk_path); });

    // The three scratch files are removed once every case has run.
    std::remove(plain_path.c_str());
    std::remove(gif_path.c_str());
    std::remove(junk_path.c_str());
    return 0;
}
