#include <algorithm>

#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/tga.h"

namespace {

struct TGA_LETTERS {
    char compression;
    char color_kind;
};

TGA_LETTERS tga_letters(std::uint16_t image_type) {
    switch (image_type) {
        case 0:
            return {'-', '-'};
        case 1:
            return {'U', 'M'};
        case 2:
            return {'U', 'C'};
        case 3:
            return {'U', 'B'};
        case 9:
            return {'R', 'M'};
        case 10:
            return {'R', 'C'};
        case 11:
            return {'C', 'B'};
        case 32:
        case 33:
            return {'C', 'M'};
        default:
            return {'?', '?'};
    }
}

// Indexed by the low two bits of the interleave field, so every index from 0 to 3 has a letter.
constexpr char tga_interleave_letters[] = {'-', '2', '4', 'R'};

}  // namespace

bool tga_mapped(std::uint16_t type) {
    return type == 1 || type == 9 || type == 32 || type == 33;
}
bool tga_direct(std::uint16_t type) {
    return type == 2 || type == 3 || type == 10 || type == 11;
}
// The packed set overlaps the other two: type 9 is both mapped and packed, and 10 is both direct
// and packed.
bool tga_packed(std::uint16_t type) {
    return (type >= 9 && type <= 11) || type == 32 || type == 33;
}

void tga_flags(const TGA_HEADER* header, char letters[5]) {
    const TGA_LETTERS kind = tga_letters(header->image_type);
    // The first letter is 'N' only for image type 0.
    letters[0] = header->image_type == 0 ? 'N' : '-';
    letters[1] = kind.compression;
    letters[2] = kind.color_kind;
    letters[3] = tga_interleave_letters[header->interleave & 3];
    letters[4] = '\0';
}

std::optional<std::int64_t> tga_compression(const TGA_HEADER* header, std::int32_t length) {
    // A file that ends before its ID field and colour map are over holds no
    // image data. See decisions: figure arithmetic.
    const std::int64_t before_data = std::int64_t{18} + header->id_length + tga_map_size(header);
    return compression_figure(std::max<std::int64_t>(length - before_data, 0),
                              raw_bits({header->width, header->height, header->pixel_depth}));
}

void disp_tga_line(const TGA_HEADER* header, const char* name, std::int32_t length) {
    const std::uint16_t type = header->image_type;
    char letters[5];
    tga_flags(header, letters);

    disp_print_type(TARGA, "TARGA");
    const LINE_OUT out;
    out.text(letters);  // "%s "
    out.ch(' ');
    disp_print_size(length, header->width, header->height);  // "%6ld %4u x %4u"
    // The sets are checked in turn: a mapped type prints its map length, a direct type its colour
    // bits, and any other type (0 or unknown) a fixed placeholder.
    if (tga_mapped(type)) {
        out.text(" @ ");  // " @ %-5u "
        out.number_left(unsigned{header->map_length}, 5);
        out.ch(' ');
    } else if (tga_direct(type)) {
        disp_print_color_bits(header->pixel_depth);
    } else {
        out.text(" @ ---   ");
    }

    // With compression and an ID field, for example, the tail is 1 + 8 + 7 + 2 = 18.
    int tail = 1;
    if (tga_packed(type)) {
        out.ch(' ');
        disp_print_compression(tga_compression(header, length), 2);
        tail += 8;
    }
    out.ch('T');  // "T%-2d "
    out.number_left(int{type}, 2);
    out.text(" A");  // "A%1d "
    out.number(int{header->attribute_bits}, 1);
    out.ch(' ');
    // The "T%-2d " field is 4 characters and the "A%1d " field is 3.
    tail += 4 + 3;
    if (tga_direct(type) && header->map_type != 0) {
        // A colour map that a true-colour or grey image does not need.
        out.text("M ");
        tail += 2;
    }
    if (header->id_length != 0) {
        out.text("I ");
        tail += 2;
    }
    disp_print_name(name, tail);
}
