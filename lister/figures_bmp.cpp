/*
 * Fills the figures for a BMP file from the same flag letters the line uses. It sets the size,
 * then either bits per pixel or a colour count. Compression, resolution and important-colour
 * figures are added only when the header kind carries the extra block. Windows headers also get
 * orientation, alpha and the four masks, and V4 or V5 headers a profile flag taken from the fifth
 * letter.
 */
#include "lister/bmp.h"
#include "lister/listing_figures.h"

namespace {

// Compression 3 and 6 name bit fields; only then do the masks count.
bool bit_fields(std::uint32_t compression) {
    return compression == 3 || compression == 6;
}

}  // namespace

void figures_bmp(const BMP_INFO* info, std::int32_t length, LISTING_FIGURES* out) {
    // Five letters and the terminator; letters[4] is read again for the profile flag.
    char letters[6];
    bmp_flags(*info, length, letters);
    out->format = "BMP";
    out->id = info->id;
    out->flags = listing_flags(letters);
    out->length = length;
    out->width = info->width;
    out->height = info->height;
    const std::uint32_t colors = bmp_colors(*info);
    const int depth = bmp_depth(*info);
    // A colour count of 0xFFFFFFFF with a depth of 32 or more gives bits per pixel instead of a
    // count.
    if (colors == 0xFFFFFFFFu && depth >= 32) {
        // True colour, as the line shows it. See decisions: BMP true colour.
        out->bits_per_pixel = depth;
    } else {
        out->colors_from_count(colors);
    }

    // Only the Windows headers from Windows 3 on and OS/2 2.0 carry these;
    // each is null where the line leaves it out.
    const BMP_EXTRA* extra = info->extra.get();
    const bool windows = bmp_is_windows(info->id);
    // The extra block is used only when it exists and the header is a Windows one or OS/2 2.0.
    const bool fielded = extra != nullptr && (windows || info->id == OS2BMP20);
    if (fielded) out->number("compression", extra->compression);
    // The compression percentage is set only when the image is compressed and states an image
    // size.
    if (fielded && extra->compression != 0 && extra->image_size != 0) {
        out->compression_percent = bmp_compression(*info);
    }
    // If either resolution is non-zero, both are written; units are written only for OS/2 2.0.
    if (fielded && (extra->x_resolution != 0 || extra->y_resolution != 0)) {
        out->number("x_resolution", extra->x_resolution);
        out->number("y_resolution", extra->y_resolution);
        if (!windows) out->number("resolution_units", extra->units);
    } else {
        out->none("x_resolution");
        out->none("y_resolution");
    }
    // The important-colour count is left out when it is 0 or equals the colour count, for example
    // 256 of 256.
    if (fielded && extra->colors_important != 0 && extra->colors_important != colors) {
        out->number("colors_important", extra->colors_important);
    } else {
        out->none("colors_important");
    }
    // Non-Windows headers end here, so the keys below are absent rather than none.
    if (!windows) return;
    out->boolean("top_down", info->top_down);
    const bool masks = extra != nullptr && bit_fields(extra->compression);
    // Alpha follows the alpha mask even when the compression is not bit fields and the masks come
    // out as none.
    out->boolean("alpha", extra != nullptr && extra->alpha_mask != 0);
    if (masks) {
        out->number("red_mask", extra->red_mask);
        out->number("green_mask", extra->green_mask);
        out->number("blue_mask", extra->blue_mask);
        out->number("alpha_mask", extra->alpha_mask);
    } else {
        out->none("red_mask");
        out->none("green_mask");
        out->none("blue_mask");
        out->none("alpha_mask");
    }
    if (info->id == WINBMPV4 || info->id == WINBMPV5) {
        out->boolean("profile", letters[4] == 'P');
    }
}
