#include "checker/gld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using BYTES = std::vector<std::uint8_t>;

// A code and the width it is written with.
struct WIDE_CODE {
    std::uint32_t code;
    int width;
};

// Packs codes least significant bit first, as a GIF code stream.
BYTES pack(const std::vector<WIDE_CODE>& codes) {
    BYTES out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const WIDE_CODE& c : codes) {
        bits |= c.code << count;
        count += c.width;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
    return out;
}

// A plain LZW encoder written from the encoder's side of the format, to check
// the decoder against. It widens the code when it assigns code 2^width, and at
// 4096 entries either sends a clear code or goes on without new entries.
struct ENCODED {
    BYTES stream;
    std::int32_t codes = 0;
    std::uint16_t clears = 0;
    std::set<std::uint32_t> roots_sent;
};

ENCODED lzw_encode(const BYTES& pixels, int min_code_size, bool clear_when_full) {
    const std::uint32_t clear = 1u << min_code_size, end = clear + 1;
    std::vector<WIDE_CODE> codes;
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::uint32_t> dictionary;
    std::uint32_t next = end + 1;
    int width = min_code_size + 1;
    ENCODED result;
    auto emit = [&](std::uint32_t code) {
        codes.push_back({code, width});
        if (code < clear) result.roots_sent.insert(code);
    };
    auto restart = [&] {
        emit(clear);
        ++result.clears;
        dictionary.clear();
        next = end + 1;
        width = min_code_size + 1;
    };
    restart();
    std::uint32_t current = pixels.empty() ? 0 : pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const auto key = std::make_pair(current, pixels[i]);
        if (auto found = dictionary.find(key); found != dictionary.end()) {
            current = found->second;
            continue;
        }
        emit(current);
        if (next < 4096) {
            dictionary[key] = next;
            if (next == (1u << width) && width < 12) ++width;
            ++next;
        } else if (clear_when_full) {
            restart();
        }
        current = pixels[i];
    }
    if (!pixels.empty()) emit(current);
    emit(end);
    result.codes = static_cast<std::int32_t>(codes.size());
    result.stream = pack(codes);
    return result;
}

// The decoder's memory, exactly as large as the image check allocates it, so
// that a sanitizer build catches any access past it.
struct GLD_MEMORY {
    std::vector<std::uint16_t> block =
        std::vector<std::uint16_t>((GLD_TABLE_BYTES + GLD_HOLDING_BYTES) / 2);
    void* get() { return block.data(); }
};

// Data cut into sub-blocks of the given sizes (the last one repeats).
std::vector<BYTES> cut(const BYTES& data, const std::vector<std::size_t>& sizes) {
    std::vector<BYTES> blocks;
    for (std::size_t at = 0, k = 0; at < data.size(); ++k) {
        const std::size_t n = std::min(sizes[std::min(k, sizes.size() - 1)], data.size() - at);
        blocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                            data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    return blocks;
}

// Sub-blocks as they lie in a file: a length byte before each.
BYTES as_run(const std::vector<BYTES>& blocks) {
    BYTES run;
    for (const BYTES& block : blocks) {
        run.push_back(static_cast<std::uint8_t>(block.size()));
        run.insert(run.end(), block.begin(), block.end());
    }
    return run;
}

// The two ways of feeding sub-blocks: one gld_decode each, or gld_decode_run
// over runs of a few of them, which keeps the state from one to the next.
enum class FEEDING { ONE_BY_ONE, IN_RUNS };

// Feeds data in sub-blocks of the given sizes (the last one repeats) and
// returns the status of the last call.
STATUS feed(const BYTES& data, std::vector<std::size_t> sizes,
            FEEDING feeding = FEEDING::ONE_BY_ONE) {
    const std::vector<BYTES> blocks = cut(data, sizes);
    STATUS status = 0;
    for (std::size_t k = 0; k < blocks.size() && status == 0;) {
        if (feeding == FEEDING::ONE_BY_ONE) {
            status = gld_decode(blocks[k].size(), blocks[k].data(), nullptr, nullptr, no_progress);
            ++k;
            continue;
        }
        // Runs of 1, 2, 3, 4, 5, 1, ... sub-blocks.
        const std::size_t count = std::min(1 + k % 5, blocks.size() - k);
        const BYTES run =
            as_run(std::vector<BYTES>(blocks.begin() + static_cast<std::ptrdiff_t>(k),
                                      blocks.begin() + static_cast<std::ptrdiff_t>(k + count)));
        std::size_t fed = 0;
        status = gld_decode_run(run.size(), run.data(), &fed);
        EXPECT_TRUE(status == 0 ? fed == count : fed >= 1 && fed <= count) << fed;
        k += fed;
    }
    return status;
}

STATUS decode_codes(int min_code_size, int color_bits, const std::vector<WIDE_CODE>& codes,
                    GLD_MEMORY& memory) {
    EXPECT_EQ(gld_init(min_code_size, color_bits, memory.get(), GLD_HOLDING_BYTES), 0u);
    const BYTES data = pack(codes);
    return gld_decode(data.size(), data.data(), nullptr, nullptr, no_progress);
}

TEST(Gld, ClearOneOneEnd) {
    GLD_MEMORY memory;
    EXPECT_EQ(decode_codes(2, 2, {{4, 3}, {1, 3}, {1, 3}, {5, 3}}, memory), GLD_END);
    EXPECT_EQ(gld_stats.codes, 4);
    EXPECT_EQ(gld_stats.pixels, 2u);
    EXPECT_EQ(gld_stats.clears, 1);
    EXPECT_EQ(gld_stats.colors_referenced, 1);
    EXPECT_TRUE(gld_stats.referenced[1]);
    EXPECT_FALSE(gld_stats.referenced[0]);
}

TEST(Gld, OnlySinglePixelCodesCountAsColours) {
    // A 256-colour table with code size 2: code 6 stands for two pixels, not for colour 6.
    GLD_MEMORY memory;
    EXPECT_EQ(decode_codes(2, 8, {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {3, 4}, {5, 4}}, memory),
              GLD_END);
    EXPECT_EQ(gld_stats.pixels, 5u);
    EXPECT_EQ(gld_stats.colors_referenced, 2);
    EXPECT_TRUE(gld_stats.referenced[1]);
    EXPECT_TRUE(gld_stats.referenced[3]);
    EXPECT_FALSE(gld_stats.referenced[6]);
}

struct STREAM_CASE {
    const char* what;
    int min_code_size;
    int color_bits;
    std::vector<WIDE_CODE> codes;
    STATUS status;
    std::int32_t codes_read;
    std::uint32_t pixels;
};

TEST(Gld, HandMadeStreams) {
    const STREAM_CASE cases[] = {
        {"root 2 forbidden with a two-colour table",
         2,
         1,
         {{4, 3}, {0, 3}, {2, 3}},
         GLD_BAD_CODE,
         3,
         1},
        {"root 3 forbidden with a two-colour table", 2, 1, {{4, 3}, {3, 3}}, GLD_BAD_CODE, 2, 0},
        {"roots 2 and 3 are pixels with four colours",
         2,
         2,
         {{4, 3}, {2, 3}, {3, 3}, {5, 3}},
         GLD_END,
         4,
         2},
        {"code equal to the next free one", 2, 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, GLD_END, 4, 3},
        {"code above the next free one", 2, 2, {{4, 3}, {1, 3}, {7, 3}}, GLD_BAD_CODE, 3, 1},
        {"chain of next-free codes grows by one",
         2,
         2,
         {{4, 3}, {0, 3}, {6, 3}, {7, 3}, {8, 4}, {5, 4}},
         GLD_END,
         6,
         1 + 2 + 3 + 4},
        // Entries 6 and 7 fill width 3; the fourth code is read with 4 bits, not before.
        {"width grows only after the table reaches 2^width",
         2,
         2,
         {{4, 3}, {0, 3}, {0, 3}, {0, 3}, {5, 4}},
         GLD_END,
         5,
         3},
        {"a clear in the middle restarts the table and the width",
         2,
         2,
         {{4, 3}, {0, 3}, {0, 3}, {0, 3}, {4, 4}, {1, 3}, {6, 3}, {5, 3}},
         GLD_END,
         8,
         6},
        {"a first code after a clear adds no entry",
         2,
         2,
         {{4, 3}, {4, 3}, {1, 3}, {6, 3}, {5, 3}},
         GLD_END,
         5,
         3},
        {"minimum size 11 uses 12-bit codes",
         11,
         8,
         {{2048, 12}, {300, 12}, {2049, 12}},
         GLD_END,
         3,
         1},
    };
    for (const STREAM_CASE& c : cases) {
        GLD_MEMORY memory;
        EXPECT_EQ(decode_codes(c.min_code_size, c.color_bits, c.codes, memory), c.status) << c.what;
        EXPECT_EQ(gld_stats.codes, c.codes_read) << c.what;
        EXPECT_EQ(gld_stats.pixels, c.pixels) << c.what;
    }
}

TEST(Gld, BytesAfterTheEndCodeAreIgnored) {
    GLD_MEMORY memory;
    BYTES data = pack({{4, 3}, {1, 3}, {5, 3}});
    data.resize(data.size() + 20, 0xFF);
    ASSERT_EQ(gld_init(2, 2, memory.get(), GLD_HOLDING_BYTES), 0u);
    EXPECT_EQ(gld_decode(data.size(), data.data(), nullptr, nullptr, no_progress), GLD_END);
    EXPECT_EQ(gld_stats.codes, 3);
    EXPECT_EQ(gld_stats.pixels, 1u);
}

TEST(Gld, HoldingBufferMustFitBesideTheTableIn64K) {
    GLD_MEMORY memory;
    EXPECT_EQ(gld_init(8, 8, memory.get(), 40960), 0u);
    EXPECT_EQ(gld_init(8, 8, memory.get(), 40961), GLD_TOO_BIG);
    EXPECT_EQ(gld_init(8, 8, memory.get(), 0xFFFFFFFFu), GLD_TOO_BIG);
    // A refused start leaves nothing to decode with.
    const BYTES data = pack({{256, 9}, {1, 9}, {257, 9}});
    EXPECT_EQ(gld_decode(data.size(), data.data(), nullptr, nullptr, no_progress), GLD_BAD_CODE);
}

TEST(Gld, MinimumCodeSizesOutside2To11FailAtTheFirstSubBlock) {
    for (int size : {-1, 0, 1, 12, 13, 255, 100000}) {
        GLD_MEMORY memory;
        EXPECT_EQ(gld_init(size, 8, memory.get(), GLD_HOLDING_BYTES), 0u) << size;
        const BYTES data(255, 0xFF);
        EXPECT_EQ(gld_decode(data.size(), data.data(), nullptr, nullptr, no_progress), GLD_BAD_CODE)
            << size;
        EXPECT_EQ(gld_code(0), GLD_BAD_CODE) << size;
    }
}

TEST(Gld, CodesStraddlingSubBlocksAreCarried) {
    // 12-bit codes fed one byte at a time: each call holds less than a code.
    BYTES pixels(5000);
    std::mt19937 random(7);
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % 256);
    const ENCODED encoded = lzw_encode(pixels, 8, true);
    for (FEEDING feeding : {FEEDING::ONE_BY_ONE, FEEDING::IN_RUNS}) {
        for (std::size_t size :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}, std::size_t{255}}) {
            GLD_MEMORY memory;
            ASSERT_EQ(gld_init(8, 8, memory.get(), GLD_HOLDING_BYTES), 0u);
            EXPECT_EQ(feed(encoded.stream, {size}, feeding), GLD_END) << size;
            EXPECT_EQ(gld_stats.pixels, pixels.size()) << size;
            EXPECT_EQ(gld_stats.codes, encoded.codes) << size;
        }
    }
}

struct ROUND_TRIP_CASE {
    const char* what;
    int min_code_size;
    int color_bits;
    std::size_t pixels;
    int palette;  // pixel values drawn from 0..palette-1
    bool clear_when_full;
    bool runs;  // long runs of one value, for long strings
};

// Whole images through an independent encoder, fed in random sub-block sizes.
TEST(Gld, RoundTripsOfEncodedImages) {
    const ROUND_TRIP_CASE cases[] = {
        {"two colours", 2, 1, 20000, 2, true, false},
        {"four colours, deferred clear", 2, 2, 30000, 4, false, false},
        {"sixteen colours", 4, 4, 50000, 16, true, false},
        {"256 colours, table fills and clears", 8, 8, 200000, 256, true, false},
        {"256 colours, table stays full", 8, 8, 200000, 256, false, false},
        {"long runs give long strings", 8, 8, 3000000, 3, false, true},
        {"colour table smaller than the code size", 8, 3, 10000, 8, true, false},
        {"minimum size 11", 11, 8, 30000, 256, true, false},
    };
    std::mt19937 random(1234);
    for (const ROUND_TRIP_CASE& c : cases) {
        BYTES pixels(c.pixels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = c.runs && i > 0 && random() % 1000 != 0
                            ? pixels[i - 1]
                            : static_cast<std::uint8_t>(random() % c.palette);
        }
        const ENCODED encoded = lzw_encode(pixels, c.min_code_size, c.clear_when_full);
        std::vector<std::size_t> sizes;
        for (int i = 0; i < 64; ++i) sizes.push_back(1 + random() % 255);
        for (FEEDING feeding : {FEEDING::ONE_BY_ONE, FEEDING::IN_RUNS}) {
            GLD_MEMORY memory;
            ASSERT_EQ(gld_init(c.min_code_size, c.color_bits, memory.get(), GLD_HOLDING_BYTES), 0u)
                << c.what;
            EXPECT_EQ(feed(encoded.stream, sizes, feeding), GLD_END) << c.what;
            EXPECT_EQ(gld_stats.pixels, pixels.size()) << c.what;
            EXPECT_EQ(gld_stats.codes, encoded.codes) << c.what;
            EXPECT_EQ(gld_stats.clears, encoded.clears) << c.what;
            const std::uint32_t largest = (1u << c.color_bits) - 1;
            std::size_t referenced = 0;
            for (std::uint32_t root : encoded.roots_sent) {
                EXPECT_EQ(gld_stats.referenced[root], root <= largest)
                    << c.what << " root " << root;
                referenced += root <= largest;
            }
            EXPECT_EQ(gld_stats.colors_referenced, referenced) << c.what;
        }
    }
}

// The table of one image must not leak into the next: after an image that
// filled the table, a smaller code size finds its entries unassigned (a code
// equal to the next free one right after the clear adds no pixels).
TEST(Gld, EntriesOfAnEarlierImageAreGone) {
    std::mt19937 random(7);
    BYTES pixels(100000);
    for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(random() % 256);
    const ENCODED encoded = lzw_encode(pixels, 8, false);
    GLD_MEMORY memory;
    ASSERT_EQ(gld_init(8, 8, memory.get(), GLD_HOLDING_BYTES), 0u);
    ASSERT_EQ(feed(encoded.stream, {255}), GLD_END);

    EXPECT_EQ(decode_codes(2, 2, {{4, 3}, {6, 3}, {1, 3}, {7, 3}, {5, 4}}, memory), GLD_END);
    EXPECT_EQ(gld_stats.codes, 5);
    EXPECT_EQ(gld_stats.pixels, 3u);  // 0 for code 6, 1 for code 1, 2 for code 7 (6's string + 1)
    EXPECT_EQ(gld_stats.colors_referenced, 1);

    // String code 7 seen before a clear must not count as colour 7 of an
    // 8-bit image that follows.
    EXPECT_EQ(decode_codes(2, 2, {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {4, 4}, {5, 3}}, memory),
              GLD_END);
    EXPECT_EQ(decode_codes(8, 8, {{256, 9}, {1, 9}, {257, 9}}, memory), GLD_END);
    EXPECT_EQ(gld_stats.colors_referenced, 1);
    EXPECT_FALSE(gld_stats.referenced[7]);
}

// Random bytes as code streams: every call ends in a documented status, and a
// sanitizer build shows that nothing outside the memory given is touched.
TEST(Gld, RandomStreamsEndInADocumentedStatus) {
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        const int min_code_size = 2 + static_cast<int>(random() % 10);
        const int color_bits = 1 + static_cast<int>(random() % 8);
        GLD_MEMORY memory;
        ASSERT_EQ(gld_init(min_code_size, color_bits, memory.get(), GLD_HOLDING_BYTES), 0u);
        STATUS status = 0;
        for (int block = 0; block < 20 && status == 0; ++block) {
            BYTES data(random() % 256);
            // Mostly small values keep the stream valid for longer.
            for (auto& b : data)
                b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 3);
            status = gld_decode(data.size(), data.data(), nullptr, nullptr, no_progress);
            ASSERT_TRUE(status == 0 || status == GLD_END || status == GLD_BAD_CODE ||
                        status == GLD_STRING_TOO_LONG)
                << std::hex << status;
            ASSERT_LE(gld_stats.colors_referenced, 1u << color_bits);
        }
    }
}

// A run must stop where gld_decode would, at the same sub-block and with the
// same figures, whatever the stream holds and wherever its sub-blocks end.
TEST(Gld, RunsStopAtTheSubBlockWhereTheStreamStops) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        const int min_code_size = 2 + static_cast<int>(random() % 10);
        const int color_bits = 1 + static_cast<int>(random() % 8);
        BYTES data(random() % 4000);
        for (auto& b : data) b = static_cast<std::uint8_t>(random() % 8 == 0 ? random() : 0);
        std::vector<std::size_t> sizes;
        for (int i = 0; i < 40; ++i) sizes.push_back(1 + random() % (i % 2 == 0 ? 12 : 255));
        const std::vector<BYTES> blocks = cut(data, sizes);

        GLD_MEMORY memory;
        ASSERT_EQ(gld_init(min_code_size, color_bits, memory.get(), GLD_HOLDING_BYTES), 0u);
        STATUS single = 0;
        std::size_t stopped = 0;
        for (; stopped < blocks.size(); ++stopped) {
            single = gld_decode(blocks[stopped].size(), blocks[stopped].data(), nullptr, nullptr,
                                no_progress);
            if (single != 0) break;
        }
        const GLD_STATS expected = gld_stats;

        ASSERT_EQ(gld_init(min_code_size, color_bits, memory.get(), GLD_HOLDING_BYTES), 0u);
        const BYTES run = as_run(blocks);
        std::size_t fed = 0;
        EXPECT_EQ(gld_decode_run(run.size(), run.data(), &fed), single) << round;
        EXPECT_EQ(fed, single == 0 ? blocks.size() : stopped + 1) << round;
        EXPECT_EQ(gld_stats.codes, expected.codes) << round;
        EXPECT_EQ(gld_stats.pixels, expected.pixels) << round;
        EXPECT_EQ(gld_stats.clears, expected.clears) << round;
        EXPECT_EQ(gld_stats.colors_referenced, expected.colors_referenced) << round;
        EXPECT_TRUE(std::equal(std::begin(gld_stats.referenced), std::end(gld_stats.referenced),
                               std::begin(expected.referenced)))
            << round;
    }
}

// A run is whole sub-blocks; one that ends inside a sub-block is the caller's
// mistake, found before any byte past it is read.
TEST(Gld, RunEndingInsideASubBlockIsRefused) {
    GLD_MEMORY memory;
    ASSERT_EQ(gld_init(2, 2, memory.get(), GLD_HOLDING_BYTES), 0u);
    const BYTES run = {1, 0x0C, 3, 0x00};  // a clear code, then a sub-block of 3 with 1 byte
    std::size_t fed = 0;
    EXPECT_EQ(gld_decode_run(run.size(), run.data(), &fed), GLD_BUG);
    EXPECT_EQ(fed, 2u);
    EXPECT_EQ(gld_stats.clears, 1);
}

TEST(Gld, DataEndingBeforeTheEndCodeAsksForMore) {
    BYTES pixels(1000, 1);
    const ENCODED encoded = lzw_encode(pixels, 2, true);
    GLD_MEMORY memory;
    ASSERT_EQ(gld_init(2, 2, memory.get(), GLD_HOLDING_BYTES), 0u);
    EXPECT_EQ(
        gld_decode(encoded.stream.size() - 1, encoded.stream.data(), nullptr, nullptr, no_progress),
        0u);
    EXPECT_EQ(gld_decode(0, nullptr, nullptr, nullptr, no_progress), 0u);
}

TEST(Gld, Messages) {
    const std::pair<STATUS, const char*> known[] = {
        {GLD_END, "End of Information code found."},
        {GLD_NOMEM, "Could not allocate memory in GLD module."},
        {GLD_BAD_CODE, "Bad code found in codestream."},
        {GLD_CLEARED, "Code table cleared."},
        {GLD_TOO_BIG, "Size of code table + holding buffer exceeds 64K."},
        {GLD_BUG, "Internal error. Should never happen."},
        {GLD_STRING_TOO_LONG, "The string expansion of a code is > 32767 bytes."},
    };
    for (const auto& [code, text] : known) EXPECT_STREQ(gld_message(code), text);
    for (STATUS other : {0x00040005u, 0x00040000u, 0x00010007u, 0x04040007u}) {
        EXPECT_EQ(gld_message(other), nullptr) << std::hex << other;
    }
}

}  // namespace
