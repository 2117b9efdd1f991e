/*
 * Checks the GIF test builder against independent readers: a small LZW decoder defined here, exact
 * byte strings for each block kind, and giflib's gif2rgb tool when it is installed. noise() makes
 * repeatable pseudo-random pixels of a given bit width. Each case encodes them, decodes the stream
 * and compares the result with the same input. The decoder reports the pixels it produced, whether
 * it met an end code, whether it met a code it could not accept, and how many clear codes it saw.
 */
#include "gif_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using namespace std::string_literals;

// A plain LZW decoder written the way GIF decoders are, to check that the
// builder's code streams decode to the pixels they were made from.
struct DECODED {
    std::vector<std::uint8_t> pixels;
    bool saw_end = false;
    // Set, and decoding stopped, when a code is neither in the table nor the next free code, or is
    // not a root right after a clear.
    bool bad_code = false;
    int clears = 0;
};

DECODED lzw_decode(const std::string& stream, int min_code_size) {
    const int clear = 1 << min_code_size, end = clear + 1;
    // 4096 entries cover every 12-bit code; roots 0..clear-1 have no prefix (-1) and are their own
    // suffix.
    std::vector<int> prefix(4096, -1), suffix(4096, 0);
    for (int i = 0; i < clear; ++i) suffix[i] = i;
    int size = min_code_size + 1, next = end + 1, previous = -1;
    std::size_t bit = 0;
    DECODED out;
    auto string_of = [&](int code) {
        std::vector<std::uint8_t> s;
        // Walks prefixes back to a root, collecting suffixes last pixel first, then reverses them.
        for (; code >= 0; code = prefix[code]) s.push_back(static_cast<std::uint8_t>(suffix[code]));
        return std::vector<std::uint8_t>(s.rbegin(), s.rend());
    };
    // Only whole codes are read, so padding bits shorter than a code are ignored.
    while (bit + size <= stream.size() * 8) {
        int code = 0;
        for (int i = 0; i < size; ++i, ++bit) {
            // Bits are taken least significant first, matching BitWriter.
            code |= ((static_cast<std::uint8_t>(stream[bit / 8]) >> (bit % 8)) & 1) << i;
        }
        if (code == clear) {
            size = min_code_size + 1;
            next = end + 1;
            // After a clear the next code must be a root, and it adds no entry.
            previous = -1;
            ++out.clears;
            continue;
        }
        if (code == end) {
            out.saw_end = true;
            break;
        }
        if (previous < 0) {
            if (code >= clear) {
                out.bad_code = true;
                break;
            }
            out.pixels.push_back(static_cast<std::uint8_t>(code));
            previous = code;
            // With 1-bit pixels the next code may already need a wider size.
            if (next >= (1 << size) && size < 12) ++size;
            continue;
        }
        std::vector<std::uint8_t> s;
        if (code < next) {
            s = string_of(code);
        } else if (code == next) {
            s = string_of(previous);
            s.push_back(s[0]);
        } else {
            out.bad_code = true;
            break;
        }
        out.pixels.insert(out.pixels.end(), s.begin(), s.end());
        // No entries go past 4095; the encoder sends a clear before that point.
        if (next < 4096) {
            prefix[next] = previous;
            suffix[next] = s[0];
            ++next;
        }
        if (next >= (1 << size) && size < 12) ++size;
        previous = code;
    }
    return out;
}

std::vector<std::uint8_t> noise(std::size_t n, int bits, std::uint32_t seed) {
    std::vector<std::uint8_t> v(n);
    for (auto& p : v) {
        // A linear congruential step; bits 16 and up are masked to the requested width.
        seed = seed * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>((seed >> 16) & ((1u << bits) - 1));
    }
    return v;
}

TEST(LzwEncode, DecodesBackToThePixels) {
    struct CASE {
        const char* what;
        std::vector<std::uint8_t> pixels;
        int min_code_size;
        int clears_at_least;
    } cases[] = {
        {"no pixels", {}, 2, 1},
        {"one pixel", {3}, 2, 1},
        {"a run that reuses the code just made", std::vector<std::uint8_t>(1000, 1), 2, 1},
        {"code size growth with 2-bit pixels", noise(5000, 2, 1), 2, 1},
        {"3-bit pixels", noise(20000, 3, 2), 3, 2},
        {"noise fills the table several times", noise(100000, 8, 3), 8, 4},
        {"a ramp with 1-bit codes", noise(3000, 1, 4), 1, 1},
    };
    for (const CASE& c : cases) {
        DECODED d = lzw_decode(lzw_encode(c.pixels, c.min_code_size), c.min_code_size);
        EXPECT_FALSE(d.bad_code) << c.what;
        EXPECT_TRUE(d.saw_end) << c.what;
        // Every stream starts with a clear; the larger noise cases must also fill the table and
        // clear again, at least as often as the case says.
        EXPECT_GE(d.clears, c.clears_at_least) << c.what;
        EXPECT_EQ(d.pixels, c.pixels) << c.what;
    }
}

TEST(LzwEncode, VariantsAndBadInput) {
    std::vector<std::uint8_t> pixels = noise(500, 2, 9);
    DECODED no_clear = lzw_decode(lzw_encode(pixels, 2, {.clear_first = false}), 2);
    EXPECT_EQ(no_clear.clears, 0);
    EXPECT_EQ(no_clear.pixels, pixels);
    DECODED no_end = lzw_decode(lzw_encode(pixels, 2, {.end_code = false}), 2);
    EXPECT_FALSE(no_end.saw_end);
    EXPECT_EQ(no_end.pixels, pixels);
    // Clear (4) then end (5) in 3-bit codes: 100 101.
    EXPECT_EQ(lzw_encode({}, 2), "\x2C"s);
    // Pixel 4 is not below clear code 4 at min size 2, and 12 lies outside 1..11.
    EXPECT_THROW(lzw_encode({4}, 2), std::invalid_argument);
    EXPECT_THROW(lzw_encode({0}, 12), std::invalid_argument);
}

TEST(GifBuilder, BlocksHaveTheirExactBytes) {
    struct CASE {
        const char* what;
        std::string built;
        std::string expected;
    } cases[] = {
        {"screen", GifBuilder().signature("GIF87a").screen(0x0102, 3, 0x91, 4, 5).bytes(),
         "GIF87a\x02\x01\x03\x00\x91\x04\x05"s},
        {"table", GifBuilder().global_table(2).colors({0xA1B2C3}).bytes(),
         "\0\0\0\1\1\1\xA1\xB2\xC3"s},
        {"image", GifBuilder().image(1, 2, 3, 4, 0x40).lzw_min(2).bytes(),
         ",\1\0\2\0\3\0\4\0\x40\2"s},
        {"gce", GifBuilder().gce(0x09, 0x0201, 3).bytes(), "!\xF9\4\x09\1\2\3\0"s},
        {"empty comment", GifBuilder().comment("").bytes(), "!\xFE\0"s},
        {"sub-blocks", GifBuilder().sub_blocks({"ab", ""}).bytes(), "\2ab\0\0"s},
        {"netscape loop", GifBuilder().netscape_loop(5).bytes(), "!\xFF\x0BNETSCAPE2.0\3\1\5\0\0"s},
        {"trailer and junk", GifBuilder().trailer().junk("xy").u16(0x0A0B).bytes(), ";xy\x0B\x0A"s},
    };
    for (const CASE& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;
}

TEST(GifBuilder, LongDataIsCutInto255ByteSubBlocks) {
    std::string joined(520, 'z');
    std::string framed = sub_blocked(joined);
    // 520 bytes plus three size bytes and the terminator; the size bytes sit at 0, 256 and 512.
    ASSERT_EQ(framed.size(), 520u + 3 + 1);
    EXPECT_EQ(static_cast<std::uint8_t>(framed[0]), 255);
    EXPECT_EQ(static_cast<std::uint8_t>(framed[256]), 255);
    EXPECT_EQ(static_cast<std::uint8_t>(framed[512]), 10);
    EXPECT_EQ(framed.back(), '\0');
    EXPECT_EQ(sub_blocked(""), "\0"s);
    EXPECT_THROW(GifBuilder().sub_block(std::string(256, 'x')), std::invalid_argument);
}

// giflib's own decoder, when installed, must read the builder's images back to
// the same pixels (its RGB output repeats each grey index three times).
TEST(GifBuilder, GiflibDecodesTheImages) {
    const std::string gif2rgb = "/usr/bin/gif2rgb";
    if (!std::filesystem::exists(gif2rgb)) GTEST_SKIP() << "giflib tools are not installed";
    TEMP_DIR dir;
    for (int bits : {2, 5, 8}) {
        std::vector<std::uint8_t> pixels = noise(200 * 150, bits, static_cast<std::uint32_t>(bits));
        for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = pixels[i / 2];
        std::string gif = GifBuilder()
                              .signature("GIF89a")
                              .screen(200, 150, static_cast<std::uint8_t>(0xF0 | (bits - 1)))
                              .global_table(1 << bits)
                              .image(0, 0, 200, 150, 0)
                              .pixels(static_cast<std::uint8_t>(bits), pixels)
                              .trailer()
                              .bytes();
        std::string in = dir.write("in.gif", gif), out = dir.file("out.rgb");
        RUN_RESULT run = run_program(gif2rgb, {"-1", "-o", out, in});
        ASSERT_EQ(run.status, 0) << run.err;
        std::string rgb = read_file(out);
        ASSERT_EQ(rgb.size(), pixels.size() * 3) << bits;
        std::vector<std::uint8_t> decoded;
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            decoded.push_back(static_cast<std::uint8_t>(rgb[i]));
        EXPECT_EQ(decoded, pixels) << bits;
    }
}

}  // namespace
