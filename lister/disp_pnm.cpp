#include <bit>
#include <cinttypes>
#include <cstdio>

#include "lister/disp.h"
#include "lister/listing_figures.h"
#include "lister/pnm.h"

namespace {
constexpr int maxval_width = 13;
constexpr int wide_count_width = 3;
}  // namespace

char pnm_form_letter(FORMAT_ID id) {
    const std::uint32_t family = format_family(id);
    if (family != FMT_PBM && family != FMT_PGM && family != FMT_PPM) return '-';
    return (id & 0xFFFFu) == 1 ? 'N' : 'R';
}

void disp_pnm_line(const PNM_HEADER* header, const char* name, std::int32_t length) {
    const std::uint32_t family = format_family(header->id);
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
            std::printf("PNM      ");
            break;
    }
    std::printf("%c    %6" PRId32 " %4" PRId32 " x %4" PRId32, pnm_form_letter(header->id), length,
                header->width, header->height);

    int tail = 1;
    switch (family) {
        case FMT_PBM:
            std::printf(" @ 2     ");
            break;
        case FMT_PGM:
            std::printf(" @ %-3" PRIu32 "   ", std::uint32_t{header->maxval} + 1);
            break;
        case FMT_PPM: {
            // Counted in 64 bits so that a large maxval shows its true count.
            // See decisions: PNM maxval.
            const std::uint64_t colors = pnm_ppm_colors(header->maxval);
            if (colors <= 99999) {
                std::printf(" @ %-5" PRIu64 " ", colors);
            } else if (std::has_single_bit(colors)) {
                std::printf(", %2d bit ", std::countr_zero(colors));
            } else {
                std::printf(" @ %" PRIu64 " ", colors);
                tail += wide_count_width;
            }
            break;
        }
        default:
            std::printf(" @ ---   ");
            break;
    }
    if (family == FMT_PGM || family == FMT_PPM) {
        std::printf("MaxVal = %3u ", static_cast<unsigned>(header->maxval));
        tail += maxval_width;
    }
    disp_print_name(name, tail);
}
