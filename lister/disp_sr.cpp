/*
 * Prints the Sun raster listing line and supplies the letter and compression helpers that
 * figures_sr.cpp also calls. disp_sr_line writes the type marker, the type and map letters, the
 * length, the width by height and the colour bits. It then adds a compression figure for the
 * byte-encoded type and a map length when a colour map is present. The width of those optional
 * fields is summed into tail, which disp_print_name receives.
 */
#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/sr.h"

// Any raster type not listed, other than 0xFFFF, prints as '?'.
char sr_type_letter(std::uint16_t type) {
    switch (type) {
        case 0:
            return 'O';
        case 1:
            return 'S';
        case 2:
            return 'C';
        case 3:
            return 'R';
        case 4:
            return 'T';
        case 5:
            return 'I';
        case 0xFFFF:
            return 'E';
        default:
            return '?';
    }
}

char sr_map_letter(std::uint16_t map_type) {
    switch (map_type) {
        case 0:
            return '-';
        case 1:
            return 'V';
        case 2:
            return 'R';
        default:
            return '?';
    }
}

namespace {

// Only a raster of this type gets a compression figure on the line; figures_sr.cpp tests the same
// value 2 directly.
constexpr std::uint16_t SR_BYTE_ENCODED = 2;

}  // namespace

// The header's data length, not the file's, is the packed size.
std::optional<std::int64_t> sr_compression(const SR_HEADER* header) {
    return compression_figure(header->data_length,
                              raw_bits({header->width, header->height, header->depth}));
}

void disp_sr_line(const SR_HEADER* header, const char* name, std::int32_t length) {
    // The 32-bit fields are printed as the signed longs they were read into.
    const auto as_long = [](std::uint32_t value) {
        // Through int32_t first, so a field of 0xFFFFFFFF prints as -1 rather than 4294967295.
        return static_cast<long>(static_cast<std::int32_t>(value));
    };
    // The low 16 bits are taken as signed, so a depth of 0xFFFF reaches disp_print_color_bits as
    // -1.
    const auto depth = static_cast<std::int16_t>(header->depth);

    disp_print_type(SUNRAS, "SUNRAS");
    const LINE_OUT out;
    out.ch(sr_type_letter(header->type));     // "%c"
    out.ch(sr_map_letter(header->map_type));  // "%c   "
    out.text("   ");
    out.number(static_cast<long>(length), 6);  // "%6ld "
    out.ch(' ');
    out.number(as_long(header->width), 4);  // "%4ld x %4ld"
    out.text(" x ");
    out.number(as_long(header->height), 4);
    disp_print_color_bits(depth);

    // The tail ends as 1, 8, 11 or 18, depending on which optional fields were written.
    int tail = 1;
    if (header->type == SR_BYTE_ENCODED) {
        disp_print_compression(sr_compression(header), 2);
        tail += 7;
    }
    if (header->map_type != 0) {
        out.text("ML=");  // "ML=%-5ld  "
        out.number_left(as_long(header->map_length), 5);
        out.text("  ");
        // "ML=" is 3, the left-aligned number at least 5, and the two spaces 2, which makes 10.
        tail += 10;
    }
    disp_print_name(name, tail);
}
