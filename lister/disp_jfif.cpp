#include <cinttypes>
#include <cstdio>

#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/jfif.h"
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
    std::printf("%s ", letters);
    std::printf("%6ld", static_cast<long>(length));
    std::printf(" %4u x %4u", unsigned{info->width}, unsigned{info->height});
    std::printf(", %1d @%2d  ", int{info->components}, int{info->precision});

    const auto figure = jfif_compression(info, length);
    if (figure) {
        std::printf("C~%-3" PRId64, *figure);
    } else {
        // See decisions: compression figure of an empty image.
        std::printf("C~-- ");
    }
    const bool jfif = info->id == JFIF101 || info->id == JFIF1X;
    if (!jfif) {
        // Only JFIF names a density or an aspect.
        disp_print_name(name, 6);
    } else if (info->units != 0) {
        std::printf(" %3u x%3u %s", unsigned{info->x_density}, unsigned{info->y_density},
                    jfif_unit_name(info->units));
        disp_print_name(name, 20);
    } else {
        std::printf(" AS%3u/%3u", unsigned{info->x_density}, unsigned{info->y_density});
        disp_print_name(name, 16);
    }
}
