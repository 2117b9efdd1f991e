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
// Every code above the next free one: no entry stands for it yet. Both bytes
// are equal, so memset writes it.
constexpr std::int16_t LENGTH_UNASSIGNED = -258;
constexpr int UNASSIGNED_BYTE = 0xFE;
static_assert(static_cast<std::uint16_t>(LENGTH_UNASSIGNED) == UNASSIGNED_BYTE * 0x101);
constexpr int MIN_WIDTH = 3;
constexpr int MAX_WIDTH = 12;
// Not a status of the module: the code width changed, so the loop built for
// the width in hand hands over to the one for the new width.
constexpr STATUS WIDTH_CHANGED = 1;

// What the decoder reads and writes for every code, side by side so that one
// register addresses both.
struct CODE_ARRAYS {
    // The string lengths, the one field the decoder reads for every code, in
    // an array of their own: two bytes a code, so the hot loop touches 8 KB
    // instead of the 24 KB table. The caller's table keeps the roots' entries.
    // A code above the next free one finds LENGTH_UNASSIGNED, so one test of
    // the length it finds catches it; the next free code finds it too, or 0
    // right after a reset. See decisions: GLD lengths apart from the table;
    // GLD unassigned codes.
    std::int16_t lengths[GLD_TABLE_ENTRIES];
    // One flag per code, set for every code accepted; the referenced flags and
    // the count of colours referenced are taken from its first entries after
    // each call, so each code costs one store here instead of a test and a count.
    std::uint8_t seen[GLD_TABLE_ENTRIES];
};
CODE_ARRAYS arrays;
std::int16_t* const lengths = arrays.lengths;
std::uint8_t* const seen_codes = arrays.seen;
// The highest next free code since the last gld_init: lengths above it are all
// LENGTH_UNASSIGNED and seen flags above it all 0.
std::uint32_t lengths_used = GLD_TABLE_ENTRIES;

// What the decoding loop touches for every code, small enough to stay in
// registers. Only the previous code's length is needed, never the code itself.
struct HOT_STATE {
    int width;
    std::uint32_t next_free;
    // Entries are added in the common way while next_free is below this: 0
    // after a reset (no previous code yet), else 2^width - 1, the last entry
    // of the width, which widens the code or (at 12 bits) fills the table.
    // One comparison tests all three.
    std::uint32_t add_limit;
    // The length of the entry the next code adds: the previous code's length
    // plus one, below 4098.
    std::uint32_t next_length;
    std::int32_t codes;
    std::uint32_t pixels;
};

// Eight stream bytes as one little-endian value.
inline std::uint64_t load_64(const std::uint8_t* at) {
    std::uint64_t value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, sizeof value);
    } else {
        value = 0;
        for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    }
    return value;
}

// The stream is one run of bits, least significant first, across sub-blocks,
// read here a byte at a time: bits [0, count) of bits are the next bits of
// the stream, and the bits above count are 0.
struct BIT_READER {
    std::uint64_t bits;
    int count;
    const std::uint8_t* bytes;  // the next byte of the sub-block in hand
    const std::uint8_t* end;

    // The next code of the width given, or false when the sub-block ends
    // before it does; a code is completed only from bytes the sub-block has.
    bool next_code(int width, std::uint32_t* code) {
        while (count < width && bytes < end) {
            bits |= std::uint64_t{*bytes++} << count;
            count += 8;
        }
        if (count < width) return false;
        *code = static_cast<std::uint32_t>(bits) & ((1u << width) - 1);
        bits >>= width;
        count -= width;
        return true;
    }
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

constexpr std::uint32_t code_mask(int width) {
    return (1u << width) - 1;
}

// Empties the entries from first up to the next free code next: first
// becomes the next free code, the rest unassigned (as next already is).
void unassign(std::uint32_t first, std::uint32_t next) {
    if (next > first + 1) {
        std::memset(lengths + first + 1, UNASSIGNED_BYTE, (next - first - 1) * sizeof *lengths);
    }
    lengths[first] = 0;
}

// Everything that takes the hot state is inlined into the decoding loop, so
// that the state never has an address and stays in registers.
[[gnu::always_inline]] inline void reset(HOT_STATE& h) {
    // Only the entries assigned since the last reset are emptied, so streams
    // that clear every few codes stay cheap.
    const std::uint32_t first_free = (1u << (decoder.initial_width - 1)) + 2;
    lengths_used = std::max(lengths_used, h.next_free);  // the seen flags stay
    unassign(first_free, h.next_free);
    h.width = decoder.initial_width;
    h.next_free = first_free;
    h.add_limit = 0;
    h.next_length = 1;
}

// The new entry at the next free code.
[[gnu::always_inline]] inline void store_entry(std::size_t at, std::uint32_t length) {
    // No length can pass 32767 here: it grows by at most one an entry, and a
    // table holds fewer than 4096 entries between clears.
    // See decisions: GLD string length bound.
    static_assert(GLD_TABLE_ENTRIES < 32767);
    lengths[at] = static_cast<std::int16_t>(length);
}

// The entries the common path does not add: none for the first code after a
// reset, the last one of a width (which widens the code) and none once the
// table is full. True when the width changed.
[[gnu::always_inline]] inline bool add_uncommon(HOT_STATE& h) {
    if (h.add_limit == 0) {
        h.add_limit = code_mask(h.width);
        return false;
    }
    if (h.next_free >= GLD_TABLE_ENTRIES) return false;
    store_entry(h.next_free++, h.next_length);
    // Once 4096 codes are assigned the table is full and the width stays 12.
    if (h.width == MAX_WIDTH) return false;
    ++h.width;
    h.add_limit = code_mask(h.width);
    return true;
}

// The codes that need more than a lookup: clear, end, a code above the next
// free one, a forbidden root and an entry whose length went wrong.
[[gnu::always_inline]] inline STATUS special_code(HOT_STATE& h, std::int32_t length) {
    switch (length) {
        case LENGTH_CLEAR:
            ++gld_stats.clears;
            reset(h);
            return GLD_CLEARED;
        case LENGTH_END:
            return GLD_END;
        case LENGTH_UNASSIGNED:
        case LENGTH_FORBIDDEN:
            return GLD_BAD_CODE;
        default:
            return GLD_STRING_TOO_LONG;
    }
}

// One code of the stream, already counted: 0, WIDTH_CHANGED, or a status
// (GLD_CLEARED also changes the width). Lengths are looked up, never expanded,
// and no prefix chain is walked: the new entry's length is the previous
// code's plus one.
[[gnu::always_inline]] inline STATUS step(HOT_STATE& h, std::uint32_t code) {
    // The next free code is unassigned until the entry for it is added below
    // (after a reset, when none is, it finds 0).
    const std::int32_t found = arrays.lengths[code];
    if (found < 0 && code != h.next_free) [[unlikely]]
        return special_code(h, found);
    arrays.seen[code] = 1;
    bool widened = false;
    if (h.next_free < h.add_limit) [[likely]] {
        store_entry(h.next_free++, h.next_length);
    } else {
        widened = add_uncommon(h);
    }
    // Read again after the new entry is stored, so that a code equal to it gets
    // its length in time. Through memory, the length of one code does not wait
    // for the previous one's: choosing between the two values in a register
    // chained every code to the one before it.
    // No length is negative past the test above, and none is above 4096.
    const std::uint32_t length = static_cast<std::uint16_t>(arrays.lengths[code]);
    h.pixels += length;
    h.next_length = length + 1;
    return widened ? WIDTH_CHANGED : 0;
}

// Codes first to count - 1 of width W from bits, unrolled, each shifted out
// of the same value so that none waits for the one before: the number taken,
// the one whose status stopped them included.
template <int W, int first, int count>
[[gnu::always_inline]] inline int take_codes(HOT_STATE& h, std::uint64_t bits, STATUS& status) {
    const auto code = static_cast<std::uint32_t>(bits >> (first * W)) & code_mask(W);
    status = step(h, code);
    if constexpr (first + 1 < count) {
        if (status == 0) [[likely]]
            return take_codes<W, first + 1, count>(h, bits, status);
    }
    return first + 1;
}

// As take_codes, for codes that each add an entry the common way, which the
// caller has made sure of (the table stays below add_limit): entry first is
// stored at entries[first] (entries being the next free code's), with no test
// of the next free code, and before the code's length is read, so that a code
// equal to it finds its length there. A code with a negative length stops
// them with that length in special, its entry still stored; next_free is left
// to the caller.
template <int W, int first, int count>
[[gnu::always_inline]] inline int take_adding_codes(HOT_STATE& h, std::uint64_t bits,
                                                    std::int16_t* entries, std::int32_t& special) {
    const auto code = static_cast<std::uint32_t>(bits >> (first * W)) & code_mask(W);
    entries[first] = static_cast<std::int16_t>(h.next_length);
    const std::int32_t length = arrays.lengths[code];
    if (length < 0) [[unlikely]] {
        special = length;
        return first + 1;
    }
    arrays.seen[code] = 1;
    h.pixels += static_cast<std::uint32_t>(length);
    h.next_length = static_cast<std::uint32_t>(length) + 1;
    if constexpr (first + 1 < count) {
        return take_adding_codes<W, first + 1, count>(h, bits, entries, special);
    } else {
        return count;
    }
}

// Bit positions in a sub-block whose eight bytes from the position's byte on
// all lie in it: there codes are read straight from the bytes, with no bit
// buffer to refill or count.
struct FAST_BITS {
    const std::uint8_t* start;  // the sub-block's first byte
    std::size_t position;       // the next bit
    std::size_t last;           // the highest position read this way
};

// Codes of one width while eight bytes are left: the mask and the shifts are
// constants, and one load gives at least 57 bits, so as many codes as fit are
// taken without testing a bit count between them; while the table stays below
// add_limit, nor the next free code. Returns 0 when fewer than eight bytes
// are left, else the status of the code that stopped it.
template <int W>
[[gnu::always_inline]] inline STATUS decode_width(HOT_STATE& h, FAST_BITS& f) {
    constexpr int per_load = 57 / W < 8 ? 57 / W : 8;
    STATUS status = 0;
    while (f.position <= f.last) {
        const std::uint64_t bits = load_64(f.start + (f.position >> 3)) >> (f.position & 7);
        int taken;
        if (h.next_free + per_load <= h.add_limit) [[likely]] {
            std::int32_t special = 0;
            taken = take_adding_codes<W, 0, per_load>(h, bits, lengths + h.next_free, special);
            h.next_free += static_cast<std::uint32_t>(taken);
            if (special != 0) [[unlikely]] {
                // Taken back: a code that is no string adds no entry.
                lengths[--h.next_free] = LENGTH_UNASSIGNED;
                status = special_code(h, special);
            }
        } else {
            taken = take_codes<W, 0, per_load>(h, bits, status);
        }
        if (status != 0) [[unlikely]] {
            h.codes += taken;
            f.position += static_cast<std::size_t>(taken * W);
            return status;
        }
        h.codes += per_load;
        f.position += per_load * W;
    }
    return 0;
}

// A clear code or a new width ends the loop of a width, not the sub-block.
constexpr STATUS go_on(STATUS status) {
    return status == WIDTH_CHANGED || status == GLD_CLEARED ? 0 : status;
}

// The codes of the bytes of one sub-block; what is left over (fewer bits than
// a code) stays in the reader for the next sub-block. A code is completed only
// from bytes the sub-block really has. See decisions: GLD carried code.
[[gnu::always_inline]] inline STATUS decode_bytes(HOT_STATE& h, BIT_READER& r) {
    STATUS status = 0;
    const std::uint8_t* const start = r.bytes;
    std::uint32_t code;
    // A code begun in the last sub-block is finished a byte at a time, so that
    // every bit in hand then comes from this one.
    if (r.count > 0 && r.next_code(h.width, &code)) {
        ++h.codes;
        status = go_on(step(h, code));
    }
    // Then codes straight from the bytes while eight of them are left.
    const auto size = static_cast<std::size_t>(r.end - start);
    const auto consumed = static_cast<std::size_t>(r.bytes - start) * 8;
    const auto in_hand = static_cast<std::size_t>(r.count);
    if (status == 0 && size >= 8 && consumed >= in_hand && consumed - in_hand <= (size - 8) * 8) {
        FAST_BITS f{start, consumed - in_hand, (size - 8) * 8};
        do {
            static_assert(MIN_WIDTH == 3 && MAX_WIDTH == 12);
            switch (h.width) {
                case 3:
                    status = decode_width<3>(h, f);
                    break;
                case 4:
                    status = decode_width<4>(h, f);
                    break;
                case 5:
                    status = decode_width<5>(h, f);
                    break;
                case 6:
                    status = decode_width<6>(h, f);
                    break;
                case 7:
                    status = decode_width<7>(h, f);
                    break;
                case 8:
                    status = decode_width<8>(h, f);
                    break;
                case 9:
                    status = decode_width<9>(h, f);
                    break;
                case 10:
                    status = decode_width<10>(h, f);
                    break;
                case 11:
                    status = decode_width<11>(h, f);
                    break;
                default:
                    status = decode_width<12>(h, f);
                    break;
            }
        } while (status == WIDTH_CHANGED || status == GLD_CLEARED);
        // Back to reading a byte at a time, from the byte of the next bit.
        r.bytes = start + (f.position >> 3);
        r.bits = 0;
        r.count = 0;
        if (const int used = static_cast<int>(f.position & 7); used != 0) {
            r.bits = *r.bytes++ >> used;
            r.count = 8 - used;
        }
    }
    // The last bytes, never reading past the sub-block.
    while (status == 0 && r.next_code(h.width, &code)) {
        ++h.codes;
        status = go_on(step(h, code));
    }
    return status;
}

// The one copy of the decoding loops, for one sub-block of length bytes
// (framed false) or a run of sub-blocks, each a length byte and its bytes
// (framed true): the state stays in registers from one sub-block to the next.
// *fed is the number of sub-blocks fed, the one that stopped it included.
STATUS decode_sub_blocks(const std::uint8_t* bytes, std::size_t length, bool framed,
                         std::size_t* fed) {
    HOT_STATE h = decoder.hot;
    BIT_READER r{decoder.carried, decoder.carried_count, bytes, bytes + length};
    const std::uint8_t* const end = bytes + length;
    STATUS status = 0;
    std::size_t blocks = 0;
    const std::uint8_t* block = bytes;
    while (status == 0 && (framed ? block < end : blocks == 0)) {
        ++blocks;
        if (framed) {
            const std::size_t size = *block;
            if (size >= static_cast<std::size_t>(end - block)) {
                status = GLD_BUG;  // the caller's run ends inside this sub-block
                break;
            }
            r.bytes = block + 1;
            r.end = block + 1 + size;
        }
        status = decode_bytes(h, r);
        block = r.end;
    }
    decoder.hot = h;
    decoder.carried = r.bits;
    decoder.carried_count = r.count;
    lengths_used = std::max(lengths_used, h.next_free);
    publish_stats();
    *fed = blocks;
    return status;
}

}  // namespace

STATUS gld_init(int min_code_size, int color_bits, void* memory, std::uint32_t holding_size) {
    decoder = DECODER{};
    gld_stats = GLD_STATS{};
    std::memset(color_mask, 0, sizeof color_mask);
    // Only the entries the last image may have set are emptied, so a small
    // image costs little to start: lengths up to the highest next free code
    // it reached, and seen flags up to that code.
    const std::uint32_t used = std::min(lengths_used, std::uint32_t{GLD_TABLE_ENTRIES});
    const std::uint32_t emptied = std::min(used + 1, std::uint32_t{GLD_TABLE_ENTRIES});
    std::memset(lengths, UNASSIGNED_BYTE, emptied * sizeof *lengths);
    std::memset(seen_codes, 0, emptied);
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
    ++decoder.hot.codes;
    if (!decoder.usable || code >= GLD_TABLE_ENTRIES) {
        publish_stats();
        return GLD_BAD_CODE;
    }
    STATUS status = step(decoder.hot, code);
    if (status == WIDTH_CHANGED) status = 0;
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
    std::size_t fed = 0;
    return decode_sub_blocks(bytes, length, false, &fed);
}

STATUS gld_decode_run(std::size_t length, const std::uint8_t* run, std::size_t* blocks) {
    *blocks = 0;
    if (!decoder.usable) {
        if (length > 0) *blocks = 1;
        return GLD_BAD_CODE;
    }
    if (run == nullptr) length = 0;
    return decode_sub_blocks(run, length, true, blocks);
}

void no_progress() {}

const char* gld_message(STATUS code) {
    return status_lookup(MODULE_GLD, gld_messages, code);
}
