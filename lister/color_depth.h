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

// Columns 33-41 from a depth in bits: " @ %-5ld " with the count below 20 bits
// (0 colours for a negative depth), ", %2d bit " from there. The PCX, Sun raster
// and Targa lines use it as well.
void disp_print_color_bits(std::int64_t bits);

// Columns 33-41 from a count of colours: " @ %-5lu " up to 99999, ", %2d bit "
// for a larger power of two, and " @ %lu " for any other count, which is wider
// than its column; returns how much wider (BMP and PPM lines).
int disp_print_color_count(std::uint64_t colors);

// The samples tail field, "S%ux%-2u " (samples per pixel x bits per sample);
// returns its nominal width.
int disp_print_samples(std::uint32_t samples, std::uint32_t bits);

// A counted tail field, "XX=%-Nlu " with the label ("PL=" palette entries,
// "FR=" frames, "IM=" images) and N digits; returns its nominal width.
int disp_print_tail_count(const char* label, unsigned long count, int digits);
