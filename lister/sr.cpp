/*
 * Recognises Sun raster files by their four magic bytes and reads the fixed 32-byte big-endian
 * header, leaving the stream at the colour map. sr_format bundles the reader, the fixed
 * identifier, the search values and the display functions for make_header_record, which the format
 * row hands to the shared listing code.
 */
#include "lister/sr.h"

#include <array>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"

const MODULE_BANNER sr_banner = ZARVEL_BANNER("SR (SunRaster) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY sr_messages[] = {
    {SR_NOT_SR, "File is not a SR format file."},
    {SR_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {SR_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_SR, sr_messages));

constexpr std::array<std::uint8_t, 4> sr_magic = {0x59, 0xA6, 0x6A, 0x95};
constexpr long SR_HEADER_SIZE = 32;

std::optional<SEARCH_VALUES> sr_search_values(const SR_HEADER& header) {
    // Only the low byte of depth is passed on, so a depth of 0x0108 is searched as 8 bits.
    return SEARCH_VALUES{header.height, header.width, pow2_u32(header.depth & 0xFF)};
}

constexpr HEADER_FORMAT<SR_HEADER> sr_format{sr_read_header, fixed_id<SUNRAS>, sr_search_values,
                                             disp_sr_line, figures_sr};

}  // namespace

const FORMAT_ROW sr_row = {"SUNRAS", true, sr_identify, make_header_record<sr_format>};

STATUS sr_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    // Without a list every file is tried: the magic number is test enough.
    if (extensions != nullptr && !fm_extension_exact_match(name, extensions)) return 0;
    std::array<std::uint8_t, 4> magic{};
    if (const auto refused = probe_refusal(name, magic, SR_ACCESS_ERROR)) return *refused;
    // Array equality compares all four bytes in order.
    if (magic == sr_magic) *id = SUNRAS;
    return 0;
}

STATUS sr_read_header(std::FILE* stream, SR_HEADER* header) {
    std::array<std::uint8_t, SR_HEADER_SIZE> bytes{};
    if (const STATUS status = read_header_status(stream, bytes, SR_EARLY_EOF, SR_ACCESS_ERROR);
        status != 0) {
        return status;
    }
    // Bytes 0-3 hold the magic number. Each 16-bit field is the low half of its big-endian word;
    // for example, depth at 14 is the lower two bytes of the word at 12.
    header->width = be32(&bytes[4]);
    header->height = be32(&bytes[8]);
    header->depth = be16(&bytes[14]);
    header->data_length = be32(&bytes[16]);
    header->type = be16(&bytes[22]);
    header->map_type = be16(&bytes[26]);
    header->map_length = be32(&bytes[28]);
    // The colour map follows the header directly.
    if (std::fseek(stream, SR_HEADER_SIZE, SEEK_SET) != 0) return SR_ACCESS_ERROR;
    return 0;
}

const char* sr_message(STATUS code) {
    return status_lookup(MODULE_SR, sr_messages, code);
}
