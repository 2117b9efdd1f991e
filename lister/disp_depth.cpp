#include <cstdio>

#include "lister/color_depth.h"
#include "lister/line_out.h"

namespace {

constexpr std::uint32_t counted_bits = 20;
constexpr int samples_width = 6;

}  // namespace

void disp_print_color_bits(std::uint32_t bits) {
    const LINE_OUT out;
    if (bits < counted_bits) {
        out.text(" @ ");  // " @ %-5lu "
        out.number_left(static_cast<unsigned long>(colors_of_bits(bits)), 5);
        out.ch(' ');
    } else {
        out.text(", ");  // ", %2lu bit "
        out.number(static_cast<unsigned long>(bits), 2);
        out.text(" bit ");
    }
}

int disp_print_samples(std::uint32_t samples, std::uint32_t bits) {
    const LINE_OUT out;
    out.ch('S');  // "S%lux%-2lu "
    out.number(static_cast<unsigned long>(samples));
    out.ch('x');
    out.number_left(static_cast<unsigned long>(bits), 2);
    out.ch(' ');
    return samples_width;
}
