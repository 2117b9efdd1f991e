/*
 * Prints the listing line for PBM, PGM and PPM headers. Any other family gets a fixed "PNM" type,
 * a '-' form letter and dashes where the colours would be. The family picks both the type name and
 * the colour field. PGM and PPM then add a MaxVal field, whose 13 columns join the tail passed to
 * disp_print_name.
 */
#include <bit>
#include <cinttypes>

#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/pnm.h"

namespace {
constexpr int maxval_width = 13;
}  // namespace

char pnm_form_letter(FORMAT_ID id) {
    const std::uint32_t family = format_family(id);
    if (family != FMT_PBM && family != FMT_PGM && family != FMT_PPM) return '-';
    // Within the three families, a low 16-bit variant of 1 prints N and any other variant prints
    // R.
    return (id & 0xFFFFu) == 1 ? 'N' : 'R';
}

void disp_pnm_line(const PNM_HEADER* header, const char* name, std::int32_t length) {
    const std::uint32_t family = format_family(header->id);
    const LINE_OUT out;
    switch (family) {
        case FMT_PBM:
            disp_print_type(header->id, "PBM");
            break;
        case FMT_PGM:
            disp_print_type(header->id, "PGM");
            break;
        case FMT_PPM:
            disp_print_type(header->id, "PPM");
            break;
        default:
            // Nine characters, the width that disp_print_type's "%-8s " takes.
            out.text("PNM      ");
            break;
    }
    out.ch(pnm_form_letter(header->id));  // "%c    %6" PRId32 " %4" PRId32 " x %4" PRId32
    out.text("    ");
    out.number(length, 6);
    out.ch(' ');
    out.number(header->width, 4);
    out.text(" x ");
    out.number(header->height, 4);

    int tail = 1;
    switch (family) {
        case FMT_PBM:
            // A bitmap always has two colours, padded to the width of a count field.
            out.text(" @ 2     ");
            break;
        case FMT_PGM:
            out.text(" @ ");  // " @ %-3" PRIu32 "   "
            // Levels are maxval plus one: a maxval of 255 prints 256.
            out.number_left(std::uint32_t{header->maxval} + 1, 3);
            out.text("   ");
            break;
        case FMT_PPM: {
            // Counted in 64 bits so that a large maxval shows its true count.
            // See decisions: PNM maxval.
            tail += disp_print_color_count(pnm_ppm_colors(header->maxval));
            break;
        }
        default:
            // The same nine columns as the PBM and PGM fields, with dashes in place of a count.
            out.text(" @ ---   ");
            break;
    }
    if (family == FMT_PGM || family == FMT_PPM) {
        out.text("MaxVal = ");  // "MaxVal = %3u "
        out.number(static_cast<unsigned>(header->maxval), 3);
        out.ch(' ');
        // "MaxVal = " plus three digits and a blank makes 9 + 3 + 1 = 13 columns.
        tail += maxval_width;
    }
    disp_print_name(name, tail);
}
