// Byte order of names held in one block of text, eight bytes at a time: the
// order strcmp gives (unsigned bytes, a shorter name before a longer one it
// begins), without a call per comparison. Sorting a directory of names is the
// lister's largest cost that grows faster than the number of files. See
// decisions: names held compactly.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The eight bytes at p as one number whose first byte is the most significant,
// with every byte after the first NUL cleared; *ended tells whether a NUL was
// among them.
inline std::uint64_t name_order_word(const char* p, bool* ended) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    // A bit set at the top of each zero byte, exactly (no borrow between bytes).
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t zeros = ~(((word & low7) + low7) | word | low7);
    *ended = zeros != 0;
    if (zeros == 0) return word;
    const int kept_bits = (std::countl_zero(zeros) / 8 + 1) * 8;
    return kept_bits == 64 ? word : word & ~(~std::uint64_t{0} >> kept_bits);
}

// a < b in byte order, for NUL-ended names in a block of text that ends at
// end: eight bytes at a time while they lie within the block, the last few
// bytes of the block by strcmp (the block needs no padding, which could cost a
// copy of it).
inline bool name_order_less(const char* a, const char* b, const char* end) {
    for (;;) {
        if (end - a < 8 || end - b < 8) return std::strcmp(a, b) < 0;
        bool a_ended = false, b_ended = false;
        const std::uint64_t x = name_order_word(a, &a_ended);
        const std::uint64_t y = name_order_word(b, &b_ended);
        if (x != y) return x < y;
        if (a_ended) return false;  // the same name
        a += 8;
        b += 8;
    }
}
