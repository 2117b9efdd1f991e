/*
 * Fills the figures for a PCX header: an encoding letter and a palette letter, the size, colours
 * from planes times bits, a compression figure for encoding 1, and the raw encoding, palette and
 * resolution numbers.
 */
#include "lister/listing_figures.h"
#include "lister/pcx.h"

void figures_pcx(const PCX_HEADER* header, std::int32_t length, LISTING_FIGURES* out) {
    // Any encoding other than 1 gives '?'.
    const char letters[] = {header->encoding == 1 ? 'R' : '?',
                            pcx_palette_letter(header->palette_info), '\0'};
    out->format = "PCX";
    out->id = header->id;
    out->flags = letters;
    out->length = length;
    out->width = header->width;
    out->height = header->height;
    // For example, 4 planes of 1 bit give a depth of 4, and 3 planes of 8 bits give 24.
    out->colors_from_depth(static_cast<std::uint16_t>(header->planes * header->bits));
    if (header->encoding == 1) out->compression_percent = pcx_compression(header, length);
    out->number("encoding", header->encoding);
    out->number("palette_info", header->palette_info);
    out->number("x_resolution", header->x_resolution);
    out->number("y_resolution", header->y_resolution);
}
