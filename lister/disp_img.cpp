#include <cinttypes>
#include <cstdio>

#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/img.h"
#include "lister/listing_figures.h"

std::optional<std::int64_t> img_compression(const IMG_HEADER* header, std::int32_t length) {
    const auto header_bytes = static_cast<std::uint16_t>(header->header_length * 2u);
    // A file shorter than its header gives a negative figure. See decisions:
    // figure arithmetic.
    return compression_figure(std::int64_t{length} - header_bytes,
                              raw_bits({header->line_width, header->lines, header->planes}));
}

void disp_img_line(const IMG_HEADER* header, const char* name, std::int32_t length) {
    // The header length is counted in words; its byte size wraps at 16 bits.
    const auto header_bytes = static_cast<std::uint16_t>(header->header_length * 2u);
    const auto colors = static_cast<std::uint16_t>(pow2_u32(header->planes));

    disp_print_type(header->id, "IMG");
    std::printf("%c", header_bytes > 16 ? 'L' : '-');
    std::printf("    %6ld", static_cast<long>(length));
    std::printf(" %4u x %4u @ ", unsigned{header->line_width}, unsigned{header->lines});
    std::printf("%-3u   ", unsigned{colors});

    const auto figure = img_compression(header, length);
    if (figure) {
        std::printf("C~%-3" PRId64, *figure);
    } else {
        // See decisions: compression figure of an empty image.
        std::printf("C~-- ");
    }
    std::printf(" AS%3u/%-3u", unsigned{header->pixel_width}, unsigned{header->pixel_height});
    std::printf(" P%1u", unsigned{header->pattern_length});
    disp_print_name(name, 19);
}
