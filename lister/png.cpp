#include "lister/png.h"

#include <array>
#include <cstring>

#include "common/status_texts.h"
#include "lister/color_depth.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"
#include "platform/posix/held_file.h"

const MODULE_BANNER png_banner = ZARVEL_BANNER("PNG (Portable Network Graphics) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY png_messages[] = {
    {PNG_NOT_PNG, "File is not a PNG format file."}, {PNG_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {PNG_EARLY_EOF, STATUS_TEXT_EARLY_EOF},          {PNG_BAD_HEADER, "Bad image header chunk."},
    {PNG_BAD_CHUNK, "Chunk length out of range."},
};
static_assert(status_table_valid(MODULE_PNG, png_messages));

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Signature, IHDR length and type, its 13 data bytes and its CRC.
constexpr long header_size = 8 + 8 + 13 + 4;
constexpr std::uint32_t ihdr_length = 13;
constexpr std::uint32_t largest_length = 0x7FFFFFFF;  // lengths and sizes are 31-bit
constexpr long chunk_crc_size = 4;
// Writers put a handful of chunks before the image data; a file that holds
// more is walked no further. See decisions: PNG chunk walk.
constexpr int chunk_walk_limit = 1024;

bool is_type(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// The bit depths each colour type allows.
bool valid_depth(std::uint8_t color_type, std::uint8_t depth) {
    switch (color_type) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Reads exactly bytes.size() bytes: 0, or the early end or access error.
STATUS read_exact(std::FILE* stream, std::span<std::uint8_t> bytes) {
    if (std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size()) return 0;
    return std::ferror(stream) ? PNG_ACCESS_ERROR : PNG_EARLY_EOF;
}

// Walks the chunk headers from the first after IHDR to the first image data
// (or the end chunk), noting the palette, transparency and animation control.
STATUS walk_chunks(std::FILE* stream, PNG_HEADER* header) {
    for (int step = 0; step < chunk_walk_limit; ++step) {
        std::array<std::uint8_t, 8> head{};
        if (const STATUS status = read_exact(stream, head); status != 0) return status;
        const std::uint32_t length = be32(&head[0]);
        const std::uint8_t* type = &head[4];
        if (length > largest_length) return PNG_BAD_CHUNK;
        if (is_type(type, "IDAT") || is_type(type, "IEND")) return 0;
        long skip = static_cast<long>(length) + chunk_crc_size;
        if (is_type(type, "PLTE")) {
            header->palette_entries = length / 3;
        } else if (is_type(type, "tRNS")) {
            header->transparency = true;
        } else if (is_type(type, "acTL") && length >= 8) {
            std::array<std::uint8_t, 8> control{};
            if (const STATUS status = read_exact(stream, control); status != 0) return status;
            header->id = APNG;
            header->frames = be32(&control[0]);
            header->plays = be32(&control[4]);
            skip -= 8;
        }
        if (std::fseek(stream, skip, SEEK_CUR) != 0) return PNG_ACCESS_ERROR;
    }
    return 0;
}

std::optional<SEARCH_VALUES> png_search_values(const PNG_HEADER& header) {
    return SEARCH_VALUES{header.height, header.width,
                         colors_of_bits(png_color_samples(header.color_type) * header.bit_depth)};
}

constexpr HEADER_FORMAT<PNG_HEADER> png_format{png_read_header, id_from_header, png_search_values,
                                               disp_png_line, figures_png};

}  // namespace

const FORMAT_ROW png_row = {"PNG", false, png_identify, make_header_record<png_format>};

std::uint32_t png_samples(std::uint8_t color_type) {
    switch (color_type) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

std::uint32_t png_color_samples(std::uint8_t color_type) {
    return (color_type == 2 || color_type == 6) ? 3 : 1;
}

STATUS png_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    // See decisions: identification of PNG, TIFF and WebP.
    if (extensions == nullptr || !fm_extension_exact_match(name, extensions)) return 0;
    // The file in hand is read from its view, as the other rows read it.
    std::FILE* stream = platform_open_read(name);
    if (stream == nullptr) return PNG_ACCESS_ERROR;
    std::array<std::uint8_t, png_signature.size()> signature{};
    const std::size_t got = std::fread(signature.data(), 1, signature.size(), stream);
    STATUS status = 0;
    if (got < signature.size()) {
        if (std::ferror(stream)) status = PNG_ACCESS_ERROR;
    } else if (signature == png_signature) {
        // The animation control chunk tells APNG apart, so that the front
        // end's type filter, which sees only this identifier, can select it.
        // A header that does not read is reported by the reader later.
        // See decisions: APNG at identification.
        PNG_HEADER header{};
        *id = png_read_header(stream, &header) == 0 ? header.id : PNG_STD;
    }
    if (std::fclose(stream) != 0 && status == 0 && *id != 0) status = PNG_ACCESS_ERROR;
    return status;
}

// See decisions: PNG header rules.
STATUS png_read_header(std::FILE* stream, PNG_HEADER* header) {
    *header = PNG_HEADER{};
    std::array<std::uint8_t, header_size> bytes{};
    if (const STATUS status = read_header_status(stream, bytes, PNG_EARLY_EOF, PNG_ACCESS_ERROR);
        status != 0) {
        return status;
    }
    if (!std::equal(png_signature.begin(), png_signature.end(), bytes.begin())) return PNG_NOT_PNG;
    const std::uint8_t* ihdr = &bytes[16];
    if (be32(&bytes[8]) != ihdr_length || !is_type(&bytes[12], "IHDR")) return PNG_BAD_HEADER;
    header->id = PNG_STD;
    header->width = be32(&ihdr[0]);
    header->height = be32(&ihdr[4]);
    header->bit_depth = ihdr[8];
    header->color_type = ihdr[9];
    header->interlace = ihdr[12];
    if (header->width == 0 || header->height == 0 || header->width > largest_length ||
        header->height > largest_length || !valid_depth(header->color_type, header->bit_depth) ||
        header->interlace > 1) {
        return PNG_BAD_HEADER;
    }
    return walk_chunks(stream, header);
}

const char* png_message(STATUS code) {
    return status_lookup(MODULE_PNG, png_messages, code);
}
