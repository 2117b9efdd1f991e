/*
 * Turns a parsed TIFF header into the figures of its listing line. The shared fields come first,
 * then the named values, and photometric and palette are written as none where the header lacks
 * them.
 */
#include "lister/listing_figures.h"
#include "lister/tiff.h"

void figures_tiff(const TIFF_INFO* info, std::int32_t length, LISTING_FIGURES* out) {
    char letters[5];
    tiff_flags(*info, letters);
    out->format = "TIFF";
    out->id = info->id;
    out->flags = listing_flags(letters);
    out->length = length;
    out->width = info->width;
    out->height = info->height;
    // Depth is the colour-sample count times bits per sample, for example 3 samples of 8 bits give
    // 24.
    out->colors_from_depth(tiff_color_samples(*info) * info->bits);
    // No compression figure: the strips are never read.
    const bool little = info->id == TIFF_II || info->id == BTIFF_II;
    // Only the two little-endian identifiers, classic and BigTIFF, print II; TIFF_MM and BTIFF_MM
    // print MM.
    out->text("byte_order", little ? "II" : "MM");
    out->boolean("bigtiff", info->id == BTIFF_II || info->id == BTIFF_MM);
    out->number("compression", info->compression);
    // A header without a photometric value carries the TIFF_NO_PHOTOMETRIC marker, so the figure
    // is none rather than a number.
    if (info->photometric != TIFF_NO_PHOTOMETRIC) {
        out->number("photometric", info->photometric);
    } else {
        out->none("photometric");
    }
    out->number("samples", info->samples);
    out->number("bits_per_sample", info->bits);
    out->number("extra_samples", info->extra_samples);
    // A count of 0 means no colour map, so the figure is none.
    if (info->color_map_entries != 0) {
        out->number("palette_entries", info->color_map_entries);
    } else {
        out->none("palette_entries");
    }
    out->number("images", info->images);
    out->boolean("chain_broken", info->chain_broken);
}
