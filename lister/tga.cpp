/*
 * Recognises Targa files, which have no magic number, by an exact extension match and a known
 * image-type byte. It then reads the 18-byte little-endian header and seeks past the image ID and
 * the colour map. The search colour count depends on the image type: colour-mapped types use the
 * map length, while true-colour and grey types use two to the pixel depth. tga_format bundles
 * these functions for make_header_record, which the format row hands to the shared listing code.
 */
#include "lister/tga.h"

#include <array>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"

const MODULE_BANNER tga_banner = ZARVEL_BANNER("TGA (Targa) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY tga_messages[] = {
    {TGA_NOT_TGA, "File is not a TGA format file."},
    {TGA_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {TGA_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_TGA, tga_messages));

constexpr long TGA_HEADER_SIZE = 18;

// Colours of a true-colour or grey image: a depth of 32 bits or more cannot be
// counted and compares above every number.
std::uint32_t tga_depth_colors(std::uint16_t depth) {
    // For example, a depth of 24 gives 16777216 colours.
    return depth >= 32 ? 0xFFFFFFFFu : pow2_u32(depth);
}

// The search colours by image type; empty for a type identification lets not
// through.
std::optional<std::uint32_t> tga_search_colors(const TGA_HEADER& header) {
    switch (header.image_type) {
        case 0:
            // Type 0 carries no image data; the colour map's length is used if there is a map,
            // then the pixel depth, and otherwise 0.
            if (header.map_type != 0) return header.map_length;
            if (header.pixel_depth != 0) return tga_depth_colors(header.pixel_depth);
            return 0;
        case 1:
        case 9:
        case 32:
        case 33:
            return header.map_length;
        case 2:
        case 3:
        case 10:
        case 11:
            return tga_depth_colors(header.pixel_depth);
        default:
            // The cases above are the same nine types that tga_known_type accepts, so this branch
            // is reached only when the type byte differs from the one seen at identification.
            return std::nullopt;
    }
}

std::optional<SEARCH_VALUES> tga_search_values(const TGA_HEADER& header) {
    const std::optional<std::uint32_t> colors = tga_search_colors(header);
    if (!colors) {
        // The file may have changed since identification. The engine then skips
        // the file.
        std::fprintf(stderr, "\nERROR: internal error, bad Targa ID.\n");
        return std::nullopt;
    }
    return SEARCH_VALUES{header.height, header.width, *colors};
}

constexpr HEADER_FORMAT<TGA_HEADER> tga_format{tga_read_header, fixed_id<TARGA>, tga_search_values,
                                               disp_tga_line, figures_tga};

}  // namespace

const FORMAT_ROW tga_row = {"TARGA", false, tga_identify, make_header_record<tga_format>};

bool tga_known_type(unsigned image_type) {
    switch (image_type) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 9:
        case 10:
        case 11:
        case 32:
        case 33:
            return true;
        default:
            return false;
    }
}

std::uint16_t tga_map_size(const TGA_HEADER* header) {
    // The product wraps in 16 bits. For example, 256 entries of 24 bits give 6144 bits, which is
    // 768 bytes, but 4096 entries of 32 bits give 131072, which wraps to 0.
    const auto bits = static_cast<std::uint16_t>(header->map_length * header->map_entry_size);
    return static_cast<std::uint16_t>(bits / 8);
}

STATUS tga_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    // The extension check runs on every call; only a file that passes it is opened and probed.
    if (!fm_extension_exact_match(name, extensions)) return 0;
    std::array<std::uint8_t, 4> start{};
    if (const auto refused = probe_refusal(name, start, TGA_ACCESS_ERROR)) return *refused;
    // Byte 2 of the header is the image-type byte.
    if (tga_known_type(start[2])) *id = TARGA;
    return 0;
}

STATUS tga_read_header(std::FILE* stream, TGA_HEADER* header) {
    std::array<std::uint8_t, TGA_HEADER_SIZE> bytes{};
    if (const STATUS status = read_header_status(stream, bytes, TGA_EARLY_EOF, TGA_ACCESS_ERROR);
        status != 0) {
        return status;
    }
    header->id_length = bytes[0];
    header->map_type = bytes[1];
    header->image_type = bytes[2];
    header->map_first = le16(&bytes[3]);
    header->map_length = le16(&bytes[5]);
    header->map_entry_size = bytes[7];
    header->x_origin = le16(&bytes[8]);
    header->y_origin = le16(&bytes[10]);
    header->width = le16(&bytes[12]);
    header->height = le16(&bytes[14]);
    header->pixel_depth = bytes[16];
    header->descriptor = bytes[17];
    // For example, a descriptor of 0x48 gives attribute bits 8 and interleave 1.
    header->attribute_bits = header->descriptor & 0x0F;
    header->interleave = (header->descriptor & 0xC0) >> 6;
    // The image data follows the 18-byte header, the ID field and the colour map. For example, an
    // ID length of 0 and a 768-byte map put the data at 786. The sum is kept in 16 bits.
    const auto data_start =
        static_cast<std::uint16_t>(TGA_HEADER_SIZE + header->id_length + tga_map_size(header));
    if (std::fseek(stream, data_start, SEEK_SET) != 0) return TGA_ACCESS_ERROR;
    return 0;
}

const char* tga_message(STATUS code) {
    return status_lookup(MODULE_TGA, tga_messages, code);
}
