// Decimal fields of the text-headed formats (PBM/PGM/PPM and XBM).
#pragma once

#include <cstdint>
#include <string_view>

// The value of the leading decimal digits of text, 0 when it starts with none.
// Longer numbers wrap in 32 bits as the original long arithmetic did; signs are
// not digits, so "-5" reads as 0. See decisions: text header numbers.
constexpr std::int32_t text_header_number(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return static_cast<std::int32_t>(value);
}
