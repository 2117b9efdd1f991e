#include <cstdio>

#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/listing_figures.h"
#include "lister/webp.h"

namespace {

constexpr int frames_width = 8;

}  // namespace

// Alpha, animation, ICC profile and Exif or XMP metadata.
void webp_flags(const WEBP_INFO& info, char letters[5]) {
    letters[0] = info.alpha ? 'A' : '-';
    letters[1] = info.animated ? 'M' : '-';
    letters[2] = info.icc_profile ? 'I' : '-';
    letters[3] = info.metadata ? 'X' : '-';
    letters[4] = '\0';
}

void disp_webp_line(const WEBP_INFO* info, const char* name, std::int32_t length) {
    disp_print_type(info->id, "WEBP");
    char letters[5];
    webp_flags(*info, letters);
    std::printf("%s ", letters);
    std::printf("%6ld %4lu x %4lu", static_cast<long>(length),
                static_cast<unsigned long>(info->width), static_cast<unsigned long>(info->height));
    disp_print_color_bits(webp_color_bits);

    int tail = 1;
    tail += disp_print_samples(webp_samples(*info), webp_sample_bits);
    if (info->animated) {
        std::printf("FR=%-4lu ", static_cast<unsigned long>(info->frames));
        tail += frames_width;
    }
    disp_print_name(name, tail);
}
