#include "lister/jfif.h"
#include "lister/listing_figures.h"

void figures_jfif(const JFIF_INFO* info, std::int32_t length, LISTING_FIGURES* out) {
    out->format = "JFIF";
    out->id = info->id;
    const bool thumbnail = info->thumbnail_width != 0 && info->thumbnail_height != 0;
    out->flags = thumbnail ? "T" : "-";
    out->length = length;
    out->width = info->width;
    out->height = info->height;
    // The line shows components @ precision rather than one colour figure.
    out->bits_per_pixel = std::int64_t{info->components} * info->precision;
    out->compression_percent = jfif_compression(info, length);
    out->number("components", info->components);
    out->number("precision", info->precision);
    out->number("density_units", info->units);
    out->number("x_density", info->x_density);
    out->number("y_density", info->y_density);
    out->boolean("thumbnail", thumbnail);
}
