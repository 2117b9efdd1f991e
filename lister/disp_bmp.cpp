#include <bit>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "lister/bmp.h"
#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"

namespace {

constexpr int compression_width = 6;
constexpr int win3_resolution_width = 10;
constexpr int os2_resolution_width = 14;
constexpr int win3_important_width = 6;
constexpr int os2_important_width = 5;

// Counts and figures are unsigned 32-bit values and print as such.
unsigned long as_ulong(std::uint32_t value) {
    return value;
}

// Windows compression: run-length 8 and 4 bits, bit fields (with or without
// alpha), JPEG and PNG; none is '-', any other value '?'.
char compression_letter(std::uint32_t compression) {
    switch (compression) {
        case 0:
            return '-';
        case 1:
            return '8';
        case 2:
            return '4';
        case 3:
        case 6:
            return 'B';
        case 4:
            return 'J';
        case 5:
            return 'P';
        default:
            return '?';
    }
}

// The colour space tags of a 108- or 124-byte header that name a profile.
constexpr std::uint32_t PROFILE_LINKED = 0x4C494E4B;    // "LINK"
constexpr std::uint32_t PROFILE_EMBEDDED = 0x4D424544;  // "MBED"

// Sets letters to the given ones, NUL-ended (at most five).
void set_letters(char letters[6], std::initializer_list<char> chosen) {
    std::size_t used = 0;
    for (const char letter : chosen) letters[used++] = letter;
    letters[used] = '\0';
}

}  // namespace

// The flag letters; the line pads them to five columns. WIN3BMP keeps blank
// columns for top-down and alpha, so the lines of the files listed before
// stay as they were.
void bmp_flags(const BMP_INFO& info, std::int32_t length, char letters[6]) {
    const BMP_EXTRA* extra = info.extra.get();
    if (extra == nullptr) {
        switch (info.id) {
            case WIN3BMP:
                set_letters(letters, {'-', '-', info.top_down ? 'T' : ' '});
                break;
            case WINBMPV2:
            case WINBMPV3:
            case WINBMPV4:
            case WINBMPV5:
                set_letters(letters, {'-', '-', info.top_down ? 'T' : '-', '-', '-'});
                break;
            case OS2BMP20:
                set_letters(letters, {'-', '-', '-', '-'});
                break;
            default:
                set_letters(letters, {'-'});
                break;
        }
        return;
    }
    const char size_differs = extra->file_size != static_cast<std::uint32_t>(length) ? 'E' : '-';
    switch (info.id) {
        case WIN2BMP:
            set_letters(letters, {extra->flag != 0 ? 'D' : '-'});
            break;
        case OS2BMP11:
            set_letters(letters, {size_differs});
            break;
        case WIN3BMP:
            set_letters(letters, {size_differs, compression_letter(extra->compression),
                                  info.top_down ? 'T' : ' ', extra->alpha_mask != 0 ? 'A' : ' '});
            break;
        case WINBMPV2:
        case WINBMPV3:
        case WINBMPV4:
        case WINBMPV5: {
            const bool profile =
                extra->color_space == PROFILE_LINKED || extra->color_space == PROFILE_EMBEDDED;
            set_letters(letters, {size_differs, compression_letter(extra->compression),
                                  info.top_down ? 'T' : '-', extra->alpha_mask != 0 ? 'A' : '-',
                                  profile ? 'P' : '-'});
            break;
        }
        default:
            set_letters(letters, {size_differs, extra->compression != 0 ? 'C' : '-',
                                  extra->color_encoding != 0 ? '?' : 'R',
                                  extra->rendering != 0 ? 'H' : '-'});
            break;
    }
}

namespace {

void print_flags(const BMP_INFO& info, std::int32_t length) {
    char letters[6];
    bmp_flags(info, length, letters);
    // Four letters and a blank, or the five of the later Windows headers;
    // those fill the column, so a length of six digits gets a blank of its own
    // rather than running into them. See decisions: later Windows bitmap headers.
    const LINE_OUT out;
    if (std::strlen(letters) < 5) {
        out.text_left(letters, 4);  // "%-4s "
        out.ch(' ');
    } else {
        out.text(letters);  // "%s " or "%s"
        if (length > 99999) out.ch(' ');
    }
}

// image size x 100 / (raw bits / 8); without a raw size there is nothing to
// divide by. See decisions: BMP and PCX compression figure without a raw size,
// and figure arithmetic.
}  // namespace

std::optional<std::int64_t> bmp_compression(const BMP_INFO& info) {
    return compression_figure(info.extra->image_size,
                              raw_bits({info.width, info.height, info.planes, info.bits}));
}

void disp_bmp_line(const BMP_INFO* info, const char* name, std::int32_t length) {
    disp_print_type(info->id, "BMP");
    print_flags(*info, length);
    disp_print_size(length, as_ulong(info->width), as_ulong(info->height));
    const LINE_OUT out;

    int tail = 1;
    const std::uint32_t colors = bmp_colors(*info);
    const int depth = bmp_depth(*info);
    if (colors == 0xFFFFFFFFu && depth >= 32) {
        // True colour. See decisions: BMP true colour.
        out.text(", ");  // ", %2d bit "
        out.number(depth, 2);
        out.text(" bit ");
    } else {
        tail += disp_print_color_count(colors);
    }

    const BMP_EXTRA* extra = info->extra.get();
    const bool win3 = bmp_is_windows(info->id);
    if (extra != nullptr && (win3 || info->id == OS2BMP20)) {
        if (extra->compression != 0 && extra->image_size != 0) {
            disp_print_compression(bmp_compression(*info), 1);
            tail += compression_width;
        }
        if (extra->x_resolution != 0 || extra->y_resolution != 0) {
            if (win3) {
                out.ch('X');  // "X%3ld,Y%3ld "
                out.number(static_cast<long>(extra->x_resolution), 3);
                out.text(",Y");
                out.number(static_cast<long>(extra->y_resolution), 3);
                out.ch(' ');
                tail += win3_resolution_width;
            } else {
                out.ch('X');  // "X%3ld,Y%3ld dp%c "
                out.number(static_cast<long>(extra->x_resolution), 3);
                out.text(",Y");
                out.number(static_cast<long>(extra->y_resolution), 3);
                out.text(" dp");
                out.ch(extra->units == 0 ? 'm' : '?');
                out.ch(' ');
                tail += os2_resolution_width;
            }
        }
        if (extra->colors_important != 0 && extra->colors_important != colors) {
            if (win3) {
                out.text("I-");  // "I-%3lu "
                out.number(as_ulong(extra->colors_important), 3);
                out.ch(' ');
                tail += win3_important_width;
            } else {
                out.ch('I');  // "I%-3lu "
                out.number_left(as_ulong(extra->colors_important), 3);
                out.ch(' ');
                tail += os2_important_width;
            }
        }
    }
    disp_print_name(name, tail);
}
