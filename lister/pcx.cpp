/*
 * Recognises PCX files by a manufacturer byte followed by a version byte, and reads the fixed
 * header into PCX_HEADER. pcx_identify runs only when the extension matches and looks at the first
 * two bytes. pcx_read_header reads 70 bytes, decodes the little-endian fields, and leaves the
 * stream at the image data offset. pcx_format and pcx_row connect these functions to the generic
 * header record.
 */
#include "lister/pcx.h"

#include <array>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"
#include "platform/posix/held_file.h"

const MODULE_BANNER pcx_banner = ZARVEL_BANNER("PCX format module 1.0");

namespace {

constexpr MESSAGE_ENTRY pcx_table[] = {
    {PCX_NOT_PCX, "File is not a PCX format file."},
    {PCX_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {PCX_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
// Checks at compile time that the table's codes belong to the PCX module.
static_assert(status_table_valid(MODULE_PCX, pcx_table));

constexpr std::uint8_t MANUFACTURER = 0x0A;
// The fields read end with the palette information at 68.
constexpr std::size_t READ_BYTES = 70;
constexpr long IMAGE_DATA_OFFSET = 128;

FORMAT_ID id_of_version(int version) {
    switch (version) {
        case 0:
            return PCX_25;
        case 2:
            return PCX_28P;
        case 3:
            return PCX_28;
        case 5:
            return PCX_30;
        default:
            // Any other version gives 0, which both identification and header reading treat as not
            // PCX.
            return 0;
    }
}

std::optional<SEARCH_VALUES> pcx_search_values(const PCX_HEADER& header) {
    return SEARCH_VALUES{header.height, header.width, pcx_colors(header)};
}

constexpr HEADER_FORMAT<PCX_HEADER> pcx_format{pcx_read_header, id_from_header, pcx_search_values,
                                               disp_pcx_line, figures_pcx};

}  // namespace

// Id 0 with status 0 means not PCX: wrong extension, wrong first byte, a file too short, or an
// unknown version.
STATUS pcx_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    if (!fm_extension_exact_match(name, extensions)) return 0;
    std::FILE* stream = platform_open_read(name);
    if (stream == nullptr) return PCX_ACCESS_ERROR;

    STATUS status = 0;
    FORMAT_ID found = 0;
    bool both_read = false;
    int byte = std::fgetc(stream);
    if (byte == MANUFACTURER) {
        byte = std::fgetc(stream);
        if (byte != EOF) {
            both_read = true;
            found = id_of_version(byte);
        }
    }
    // EOF can be an ordinary end of file or a failed read; only ferror makes it an access error.
    if (byte == EOF && std::ferror(stream)) status = PCX_ACCESS_ERROR;
    // A failed close only counts once both bytes were read.
    if (std::fclose(stream) != 0 && both_read) status = PCX_ACCESS_ERROR;
    if (status == 0) *id = found;
    return status;
}

STATUS pcx_read_header(std::FILE* stream, PCX_HEADER* header) {
    *header = PCX_HEADER{};
    std::array<std::uint8_t, READ_BYTES> bytes{};
    if (const STATUS status = read_header_status(stream, bytes, PCX_EARLY_EOF, PCX_ACCESS_ERROR);
        status != 0) {
        return status;
    }
    if (bytes[0] != MANUFACTURER) return PCX_NOT_PCX;
    header->id = id_of_version(bytes[1]);
    if (header->id == 0) return PCX_NOT_PCX;

    header->encoding = bytes[2];
    header->bits = bytes[3];
    header->xmin = le16(&bytes[4]);
    header->ymin = le16(&bytes[6]);
    // Xmin above Xmax wraps to a large width, as the 16-bit machine did.
    header->width = static_cast<std::uint16_t>(le16(&bytes[8]) - header->xmin + 1);
    header->height = static_cast<std::uint16_t>(le16(&bytes[10]) - header->ymin + 1);
    header->x_resolution = le16(&bytes[12]);
    header->y_resolution = le16(&bytes[14]);
    header->planes = bytes[65];
    header->palette_info = le16(&bytes[68]);
    if (std::fseek(stream, IMAGE_DATA_OFFSET, SEEK_SET) != 0) return PCX_ACCESS_ERROR;
    return 0;
}

const char* pcx_message(STATUS code) {
    return status_lookup(MODULE_PCX, pcx_table, code);
}

std::uint32_t pcx_colors(const PCX_HEADER& header) {
    const auto depth = static_cast<std::uint16_t>(header.bits * header.planes);
    // Only the low 8 bits of the depth are used; 8 bits in 3 planes gives 24, which is 16777216
    // colours.
    return pow2_u32(depth & 0xFF);
}

const FORMAT_ROW pcx_row{"PCX", false, pcx_identify, make_header_record<pcx_format>};
