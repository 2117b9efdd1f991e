/*
 * Fills the figures for a TARGA header with the flag letters, type sets and compression figure
 * used by the line. Colours come from the map length or the pixel depth according to the type set,
 * and the type, attribute bits, interleave and unneeded-map flag follow.
 */
#include "lister/format_util.h"
#include "lister/listing_figures.h"
#include "lister/tga.h"

void figures_tga(const TGA_HEADER* header, std::int32_t length, LISTING_FIGURES* out) {
    const std::uint16_t type = header->image_type;
    char letters[5];
    tga_flags(header, letters);
    out->format = "TARGA";
    out->id = TARGA;
    out->flags = letters;
    out->length = length;
    out->width = header->width;
    out->height = header->height;
    // Mapped types count map entries as colours, direct types use the pixel depth, and other types
    // leave colors unset.
    if (tga_mapped(type)) {
        out->colors = header->map_length;
    } else if (tga_direct(type)) {
        out->colors_from_depth(header->pixel_depth);
    }
    if (tga_packed(type)) out->compression_percent = tga_compression(header, length);
    out->number("targa_type", type);
    out->number("attribute_bits", header->attribute_bits);
    // Only the low two bits, the same ones the interleave letter is chosen by.
    out->number("interleave", header->interleave & 3);
    // M: a colour map that a true-colour or grey image does not need.
    out->boolean("unneeded_map", tga_direct(type) && header->map_type != 0);
    out->number("id_length", header->id_length);
}
