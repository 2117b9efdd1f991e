#include "checker/gld.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

const MODULE_BANNER gld_banner = ZARVEL_BANNER("GLD Gif LZW Decompressor module 1.0");

GLD_STATS gld_stats;

namespace {

constexpr MESSAGE_ENTRY gld_messages[] = {
    {GLD_END, "End of Information code found."},
    {GLD_NOMEM, "Could not allocate memory in GLD module."},
    {GLD_BAD_CODE, "Bad code found in codestream."},
    {GLD_CLEARED, "Code table cleared."},
    {GLD_TOO_BIG, "Size of code table + holding buffer exceeds 64K."},
    {GLD_BUG, "Internal error. Should never happen."},
    {GLD_STRING_TOO_LONG, "The string expansion of a code is > 32767 bytes."},
};
static_assert(status_table_valid(MODULE_GLD, gld_messages));

constexpr std::int16_t LENGTH_CLEAR = -1;
constexpr std::int16_t LENGTH_END = -2;
constexpr std::int16_t LENGTH_FORBIDDEN = -3;
constexpr int MAX_WIDTH = 12;

// What the decoder reads and writes for every code, side by side so that one
// register addresses both.
struct CODE_ARRAYS {
    // The string lengths, the one field the decoder reads for every code, in
    // an array of their own: two bytes a code, so the hot loop touches 8 KB
    // instead of the 24 KB table. The caller's table keeps the roots' entries.
    // See decisions: GLD lengths apart from the table.
    std::int16_t lengths[GLD_TABLE_ENTRIES];
    // One flag per code, set for every code accepted; the referenced flags and
    // the count of colours referenced are taken from its first entries after
    // each call, so each code costs one store here instead of a test and a count.
    std::uint8_t seen[GLD_TABLE_ENTRIES];
};
CODE_ARRAYS arrays;
std::int16_t* const lengths = arrays.lengths;
std::uint8_t* const seen_codes = arrays.seen;
// The highest next free code since the last gld_init: lengths from it up and
// seen flags above it are all 0.
std::uint32_t lengths_used = GLD_TABLE_ENTRIES;

// What the decoding loop touches for every code, small enough to stay in
// registers. Only the previous code's length is needed, never the code itself.
struct HOT_STATE {
    int width;
    std::uint32_t code_mask;  // 2^width - 1; the width grows when the next free code passes it
    std::uint32_t next_free;
    // Entries are added while next_free is below this: 0 after a reset (no
    // previous code yet), else 4096, where the table is full. One comparison
    // tests both.
    std::uint32_t add_limit;
    std::int32_t previous_length;
    std::int32_t codes;
    std::uint32_t pixels;
};

struct DECODER {
    HOT_STATE hot{};
    std::uint8_t* holding = nullptr;
    std::uint32_t holding_size = 0;
    bool usable = false;  // false before gld_init, after a failed one, or for a bad code size
    int initial_width = 0;
    std::uint64_t carried = 0;
    int carried_count = 0;
    std::uint32_t largest_color = 0;
    std::int32_t* output1 = nullptr;
    std::int32_t* output2 = nullptr;
    GLD_PROGRESS progress = nullptr;
};

DECODER decoder;

// 1 for the codes that count as colours: roots (single-pixel codes) up to the
// largest colour index. See decisions: GLD colours referenced are roots.
std::uint8_t color_mask[256];

void publish_stats() {
    gld_stats.codes = decoder.hot.codes;
    gld_stats.pixels = decoder.hot.pixels;
    // Eight flags at a time: each byte of a word is 0 or 1, the value a bool
    // holds, and the byte-wise sums of 32 words cannot carry into each other.
    static_assert(sizeof(bool) == 1);
    std::uint64_t sums = 0;
    for (std::size_t index = 0; index < 256; index += 8) {
        std::uint64_t seen, mask;
        std::memcpy(&seen, seen_codes + index, sizeof seen);
        std::memcpy(&mask, color_mask + index, sizeof mask);
        const std::uint64_t flags = seen & mask;
        std::memcpy(gld_stats.referenced + index, &flags, sizeof flags);
        sums += flags;
    }
    unsigned referenced = 0;
    for (int lane = 0; lane < 8; ++lane) referenced += (sums >> (8 * lane)) & 0xFF;
    gld_stats.colors_referenced = static_cast<std::uint16_t>(referenced);
}

// Everything that takes the hot state is inlined into the decoding loop, so
// that the state never has an address and stays in registers.
[[gnu::always_inline]] inline void reset(HOT_STATE& h) {
    // Entries at and above the next free code are always 0, so only the ones
    // assigned since the last reset are emptied: streams that clear every few
    // codes stay cheap.
    const std::uint32_t first_free = (1u << (decoder.initial_width - 1)) + 2;
    lengths_used = std::max(lengths_used, h.next_free);  // the seen flags stay
    if (h.next_free > first_free) {
        std::memset(lengths + first_free, 0, (h.next_free - first_free) * sizeof *lengths);
    }
    h.width = decoder.initial_width;
    h.code_mask = (1u << h.width) - 1;
    h.next_free = first_free;
    h.add_limit = 0;
    h.previous_length = 0;
}

// The codes that need more than a lookup: clear, end, a forbidden root and an
// entry whose length went wrong.
[[gnu::always_inline]] inline STATUS special_code(HOT_STATE& h, std::int32_t length) {
    switch (length) {
        case LENGTH_CLEAR:
            ++gld_stats.clears;
            reset(h);
            return GLD_CLEARED;
        case LENGTH_END:
            return GLD_END;
        case LENGTH_FORBIDDEN:
            return GLD_BAD_CODE;
        default:
            return GLD_STRING_TOO_LONG;
    }
}

// One code of the stream. Lengths are looked up, never expanded, and no prefix
// chain is walked: the new entry's length is the previous code's plus one.
[[gnu::always_inline]] inline STATUS step(HOT_STATE& h, std::uint32_t code) {
    ++h.codes;
    if (code > h.next_free) [[unlikely]]
        return GLD_BAD_CODE;
    const std::int32_t found = arrays.lengths[code];
    if (found < 0) [[unlikely]]
        return special_code(h, found);
    arrays.seen[code] = 1;
    if (h.next_free < h.add_limit) {
        const std::uint32_t added = h.next_free++;
        // Once 4096 codes are assigned the table is full and the width stays 12.
        if (h.next_free > h.code_mask) [[unlikely]] {
            if (h.width < MAX_WIDTH) {
                ++h.width;
                h.code_mask = h.code_mask << 1 | 1;
            }
        }
        // No length can pass 32767 here: it grows by at most one an entry,
        // and a table holds fewer than 4096 entries between clears.
        // See decisions: GLD string length bound.
        static_assert(GLD_TABLE_ENTRIES < 32767);
        arrays.lengths[added] = static_cast<std::int16_t>(h.previous_length + 1);
    } else {
        // The first code after a reset, or the table is full: from now on
        // only the full table stops new entries.
        h.add_limit = GLD_TABLE_ENTRIES;
    }
    // Read again after the new entry is stored, so that a code equal to it gets
    // its length in time. Through memory, the length of one code does not wait
    // for the previous one's: choosing between the two values in a register
    // chained every code to the one before it.
    const std::int32_t length = arrays.lengths[code];
    h.pixels += static_cast<std::uint32_t>(length);
    h.previous_length = length;
    return 0;
}

// Eight stream bytes as one little-endian value.
inline std::uint64_t load_64(const std::uint8_t* bytes) {
    std::uint64_t value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes, sizeof value);
    } else {
        value = 0;
        for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    }
    return value;
}

// The stream is one run of bits, least significant first, across sub-blocks;
// a code is completed only from bytes this sub-block really has, and what is
// left over (fewer bits than a code) is carried to the next call.
// See decisions: GLD carried code.
STATUS decode_bytes(HOT_STATE& state, const std::uint8_t* bytes, const std::uint8_t* end) {
    HOT_STATE h = state;
    // Bits [0, count) are the next bits of the stream. A refill may also set
    // bits above count, but always to the stream's own values, so refilling
    // over them again changes nothing.
    std::uint64_t bits = decoder.carried;
    int count = decoder.carried_count;
    STATUS status = 0;
    // While eight bytes are left, one refill gives at least 56 bits: four
    // codes of up to 12 bits, taken without testing the count between them.
    while (status == 0 && end - bytes >= 8) {
        bits |= load_64(bytes) << count;
        bytes += (63 - count) >> 3;
        count |= 56;
#pragma GCC unroll 4
        for (int taken = 0; taken < 4; ++taken) {
            const auto code = static_cast<std::uint32_t>(bits & h.code_mask);
            bits >>= h.width;
            count -= h.width;
            status = step(h, code);
            if (status == GLD_CLEARED) status = 0;
            if (status != 0) break;
        }
    }
    // The last bytes one at a time, never reading past the sub-block.
    while (status == 0) {
        while (count < h.width && bytes < end) {
            bits |= std::uint64_t{*bytes++} << count;
            count += 8;
        }
        if (count < h.width) break;
        const auto code = static_cast<std::uint32_t>(bits & h.code_mask);
        bits >>= h.width;
        count -= h.width;
        status = step(h, code);
        if (status == GLD_CLEARED) status = 0;
    }
    decoder.carried = count > 0 ? bits & ((std::uint64_t{1} << count) - 1) : 0;
    decoder.carried_count = count;
    state = h;
    return status;
}

}  // namespace

STATUS gld_init(int min_code_size, int color_bits, void* memory, std::uint32_t holding_size) {
    decoder = DECODER{};
    gld_stats = GLD_STATS{};
    std::memset(color_mask, 0, sizeof color_mask);
    // Only the entries the last image may have set are emptied, so a small
    // image costs little to start: lengths below the highest next free code
    // it reached, and seen flags up to that code.
    const std::uint32_t used = std::min(lengths_used + 1, std::uint32_t{GLD_TABLE_ENTRIES});
    std::memset(lengths, 0, used * sizeof *lengths);
    std::memset(seen_codes, 0, used);
    lengths_used = 0;
    // A refused start leaves nothing to decode with. See decisions: GLD start failures.
    if (memory == nullptr || reinterpret_cast<std::uintptr_t>(memory) % alignof(GLD_ENTRY) != 0) {
        return GLD_BUG;
    }
    if (std::uint64_t{holding_size} + GLD_TABLE_BYTES > 65536) return GLD_TOO_BIG;

    auto* table = static_cast<GLD_ENTRY*>(memory);
    decoder.holding = static_cast<std::uint8_t*>(memory) + GLD_TABLE_BYTES;
    decoder.holding_size = holding_size;
    color_bits = std::clamp(color_bits, 0, 8);
    decoder.largest_color = (1u << color_bits) - 1;

    // Sizes outside 2..11 would address codes past the 4096 entries or never
    // widen the code; such a stream fails at its first sub-block.
    // See decisions: GLD minimum code size.
    if (min_code_size < 2 || min_code_size > 11) return 0;

    const std::uint32_t roots = 1u << min_code_size;
    for (std::uint32_t index = 0; index < 256; ++index) {
        color_mask[index] = index <= decoder.largest_color && index < roots;
    }
    for (std::uint32_t root = 0; root < roots + 2; ++root) new (&table[root]) GLD_ENTRY{};
    for (std::uint32_t root = 0; root < roots; ++root) {
        lengths[root] = 1;
        table[root].first = static_cast<std::uint8_t>(root);
        table[root].last = static_cast<std::uint8_t>(root);
    }
    lengths[roots] = LENGTH_CLEAR;
    lengths[roots + 1] = LENGTH_END;
    // Pixel values 2 and 3 cannot occur in an image whose colour table has two entries.
    if (color_bits == 1) {
        lengths[2] = LENGTH_FORBIDDEN;
        lengths[3] = LENGTH_FORBIDDEN;
    }
    for (std::uint32_t code = 0; code < roots + 2; ++code) table[code].length = lengths[code];
    decoder.initial_width = min_code_size + 1;
    decoder.usable = true;
    lengths_used = roots + 2;
    gld_reset();
    return 0;
}

STATUS gld_reset() {
    if (decoder.usable) reset(decoder.hot);
    return 0;
}

STATUS gld_code(std::uint16_t code) {
    if (!decoder.usable || code >= GLD_TABLE_ENTRIES) {
        ++decoder.hot.codes;
        publish_stats();
        return GLD_BAD_CODE;
    }
    const STATUS status = step(decoder.hot, code);
    lengths_used = std::max(lengths_used, decoder.hot.next_free);
    publish_stats();
    return status;
}

STATUS gld_decode(std::size_t length, const std::uint8_t* bytes, std::int32_t* output1,
                  std::int32_t* output2, GLD_PROGRESS progress) {
    decoder.output1 = output1;
    decoder.output2 = output2;
    decoder.progress = progress;
    if (!decoder.usable) return GLD_BAD_CODE;
    if (bytes == nullptr) length = 0;

    const STATUS status = decode_bytes(decoder.hot, bytes, bytes + length);
    lengths_used = std::max(lengths_used, decoder.hot.next_free);
    publish_stats();
    return status;
}

void no_progress() {}

const char* gld_message(STATUS code) {
    return status_lookup(MODULE_GLD, gld_messages, code);
}
