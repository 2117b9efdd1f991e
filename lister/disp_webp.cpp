#include <cstdio>

#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/webp.h"

namespace {

constexpr int frames_width = 8;
constexpr std::uint32_t color_bits = 24;  // every kind codes 8-bit RGB
constexpr std::uint32_t sample_bits = 8;

}  // namespace

void disp_webp_line(const WEBP_INFO* info, const char* name, std::int32_t length) {
    disp_print_type(info->id, "WEBP");
    std::printf("%c%c%c%c ", info->alpha ? 'A' : '-', info->animated ? 'M' : '-',
                info->icc_profile ? 'I' : '-', info->metadata ? 'X' : '-');
    std::printf("%6ld %4lu x %4lu", static_cast<long>(length),
                static_cast<unsigned long>(info->width), static_cast<unsigned long>(info->height));
    disp_print_color_bits(color_bits);

    int tail = 1;
    tail += disp_print_samples(info->alpha ? 4 : 3, sample_bits);
    if (info->animated) {
        std::printf("FR=%-4lu ", static_cast<unsigned long>(info->frames));
        tail += frames_width;
    }
    disp_print_name(name, tail);
}
