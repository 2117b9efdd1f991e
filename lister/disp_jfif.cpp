#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/jfif.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"

namespace {

const char* jfif_unit_name(std::uint16_t units) {
    switch (units) {
        case 1:
            return "dpi ";
        case 2:
            return "dpcm";
        default:
            return "????";
    }
}

// The coding process of the frame code: blank for baseline, E extended
// sequential, P progressive, L lossless; then A for arithmetic coding and H for
// a hierarchical frame, blank when not. Blanks keep the lines of baseline
// files as they always were. See decisions: JPEG listing line.
char process_letter(int frame) {
    switch (frame & 3) {
        case 0:
            return frame == 0xC0 ? ' ' : 'E';
        case 1:
            return 'E';
        case 2:
            return 'P';
        default:
            return 'L';
    }
}

}  // namespace

// Thumbnail, coding process, arithmetic coding and hierarchical frame.
void jfif_flags(const JFIF_INFO* info, char letters[5]) {
    const int frame = info->frame;
    const bool thumbnail = info->thumbnail_width != 0 && info->thumbnail_height != 0;
    letters[0] = thumbnail ? 'T' : '-';
    letters[1] = process_letter(frame);
    letters[2] = frame >= 0xC9 ? 'A' : ' ';
    letters[3] = (frame & 0x04) != 0 ? 'H' : ' ';
    letters[4] = '\0';
}

std::optional<std::int64_t> jfif_compression(const JFIF_INFO* info, std::int32_t length) {
    return compression_figure(
        length, raw_bits({info->width, info->height, info->components, info->precision}));
}

void disp_jfif_line(const JFIF_INFO* info, const char* name, std::int32_t length) {
    disp_print_type(info->id, "JFIF");
    char letters[5];
    jfif_flags(info, letters);
    const LINE_OUT out;
    out.text(letters);  // "%s "
    out.ch(' ');
    disp_print_size(length, info->width, info->height);  // "%6ld %4u x %4u"
    out.text(", ");                                      // ", %1d @%2d  "
    out.number(int{info->components}, 1);
    out.text(" @");
    out.number(int{info->precision}, 2);
    out.text("  ");

    disp_print_compression(jfif_compression(info, length), 0);
    const bool jfif = info->id == JFIF101 || info->id == JFIF1X;
    if (!jfif) {
        // Only JFIF names a density or an aspect.
        disp_print_name(name, 6);
    } else if (info->units != 0) {
        out.ch(' ');  // " %3u x%3u %s"
        out.number(unsigned{info->x_density}, 3);
        out.text(" x");
        out.number(unsigned{info->y_density}, 3);
        out.ch(' ');
        out.text(jfif_unit_name(info->units));
        disp_print_name(name, 20);
    } else {
        out.text(" AS");  // " AS%3u/%3u"
        out.number(unsigned{info->x_density}, 3);
        out.ch('/');
        out.number(unsigned{info->y_density}, 3);
        disp_print_name(name, 16);
    }
}
