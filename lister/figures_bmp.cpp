#include "lister/bmp.h"
#include "lister/listing_figures.h"

void figures_bmp(const BMP_INFO* info, std::int32_t length, LISTING_FIGURES* out) {
    char letters[6];
    bmp_flags(*info, length, letters);
    out->format = "BMP";
    out->id = info->id;
    out->flags = letters;
    out->length = length;
    out->width = info->width;
    out->height = info->height;
    const std::uint32_t colors = bmp_colors(*info);
    out->colors_from_count(colors);

    // Only Windows 3 and OS/2 2.0 headers carry these; each is null where the
    // line leaves it out.
    const BMP_EXTRA* extra = info->extra.get();
    const bool win3 = info->id == WIN3BMP;
    const bool fielded = extra != nullptr && (win3 || info->id == OS2BMP20);
    if (fielded) out->number("compression", extra->compression);
    if (fielded && extra->compression != 0 && extra->image_size != 0) {
        out->compression_percent = bmp_compression(*info);
    }
    if (fielded && (extra->x_resolution != 0 || extra->y_resolution != 0)) {
        out->number("x_resolution", extra->x_resolution);
        out->number("y_resolution", extra->y_resolution);
        if (!win3) out->number("resolution_units", extra->units);
    } else {
        out->none("x_resolution");
        out->none("y_resolution");
    }
    if (fielded && extra->colors_important != 0 && extra->colors_important != colors) {
        out->number("colors_important", extra->colors_important);
    } else {
        out->none("colors_important");
    }
}
