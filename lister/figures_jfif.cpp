#include "lister/jfif.h"
#include "lister/listing_figures.h"

namespace {

// The coding process by the letter the line shows for it.
const char* process_name(char letter) {
    switch (letter) {
        case 'E':
            return "extended";
        case 'P':
            return "progressive";
        case 'L':
            return "lossless";
        default:
            return "baseline";
    }
}

}  // namespace

void figures_jfif(const JFIF_INFO* info, std::int32_t length, LISTING_FIGURES* out) {
    char letters[5];
    jfif_flags(info, letters);
    out->format = "JFIF";
    out->id = info->id;
    out->flags = listing_flags(letters);
    out->length = length;
    out->width = info->width;
    out->height = info->height;
    // The line shows components @ precision rather than one colour figure.
    out->bits_per_pixel = std::int64_t{info->components} * info->precision;
    out->compression_percent = jfif_compression(info, length);
    out->number("components", info->components);
    out->number("precision", info->precision);
    out->text("coding_process", process_name(letters[1]));
    out->boolean("arithmetic", letters[2] == 'A');
    out->boolean("hierarchical", letters[3] == 'H');
    // Only JFIF names a density or an aspect; the other kinds leave it out.
    if (info->id == JFIF101 || info->id == JFIF1X) {
        out->number("density_units", info->units);
        out->number("x_density", info->x_density);
        out->number("y_density", info->y_density);
    } else {
        out->none("density_units");
        out->none("x_density");
        out->none("y_density");
    }
    out->boolean("thumbnail", letters[0] == 'T');
}
