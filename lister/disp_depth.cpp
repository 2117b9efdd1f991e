/*
 * Prints the colour-depth, sample and count fields that several format lines share. Each one
 * writes through LINE_OUT, and those returning an int give the columns they add, which callers add
 * to the tail passed to disp_print_name.
 */
#include <bit>
#include <cinttypes>
#include <cstring>

#include "lister/color_depth.h"
#include "lister/format_util.h"
#include "lister/line_out.h"

namespace {

// Depths below this print as a colour count, 8 bits as " @ 256   "; larger ones print as bits, 24
// as ", 24 bit ".
constexpr std::int64_t counted_bits = 20;
constexpr int wide_count_width = 3;
constexpr int samples_width = 6;

}  // namespace

void disp_print_color_bits(std::int64_t bits) {
    const LINE_OUT out;
    if (bits < counted_bits) {
        out.text(" @ ");  // " @ %-5ld "
        out.number_left(static_cast<long>(pow2_u32(static_cast<int>(bits))), 5);
        out.ch(' ');
    } else {
        out.text(", ");  // ", %2lld bit "
        out.number(static_cast<long long>(bits), 2);
        out.text(" bit ");
    }
}

int disp_print_color_count(std::uint64_t colors) {
    const LINE_OUT out;
    // Above 99999, a power of two prints as bits: 16777216 becomes ", 24 bit ". Any other count
    // prints in full and reports 3 extra tail columns.
    if (colors <= 99999) {
        out.text(" @ ");  // " @ %-5" PRIu64 " "
        out.number_left(colors, 5);
        out.ch(' ');
    } else if (std::has_single_bit(colors)) {
        out.text(", ");  // ", %2d bit "
        out.number(std::countr_zero(colors), 2);
        out.text(" bit ");
    } else {
        out.text(" @ ");  // " @ %" PRIu64 " "
        out.number(colors);
        out.ch(' ');
        return wide_count_width;
    }
    return 0;
}

int disp_print_samples(std::uint32_t samples, std::uint32_t bits) {
    const LINE_OUT out;
    out.ch('S');  // "S%lux%-2lu "
    out.number(static_cast<unsigned long>(samples));
    out.ch('x');
    out.number_left(static_cast<unsigned long>(bits), 2);
    out.ch(' ');
    // Always 6 columns, whatever the digits; "S3x8 " is exactly six with its padded bits.
    return samples_width;
}

int disp_print_tail_count(const char* label, unsigned long count, int digits) {
    const LINE_OUT out;
    out.text(label);
    out.number_left(count, digits);
    out.ch(' ');
    // Label, padded digits and blank: "PL=" with 3 digits gives 3 + 3 + 1 = 7.
    return static_cast<int>(std::strlen(label)) + digits + 1;
}
