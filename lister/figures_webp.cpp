/*
 * Turns a parsed WebP header into the figures of its listing line. Depth and bits per sample come
 * from fixed constants rather than header fields, and frame and loop counts are given only for an
 * animated file.
 */
#include "lister/listing_figures.h"
#include "lister/webp.h"

void figures_webp(const WEBP_INFO* info, std::int32_t length, LISTING_FIGURES* out) {
    char letters[5];
    webp_flags(*info, letters);
    out->format = "WEBP";
    out->id = info->id;
    out->flags = listing_flags(letters);
    out->length = length;
    out->width = info->width;
    out->height = info->height;
    out->colors_from_depth(webp_color_bits);
    // No compression figure: the bitstream is not decoded.
    out->number("samples", webp_samples(*info));
    out->number("bits_per_sample", webp_sample_bits);
    out->boolean("alpha", info->alpha);
    out->boolean("animated", info->animated);
    out->boolean("icc_profile", info->icc_profile);
    out->boolean("metadata", info->metadata);
    // A still image has no frame or loop count, so both are written as none.
    if (info->animated) {
        out->number("frames", info->frames);
        out->number("loops", info->loops);
    } else {
        out->none("frames");
        out->none("loops");
    }
}
