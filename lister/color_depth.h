// The colour depth of the formats that describe pixels as samples of a number
// of bits (PNG, TIFF, WebP): the search colours and the colour field of the
// listing line, which agree for every depth.
#pragma once

#include <cstdint>

// 2 to the power of the colour bits; from 32 bits on the all-ones value, so
// that a deep image passes every "more colours than" test of the search.
// See decisions: colour count of deep images.
constexpr std::uint32_t colors_of_bits(std::uint32_t bits) {
    return bits >= 32 ? UINT32_MAX : (std::uint32_t{1} << bits);
}

// Columns 33-41: " @ %-5lu " with the count below 20 bits, ", %2u bit " from there.
void disp_print_color_bits(std::uint32_t bits);

// The samples tail field, "S%ux%-2u " (samples per pixel x bits per sample);
// returns its nominal width.
int disp_print_samples(std::uint32_t samples, std::uint32_t bits);
