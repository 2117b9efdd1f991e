/*
 * Builds the PNG listing line: type, three flag letters, size and a depth of samples times bit
 * depth. Then come a samples field and optional palette and frame counts, whose returned widths
 * add to the tail given to disp_print_name.
 */
#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/png.h"

namespace {

// Grey types 0 and 4 give G and truecolour 2 and 6 give R; any other type gives P.
char color_letter(std::uint8_t color_type) {
    switch (color_type) {
        case 0:
        case 4:
            return 'G';
        case 2:
        case 6:
            return 'R';
        default:
            return 'P';
    }
}

// Types 4 and 6 carry their own alpha, so T for a transparency chunk can only show on the other
// types.
char alpha_letter(const PNG_HEADER& header) {
    if (header.color_type == 4 || header.color_type == 6) return 'A';
    return header.transparency ? 'T' : '-';
}

}  // namespace

// Colour kind, alpha (a channel, or T for a transparency chunk) and interlace.
void png_flags(const PNG_HEADER& header, char letters[4]) {
    letters[0] = color_letter(header.color_type);
    letters[1] = alpha_letter(header);
    letters[2] = header.interlace != 0 ? 'I' : '-';
    letters[3] = '\0';
}

void disp_png_line(const PNG_HEADER* header, const char* name, std::int32_t length) {
    disp_print_type(header->id, "PNG");
    char letters[4];
    png_flags(*header, letters);
    const LINE_OUT out;
    out.text(letters);  // "%s  "
    out.text("  ");
    disp_print_size(length, header->width, header->height);
    // The product goes through disp_print_color_bits, so under 20 bits it prints as a count and
    // from 20 up as bits.
    disp_print_color_bits(png_color_samples(header->color_type) * header->bit_depth);

    // Starts at 1 for the blank before the name.
    int tail = 1;
    tail += disp_print_samples(png_samples(header->color_type), header->bit_depth);
    if (header->palette_entries != 0) {
        tail += disp_print_tail_count("PL=", header->palette_entries, 3);
    }
    // Only APNG shows frames; "FR=" with four digits adds 8 columns.
    if (header->id == APNG) {
        tail += disp_print_tail_count("FR=", header->frames, 4);
    }
    disp_print_name(name, tail);
}
