#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/img.h"
#include "lister/line_out.h"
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
    const LINE_OUT out;
    out.ch(header_bytes > 16 ? 'L' : '-');  // "%c"
    out.text("    ");                       // "    %6ld %4u x %4u @ "
    disp_print_size(length, header->line_width, header->lines);
    out.text(" @ ");
    out.number_left(unsigned{colors}, 3);  // "%-3u   "
    out.text("   ");

    disp_print_compression(img_compression(header, length), 0);
    out.text(" AS");  // " AS%3u/%-3u"
    out.number(unsigned{header->pixel_width}, 3);
    out.ch('/');
    out.number_left(unsigned{header->pixel_height}, 3);
    out.text(" P");  // " P%1u"
    out.number(unsigned{header->pattern_length}, 1);
    disp_print_name(name, 19);
}
