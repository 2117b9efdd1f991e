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

constexpr std::int16_t LENGTH_CLEAR = -1;
constexpr std::int16_t LENGTH_END = -2;
constexpr std::int16_t LENGTH_FORBIDDEN = -3;
constexpr std::int32_t NO_PREVIOUS = -1;  // previous_length after a reset
constexpr int MAX_WIDTH = 12;

// What the decoding loop touches for every code, small enough to stay in
// registers. The table is full exactly when next_free reaches 4096, and only
// the previous code's length is needed, never the code itself.
struct HOT_STATE {
    GLD_ENTRY* table;
    int width;
    std::uint32_t width_limit;  // 2^width: the next free code at which the width grows
    std::uint32_t next_free;
    std::int32_t previous_length;  // NO_PREVIOUS after a reset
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

// One flag per code, set for every code accepted; the referenced flags and the
// count of colours referenced are taken from its first entries after each call,
// so each code costs one store here instead of a test and a count.
std::uint8_t seen_codes[GLD_TABLE_ENTRIES];
// 1 for the codes that count as colours: roots (single-pixel codes) up to the
// largest colour index. See decisions: GLD colours referenced are roots.
std::uint8_t color_mask[256];

void publish_stats() {
    gld_stats.codes = decoder.hot.codes;
    gld_stats.pixels = decoder.hot.pixels;
    // A fixed count over plain bytes, so that the compiler can vectorise it.
    std::uint8_t flags[256];
    unsigned referenced = 0;
    for (std::size_t index = 0; index < 256; ++index) {
        flags[index] = seen_codes[index] & color_mask[index];
        referenced += flags[index];
    }
    for (std::size_t index = 0; index < 256; ++index)
        gld_stats.referenced[index] = flags[index] != 0;
    gld_stats.colors_referenced = static_cast<std::uint16_t>(referenced);
}

void reset(HOT_STATE& h) {
    // Entries at and above the next free code are always 0, so only the ones
    // assigned since the last reset are emptied: streams that clear every few
    // codes stay cheap.
    const std::uint32_t first_free = (1u << (decoder.initial_width - 1)) + 2;
    if (h.next_free > first_free) {
        std::memset(static_cast<void*>(h.table + first_free), 0,
                    (h.next_free - first_free) * sizeof(GLD_ENTRY));
    }
    h.width = decoder.initial_width;
    h.width_limit = 1u << h.width;
    h.next_free = first_free;
    h.previous_length = NO_PREVIOUS;
}

// One code of the stream. Lengths are looked up, never expanded, and no prefix
// chain is walked: the new entry's length is the previous code's plus one.
inline STATUS step(HOT_STATE& h, std::uint32_t code) {
    ++h.codes;
    if (code > h.next_free) return GLD_BAD_CODE;
    std::int32_t length = h.table[code].length;
    if (length < 0) [[unlikely]] {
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
    seen_codes[code] = 1;
    if (h.previous_length != NO_PREVIOUS && h.next_free < GLD_TABLE_ENTRIES) {
        const std::uint32_t added = h.next_free++;
        // Once 4096 codes are assigned the table is full and the width stays 12.
        if (h.next_free == h.width_limit && h.width < MAX_WIDTH) [[unlikely]] {
            ++h.width;
            h.width_limit <<= 1;
        }
        const std::int32_t added_length = h.previous_length + 1;
        h.table[added].length = static_cast<std::int16_t>(added_length);
        if (added_length > 32767) [[unlikely]]
            return GLD_STRING_TOO_LONG;
        // A code equal to the entry just made gets its length in time.
        length = added == code ? added_length : length;
    }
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
STATUS decode_bytes(HOT_STATE& h, const std::uint8_t* bytes, const std::uint8_t* end) {
    // Bits [0, count) are the next bits of the stream. A refill may also set
    // bits above count, but always to the stream's own values, so refilling
    // over them again changes nothing.
    std::uint64_t bits = decoder.carried;
    int count = decoder.carried_count;
    STATUS status = 0;
    for (;;) {
        if (count < h.width) {
            if (end - bytes >= 8) {
                bits |= load_64(bytes) << count;
                const int taken = (63 - count) >> 3;
                bytes += taken;
                count += taken * 8;
            } else {
                while (count < h.width && bytes < end) {
                    bits |= std::uint64_t{*bytes++} << count;
                    count += 8;
                }
                if (count < h.width) break;
            }
        }
        const auto code = static_cast<std::uint32_t>(bits & (h.width_limit - 1));
        bits >>= h.width;
        count -= h.width;
        status = step(h, code);
        if (status == GLD_CLEARED) status = 0;
        if (status != 0) break;
    }
    decoder.carried = count > 0 ? bits & ((std::uint64_t{1} << count) - 1) : 0;
    decoder.carried_count = count;
    return status;
}

}  // namespace

STATUS gld_init(int min_code_size, int color_bits, void* memory, std::uint32_t holding_size) {
    decoder = DECODER{};
    gld_stats = GLD_STATS{};
    std::memset(seen_codes, 0, sizeof seen_codes);
    std::memset(color_mask, 0, sizeof color_mask);
    // A refused start leaves nothing to decode with. See decisions: GLD start failures.
    if (memory == nullptr || reinterpret_cast<std::uintptr_t>(memory) % alignof(GLD_ENTRY) != 0) {
        return GLD_BUG;
    }
    if (std::uint64_t{holding_size} + GLD_TABLE_BYTES > 65536) return GLD_TOO_BIG;

    auto* table = static_cast<GLD_ENTRY*>(memory);
    for (std::size_t i = 0; i < GLD_TABLE_ENTRIES; ++i) new (&table[i]) GLD_ENTRY{};
    decoder.hot.table = table;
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
    for (std::uint32_t root = 0; root < roots; ++root) {
        table[root].length = 1;
        table[root].first = static_cast<std::uint8_t>(root);
        table[root].last = static_cast<std::uint8_t>(root);
    }
    table[roots].length = LENGTH_CLEAR;
    table[roots + 1].length = LENGTH_END;
    // Pixel values 2 and 3 cannot occur in an image whose colour table has two entries.
    if (color_bits == 1) {
        table[2].length = LENGTH_FORBIDDEN;
        table[3].length = LENGTH_FORBIDDEN;
    }
    decoder.initial_width = min_code_size + 1;
    decoder.usable = true;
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

    // A local copy lets the loop keep its state in registers.
    HOT_STATE hot = decoder.hot;
    const STATUS status = decode_bytes(hot, bytes, bytes + length);
    decoder.hot = hot;
    publish_stats();
    return status;
}

void no_progress() {}

const char* gld_message(STATUS code) {
    return status_lookup(MODULE_GLD, gld_messages, code);
}
