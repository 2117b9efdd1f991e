/*
 * Fills the figures for a PBM, PGM or PPM header. The format name and colour count follow the
 * family taken from the id, and maxval is kept only for the grey and colour families.
 */
#include "lister/listing_figures.h"
#include "lister/pnm.h"

void figures_pnm(const PNM_HEADER* header, std::int32_t length, LISTING_FIGURES* out) {
    const std::uint32_t family = format_family(header->id);
    // Any family outside the three is named "PNM".
    out->format = family == FMT_PBM   ? "PBM"
                  : family == FMT_PGM ? "PGM"
                  : family == FMT_PPM ? "PPM"
                                      : "PNM";
    out->id = header->id;
    out->flags.assign(1, pnm_form_letter(header->id));
    out->length = length;
    out->width = header->width;
    out->height = header->height;
    switch (family) {
        case FMT_PBM:
            out->colors = 2;
            break;
        case FMT_PGM:
            // Computed in 64 bits, so maxval 255 gives 256 colours and 65535 gives 65536.
            out->colors = std::uint64_t{header->maxval} + 1;
            break;
        case FMT_PPM:
            out->colors_from_count(pnm_ppm_colors(header->maxval));
            break;
        // Other families leave colors unset.
        default:
            break;
    }
    if (family == FMT_PGM || family == FMT_PPM) {
        out->number("maxval", header->maxval);
    } else {
        out->none("maxval");
    }
}
