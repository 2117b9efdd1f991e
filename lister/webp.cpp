#include "lister/webp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "common/status_texts.h"
#include "lister/color_depth.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"

const MODULE_BANNER webp_banner = ZARVEL_BANNER("WEBP (WebP) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY webp_messages[] = {
    {WEBP_NOT_WEBP, "File is not a WebP format file."},
    {WEBP_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {WEBP_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
    {WEBP_BAD_HEADER, "Bad bitstream header."},
};
static_assert(status_table_valid(MODULE_WEBP, webp_messages));

// RIFF header, the first chunk's header and the first ten bytes of its data.
constexpr long header_size = 12 + 8 + 10;
constexpr long first_chunk = 12;
constexpr long chunk_header_size = 8;
// Animations of more frames are counted no further. See decisions: WebP chunk walk.
constexpr std::uint32_t chunk_walk_limit = 65536;

constexpr std::uint8_t vp8l_signature = 0x2F;
constexpr std::array<std::uint8_t, 3> vp8_start_code = {0x9D, 0x01, 0x2A};

enum : std::uint8_t {
    FLAG_ANIMATION = 0x02,
    FLAG_XMP = 0x04,
    FLAG_EXIF = 0x08,
    FLAG_ALPHA = 0x10,
    FLAG_ICC = 0x20,
};

bool is_fourcc(const std::uint8_t* bytes, const char* name) {
    return std::memcmp(bytes, name, 4) == 0;
}

std::uint32_t le24(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
}

// A simple lossy file: the key frame's tag, start code and 14-bit sizes.
STATUS read_vp8(const std::uint8_t* data, WEBP_INFO* info) {
    const bool key_frame = (data[0] & 1) == 0;
    if (!key_frame || !std::equal(vp8_start_code.begin(), vp8_start_code.end(), data + 3)) {
        return WEBP_BAD_HEADER;
    }
    info->id = WEBP_VP8;
    info->width = le16(data + 6) & 0x3FFFu;
    info->height = le16(data + 8) & 0x3FFFu;
    return (info->width == 0 || info->height == 0) ? WEBP_BAD_HEADER : 0;
}

// A simple lossless file: signature byte, then sizes less one in 14 bits
// each, the alpha hint and a version that must be 0.
STATUS read_vp8l(const std::uint8_t* data, WEBP_INFO* info) {
    const std::uint32_t bits = le32(data + 1);
    if (data[0] != vp8l_signature || (bits >> 29) != 0) return WEBP_BAD_HEADER;
    info->id = WEBP_LL;
    info->width = (bits & 0x3FFFu) + 1;
    info->height = ((bits >> 14) & 0x3FFFu) + 1;
    info->alpha = ((bits >> 28) & 1u) != 0;
    return 0;
}

STATUS read_exact(std::FILE* stream, std::span<std::uint8_t> bytes) {
    if (std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size()) return 0;
    return std::ferror(stream) ? WEBP_ACCESS_ERROR : WEBP_EARLY_EOF;
}

// Counts the frame chunks of an animation and reads its loop count, walking
// the chunk headers from the second chunk to the end of the RIFF form. A chunk
// cut short ends the walk with what was counted.
STATUS walk_animation(std::FILE* stream, std::uint64_t position, std::uint64_t end,
                      WEBP_INFO* info) {
    for (std::uint32_t step = 0; step < chunk_walk_limit; ++step) {
        if (position + chunk_header_size > end) return 0;
        if (std::fseek(stream, static_cast<long>(position), SEEK_SET) != 0) {
            return WEBP_ACCESS_ERROR;
        }
        std::array<std::uint8_t, chunk_header_size> head{};
        if (const STATUS status = read_exact(stream, head); status != 0) {
            return status == WEBP_EARLY_EOF ? 0 : status;
        }
        const std::uint32_t size = le32(&head[4]);
        if (is_fourcc(head.data(), "ANMF")) {
            ++info->frames;
        } else if (is_fourcc(head.data(), "ANIM") && size >= 6) {
            std::array<std::uint8_t, 6> anim{};
            if (const STATUS status = read_exact(stream, anim); status != 0) {
                return status == WEBP_EARLY_EOF ? 0 : status;
            }
            info->loops = le16(&anim[4]);
        }
        // Chunks are padded to an even length.
        position += chunk_header_size + std::uint64_t{size} + (size & 1u);
    }
    return 0;
}

std::optional<SEARCH_VALUES> webp_search_values(const WEBP_INFO& info) {
    return SEARCH_VALUES{info.height, info.width, colors_of_bits(webp_color_bits)};
}

constexpr HEADER_FORMAT<WEBP_INFO> webp_format{webp_read_header, id_from_header, webp_search_values,
                                               disp_webp_line, figures_webp};

bool is_webp_start(const std::uint8_t* bytes) {
    return is_fourcc(bytes, "RIFF") && is_fourcc(bytes + 8, "WEBP");
}

}  // namespace

const FORMAT_ROW webp_row = {"WEBP", false, webp_identify, make_header_record<webp_format>};

STATUS webp_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    // See decisions: identification of PNG, TIFF and WebP.
    if (extensions == nullptr || !fm_extension_exact_match(name, extensions)) return 0;
    std::array<std::uint8_t, 16> start{};
    if (const auto refused = probe_refusal(name, start, WEBP_ACCESS_ERROR)) return *refused;
    if (!is_webp_start(start.data())) return 0;
    // The kind is settled by the reader; the first chunk's name gives it here.
    if (is_fourcc(&start[12], "VP8 ")) {
        *id = WEBP_VP8;
    } else if (is_fourcc(&start[12], "VP8L")) {
        *id = WEBP_LL;
    } else {
        *id = WEBP_EXT;
    }
    return 0;
}

// See decisions: WebP kinds.
STATUS webp_read_header(std::FILE* stream, WEBP_INFO* info) {
    *info = WEBP_INFO{};
    std::array<std::uint8_t, header_size> bytes{};
    if (const STATUS status = read_header_status(stream, bytes, WEBP_EARLY_EOF, WEBP_ACCESS_ERROR);
        status != 0) {
        return status;
    }
    if (!is_webp_start(bytes.data())) return WEBP_NOT_WEBP;
    const std::uint8_t* chunk = &bytes[first_chunk];
    const std::uint8_t* data = chunk + chunk_header_size;
    if (is_fourcc(chunk, "VP8 ")) return read_vp8(data, info);
    if (is_fourcc(chunk, "VP8L")) return read_vp8l(data, info);
    if (!is_fourcc(chunk, "VP8X")) return WEBP_BAD_HEADER;

    info->id = WEBP_EXT;
    const std::uint8_t flags = data[0];
    info->alpha = (flags & FLAG_ALPHA) != 0;
    info->animated = (flags & FLAG_ANIMATION) != 0;
    info->icc_profile = (flags & FLAG_ICC) != 0;
    info->metadata = (flags & (FLAG_EXIF | FLAG_XMP)) != 0;
    info->width = le24(data + 4) + 1;
    info->height = le24(data + 7) + 1;
    if (!info->animated) return 0;

    // The walk ends where the RIFF form says it ends, or at the end of the file.
    const std::uint64_t riff_end = 8 + std::uint64_t{le32(&bytes[4])};
    const std::uint32_t vp8x_size = le32(chunk + 4);
    const std::uint64_t second_chunk =
        first_chunk + chunk_header_size + std::uint64_t{vp8x_size} + (vp8x_size & 1u);
    return walk_animation(stream, second_chunk, riff_end, info);
}

const char* webp_message(STATUS code) {
    return status_lookup(MODULE_WEBP, webp_messages, code);
}
