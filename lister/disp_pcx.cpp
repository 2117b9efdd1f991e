#include <algorithm>

#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/format_util.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/pcx.h"

namespace {

constexpr int compression_width = 7;
constexpr int resolution_width = 12;
constexpr std::int64_t PCX_HEADER_SIZE = 128;

}  // namespace

char pcx_palette_letter(std::uint16_t palette_info) {
    switch (palette_info) {
        case 1:
            return 'C';
        case 2:
            return 'G';
        default:
            return '?';
    }
}

// (file length - 128) x 100 / (raw bits / 8), each division truncating. A file
// shorter than its header holds no image data rather than nearly 4 GB of it;
// without a raw size there is nothing to divide by. See decisions: BMP and PCX
// compression figure without a raw size, and figure arithmetic.
std::optional<std::int64_t> pcx_compression(const PCX_HEADER* header, std::int32_t length) {
    return compression_figure(
        std::max<std::int64_t>(std::int64_t{length} - PCX_HEADER_SIZE, 0),
        raw_bits({header->width, header->height, header->bits, header->planes}));
}

void disp_pcx_line(const PCX_HEADER* header, const char* name, std::int32_t length) {
    disp_print_type(header->id, "PCX");
    const LINE_OUT out;
    out.ch(header->encoding == 1 ? 'R' : '?');  // "%c%c   "
    out.ch(pcx_palette_letter(header->palette_info));
    out.text("   ");
    disp_print_size(length, header->width, header->height);  // "%6ld %4u x %4u"
    const auto depth = static_cast<std::uint16_t>(header->planes * header->bits);
    disp_print_color_bits(depth);

    int tail = 1 + resolution_width;
    if (header->encoding == 1) {
        disp_print_compression(pcx_compression(header, length), 2);
        tail += compression_width;
    }
    out.text("CX");  // "CX%3u,CY%3u "
    out.number(unsigned{header->x_resolution}, 3);
    out.text(",CY");
    out.number(unsigned{header->y_resolution}, 3);
    out.ch(' ');
    disp_print_name(name, tail);
}
