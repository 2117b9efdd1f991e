/*
 * Fills the figures for a PNG header from the same flag letters as the line. It sets the size and
 * colour depth and records the colour type, samples, bit depth, alpha, transparency and interlace.
 * A palette count is given when entries exist, and frames and plays only for APNG.
 */
#include "lister/listing_figures.h"
#include "lister/png.h"

void figures_png(const PNG_HEADER* header, std::int32_t length, LISTING_FIGURES* out) {
    char letters[4];
    png_flags(*header, letters);
    out->format = "PNG";
    out->id = header->id;
    out->flags = listing_flags(letters);
    out->length = length;
    out->width = header->width;
    out->height = header->height;
    // Colour samples for the colour type times the bit depth per sample.
    out->colors_from_depth(png_color_samples(header->color_type) * header->bit_depth);
    // The line shows no compression figure: the image data is not read.
    out->number("color_type", header->color_type);
    out->number("samples", png_samples(header->color_type));
    out->number("bits_per_sample", header->bit_depth);
    // Colour types 4 and 6 carry an alpha sample.
    out->boolean("alpha", header->color_type == 4 || header->color_type == 6);
    out->boolean("transparency", header->transparency);
    out->boolean("interlaced", header->interlace != 0);
    if (header->palette_entries != 0) {
        out->number("palette_entries", header->palette_entries);
    } else {
        out->none("palette_entries");
    }
    if (header->id == APNG) {
        out->number("frames", header->frames);
        out->number("plays", header->plays);
    } else {
        out->none("frames");
        out->none("plays");
    }
}
