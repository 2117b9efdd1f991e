/*
 * Fills the figures for an IMG header: the header length converted to bytes, 2 to the power of the
 * planes as the colour count, the compression figure, and the pixel size and pattern length as
 * extra numbers.
 */
#include "lister/format_util.h"
#include "lister/img.h"
#include "lister/listing_figures.h"

void figures_img(const IMG_HEADER* header, std::int32_t length, LISTING_FIGURES* out) {
    // The length field counts two-byte units: 9 units give 18 bytes, which is over 16 and so flags
    // 'L'.
    const auto header_bytes = static_cast<std::uint16_t>(header->header_length * 2u);
    out->format = "IMG";
    out->id = header->id;
    out->flags = header_bytes > 16 ? "L" : "-";
    out->length = length;
    out->width = header->line_width;
    out->height = header->lines;
    // For example, 4 planes give 16 colours.
    out->colors = static_cast<std::uint16_t>(pow2_u32(header->planes));
    out->compression_percent = img_compression(header, length);
    out->number("header_bytes", header_bytes);
    out->number("pixel_width_um", header->pixel_width);
    out->number("pixel_height_um", header->pixel_height);
    out->number("pattern_length", header->pattern_length);
}
