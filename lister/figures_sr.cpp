/*
 * Fills the figures for a Sun raster header with the same letters and compression helper as the
 * line. Width, height and map length count as signed 32-bit values and depth as signed 16-bit. The
 * compression percentage is set only for type 2, and the map length only when a colour map exists.
 */
#include "lister/listing_figures.h"
#include "lister/sr.h"

void figures_sr(const SR_HEADER* header, std::int32_t length, LISTING_FIGURES* out) {
    // The 32-bit fields count as the signed values the line prints.
    const auto as_signed = [](std::uint32_t value) {
        return std::int64_t{static_cast<std::int32_t>(value)};
    };
    const auto depth = static_cast<std::int16_t>(header->depth);
    const char letters[] = {sr_type_letter(header->type), sr_map_letter(header->map_type), '\0'};
    out->format = "SUNRAS";
    out->id = SUNRAS;
    out->flags = letters;
    out->length = length;
    out->width = as_signed(header->width);
    out->height = as_signed(header->height);
    out->colors_from_depth(depth);
    out->number("ras_type", header->type);
    out->number("map_type", header->map_type);
    // Type 2 is the byte-encoded type, the same test as disp_sr_line.
    if (header->type == 2) out->compression_percent = sr_compression(header);
    if (header->map_type != 0) {
        out->number("map_length", as_signed(header->map_length));
    } else {
        out->none("map_length");
    }
}
