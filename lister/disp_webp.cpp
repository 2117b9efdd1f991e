/*
 * Prints the WebP listing line: four flag letters for alpha, animation, ICC profile and metadata,
 * then the size, fixed colour bits and the sample figure. Animated files also get a frame count.
 * The widths returned by the sample and count fields add to the tail given to disp_print_name.
 */
#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/webp.h"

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
    const LINE_OUT out;
    out.text(letters);  // "%s "
    out.ch(' ');
    disp_print_size(length, info->width, info->height);
    disp_print_color_bits(webp_color_bits);

    int tail = 1;
    tail += disp_print_samples(webp_samples(*info), webp_sample_bits);
    // The FR= count and its width appear only for animated files.
    if (info->animated) {
        tail += disp_print_tail_count("FR=", info->frames, 4);
    }
    disp_print_name(name, tail);
}
