#include <cstdio>

#include "lister/color_depth.h"

namespace {

constexpr std::uint32_t counted_bits = 20;
constexpr int samples_width = 6;

}  // namespace

void disp_print_color_bits(std::uint32_t bits) {
    if (bits < counted_bits) {
        std::printf(" @ %-5lu ", static_cast<unsigned long>(colors_of_bits(bits)));
    } else {
        std::printf(", %2lu bit ", static_cast<unsigned long>(bits));
    }
}

int disp_print_samples(std::uint32_t samples, std::uint32_t bits) {
    std::printf("S%lux%-2lu ", static_cast<unsigned long>(samples),
                static_cast<unsigned long>(bits));
    return samples_width;
}
