#include "lister/bmp.h"

#include <array>
#include <new>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"
#include "platform/posix/held_file.h"

const MODULE_BANNER bmp_banner = ZARVEL_BANNER("BMP (Windows & OS/2 Bitmap) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY bmp_table[] = {
    {BMP_NOT_BMP, "File is not a BMP format file."},
    {BMP_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {BMP_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_BMP, bmp_table));

// The longest information header is 124 bytes, after the 14-byte file header.
constexpr std::size_t HEADER_BYTES = 138;
constexpr std::size_t MIN_BYTES = 16;
constexpr std::size_t MIN_BM_BYTES = 26;
constexpr long FILE_HEADER_SIZE = 14;
constexpr long WIN2_HEADER_SIZE = 16;

// The sub-format of a "BM" file by the size of its information header.
// 52 and 56 are the Windows headers with bit fields rather than cut OS/2 2.0
// headers. See decisions: later Windows bitmap headers.
FORMAT_ID kind_of_size(std::uint32_t size) {
    switch (size) {
        case 12:
            return OS2BMP11;
        case 40:
            return WIN3BMP;
        case 52:
            return WINBMPV2;
        case 56:
            return WINBMPV3;
        case 108:
            return WINBMPV4;
        case 124:
            return WINBMPV5;
        default:
            return size >= 41 && size <= 64 ? OS2BMP20 : 0;
    }
}

constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

// Identification's probe: byte 0, then byte 1 after a 'B', then the header
// size at 14 after "BM". 0 with id 0 when the file is too short to tell.
STATUS probe(std::FILE* stream, FORMAT_ID* id) {
    const auto end_status = [stream] { return std::feof(stream) ? 0 : BMP_ACCESS_ERROR; };
    const int first = std::fgetc(stream);
    if (first == EOF) return end_status();
    if (first == 2) {
        *id = WIN2BMP;
        return 0;
    }
    if (first != 'B') return 0;
    const int second = std::fgetc(stream);
    if (second == EOF) return end_status();
    if (second != 'M') return 0;
    if (std::fseek(stream, FILE_HEADER_SIZE, SEEK_SET) != 0) return BMP_ACCESS_ERROR;
    std::array<std::uint8_t, 4> size{};
    if (std::fread(size.data(), 1, size.size(), stream) != size.size()) return end_status();
    *id = kind_of_size(le32(size.data()));
    return 0;
}

void fill_win3_extra(const std::uint8_t* bytes, BMP_EXTRA* extra) {
    extra->file_size = le32(&bytes[2]);
    extra->compression = le32(&bytes[30]);
    extra->image_size = le32(&bytes[34]);
    extra->x_resolution = static_cast<std::int32_t>(le32(&bytes[38]));
    extra->y_resolution = static_cast<std::int32_t>(le32(&bytes[42]));
    extra->colors_used = le32(&bytes[46]);
    extra->colors_important = le32(&bytes[50]);
}

// The Windows kinds: the Windows 3 fields, the colour space tag, and the bit
// fields when the compression names them (in the header from 52 bytes, alpha
// from 56; right after a 40-byte header). Writers fill the mask fields of the
// larger headers whatever the compression, where they mean nothing.
void fill_windows_extra(const std::uint8_t* bytes, std::uint32_t header_size, BMP_EXTRA* extra) {
    fill_win3_extra(bytes, extra);
    if (header_size >= 108) extra->color_space = le32(&bytes[70]);
    const bool bit_fields = extra->compression == BI_BITFIELDS;
    const bool alpha_bit_fields = extra->compression == BI_ALPHABITFIELDS;
    if (!bit_fields && !alpha_bit_fields) return;
    extra->red_mask = le32(&bytes[54]);
    extra->green_mask = le32(&bytes[58]);
    extra->blue_mask = le32(&bytes[62]);
    if (header_size >= 56 || alpha_bit_fields) extra->alpha_mask = le32(&bytes[66]);
}

// Only the fields that lie wholly inside the information header of size
// header_size are taken; the others stay 0.
void fill_os2v2_extra(const std::uint8_t* bytes, std::uint32_t header_size, BMP_EXTRA* extra) {
    const std::uint32_t end = FILE_HEADER_SIZE + header_size;
    const auto inside = [end](std::uint32_t offset, std::uint32_t width) {
        return offset + width <= end;
    };
    extra->file_size = le32(&bytes[2]);
    if (inside(30, 4)) extra->compression = le32(&bytes[30]);
    if (inside(34, 4)) extra->image_size = le32(&bytes[34]);
    if (inside(38, 4)) extra->x_resolution = static_cast<std::int32_t>(le32(&bytes[38]));
    if (inside(42, 4)) extra->y_resolution = static_cast<std::int32_t>(le32(&bytes[42]));
    if (inside(46, 4)) extra->colors_used = le32(&bytes[46]);
    if (inside(50, 4)) extra->colors_important = le32(&bytes[50]);
    if (inside(54, 2)) extra->units = le16(&bytes[54]);
    if (inside(58, 2)) extra->recording = le16(&bytes[58]);
    if (inside(60, 2)) extra->rendering = le16(&bytes[60]);
    if (inside(62, 4)) extra->size1 = le32(&bytes[62]);
    if (inside(66, 4)) extra->size2 = le32(&bytes[66]);
    if (inside(70, 4)) extra->color_encoding = le32(&bytes[70]);
    if (inside(74, 4)) extra->identifier = le32(&bytes[74]);
}

std::optional<SEARCH_VALUES> bmp_search_values(const BMP_INFO& info) {
    return SEARCH_VALUES{info.height, info.width, bmp_colors(info)};
}

constexpr HEADER_FORMAT<BMP_INFO> bmp_format{bmp_read_header, id_from_header, bmp_search_values,
                                             disp_bmp_line, figures_bmp};

}  // namespace

STATUS bmp_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    if (!fm_extension_exact_match(name, extensions)) return 0;
    std::FILE* stream = platform_open_read(name);
    if (stream == nullptr) return BMP_ACCESS_ERROR;
    FORMAT_ID found = 0;
    STATUS status = probe(stream, &found);
    if (std::fclose(stream) != 0) status = BMP_ACCESS_ERROR;
    if (status == 0) *id = found;
    return status;
}

STATUS bmp_read_header(std::FILE* stream, BMP_INFO* info) {
    *info = BMP_INFO{};
    if (std::fseek(stream, 0, SEEK_SET) != 0) return BMP_ACCESS_ERROR;
    // Bytes beyond what a short file holds read as 0. See decisions: short BMP headers.
    std::array<std::uint8_t, HEADER_BYTES> bytes{};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream);
    if (got < MIN_BYTES) return std::ferror(stream) ? BMP_ACCESS_ERROR : BMP_EARLY_EOF;

    const std::uint32_t header_size = le32(&bytes[14]);
    if (bytes[0] == 2) {
        info->id = WIN2BMP;
    } else if (bytes[0] == 'B' && bytes[1] == 'M' && got >= MIN_BM_BYTES) {
        info->id = kind_of_size(header_size);
    }
    if (info->id == 0) return BMP_NOT_BMP;

    info->extra.reset(new (std::nothrow) BMP_EXTRA{});
    BMP_EXTRA* extra = info->extra.get();
    long headers_end = FILE_HEADER_SIZE + static_cast<long>(header_size);
    switch (info->id) {
        case WIN2BMP:
            info->width = le16(&bytes[4]);
            info->height = le16(&bytes[6]);
            // See decisions: Windows 2 planes and bits.
            info->planes = bytes[10];
            info->bits = bytes[11];
            info->data_offset = WIN2_HEADER_SIZE;
            if (extra != nullptr) extra->flag = bytes[1];
            headers_end = WIN2_HEADER_SIZE;
            break;
        case OS2BMP11:
            info->width = le16(&bytes[18]);
            info->height = le16(&bytes[20]);
            info->planes = le16(&bytes[22]);
            info->bits = le16(&bytes[24]);
            info->data_offset = le32(&bytes[10]);
            if (extra != nullptr) extra->file_size = le32(&bytes[2]);
            break;
        case OS2BMP20:
            // OS/2 2.0 keeps the low halves of the 32-bit width and height.
            info->width = le16(&bytes[18]);
            info->height = le16(&bytes[22]);
            info->planes = le16(&bytes[26]);
            info->bits = le16(&bytes[28]);
            info->data_offset = le32(&bytes[10]);
            if (extra != nullptr) fill_os2v2_extra(bytes.data(), header_size, extra);
            break;
        default: {
            // The Windows kinds: the whole 32-bit width, and the magnitude of the
            // signed height, negative for an image stored top row first.
            // See decisions: Windows bitmap width and height.
            info->width = le32(&bytes[18]);
            const auto height = static_cast<std::int32_t>(le32(&bytes[22]));
            info->top_down = height < 0;
            info->height = info->top_down ? 0u - static_cast<std::uint32_t>(height)
                                          : static_cast<std::uint32_t>(height);
            info->planes = le16(&bytes[26]);
            info->bits = le16(&bytes[28]);
            info->data_offset = le32(&bytes[10]);
            if (extra != nullptr) fill_windows_extra(bytes.data(), header_size, extra);
            break;
        }
    }
    if (std::fseek(stream, headers_end, SEEK_SET) != 0) return BMP_ACCESS_ERROR;
    return 0;
}

const char* bmp_message(STATUS code) {
    return status_lookup(MODULE_BMP, bmp_table, code);
}

bool bmp_is_windows(FORMAT_ID id) {
    return id == WIN3BMP || (id >= WINBMPV2 && id <= WINBMPV5);
}

namespace {

// Both fields are 16-bit; their product wraps as it did on the 16-bit machine.
std::uint16_t depth_product(const BMP_INFO& info) {
    return static_cast<std::uint16_t>(std::uint32_t{info.planes} * info.bits);
}

}  // namespace

int bmp_depth(const BMP_INFO& info) {
    return depth_product(info) & 0xFF;
}

std::uint32_t bmp_colors(const BMP_INFO& info) {
    const int depth = bmp_depth(info);
    const bool names_colors = bmp_is_windows(info.id) || info.id == OS2BMP20;
    if (names_colors && info.extra != nullptr && depth_product(info) != 24 &&
        info.extra->colors_used != 0) {
        return info.extra->colors_used;
    }
    // See decisions: BMP true colour.
    if (depth >= 32) return 0xFFFFFFFFu;
    return pow2_u32(depth);
}

const FORMAT_ROW bmp_row{"BMP", false, bmp_identify, make_header_record<bmp_format>};
