/*
 * Recognises and reads GEM IMG headers for the lister. img_identify checks the extension and then
 * the two-byte version word at the start of the file. img_read_header takes the 16-byte basic
 * header as big-endian words and leaves the stream at the image data. The HEADER_FORMAT table ties
 * those functions to the shared header record, so the search values, the text line and the figures
 * all come from one IMG_HEADER.
 */
#include "lister/img.h"

#include <array>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"

const MODULE_BANNER img_banner = ZARVEL_BANNER("IMG Img format processor module 1.01");

namespace {

constexpr MESSAGE_ENTRY img_messages[] = {
    {IMG_NOT_IMG, "File is not a IMG format file."},
    {IMG_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {IMG_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_IMG, img_messages));

constexpr long IMG_BASIC_HEADER = 16;

std::optional<SEARCH_VALUES> img_search_values(const IMG_HEADER& header) {
    // Colours are 2 to the number of planes.
    return SEARCH_VALUES{header.lines, header.line_width, pow2_u32(header.planes)};
}

constexpr HEADER_FORMAT<IMG_HEADER> img_format{img_read_header, id_from_header, img_search_values,
                                               disp_img_line, figures_img};

}  // namespace

// False: without an extension list this row is skipped.
const FORMAT_ROW img_row = {"IMG", false, img_identify, make_header_record<img_format>};

STATUS img_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    // A name that fails the extension test is no IMG but not an error, so the next row is tried.
    if (!fm_extension_short_match(name, extensions)) return 0;
    std::array<std::uint8_t, 2> version{};
    if (const auto refused = probe_refusal(name, version, IMG_ACCESS_ERROR)) return *refused;
    // Any other version leaves id 0 with status 0.
    if (version[0] == 0 && version[1] == 1) *id = IMG_1;
    return 0;
}

STATUS img_read_header(std::FILE* stream, IMG_HEADER* header) {
    std::array<std::uint8_t, IMG_BASIC_HEADER> bytes{};
    if (const STATUS status = read_header_status(stream, bytes, IMG_EARLY_EOF, IMG_ACCESS_ERROR);
        status != 0) {
        return status;
    }
    // The version word is not tested again: identification already did.
    header->id = IMG_1;
    // Bytes 0 and 1 hold the version word, so the fields start at offset 2.
    header->header_length = be16(&bytes[2]);
    header->planes = be16(&bytes[4]);
    header->pattern_length = be16(&bytes[6]);
    header->pixel_width = be16(&bytes[8]);
    header->pixel_height = be16(&bytes[10]);
    header->line_width = be16(&bytes[12]);
    header->lines = be16(&bytes[14]);
    // The length counts 16-bit words. For example, 8 words give byte offset 16, just past the
    // basic header.
    const auto data_start = static_cast<std::uint16_t>(header->header_length * 2u);
    if (std::fseek(stream, data_start, SEEK_SET) != 0) return IMG_ACCESS_ERROR;
    return 0;
}

const char* img_message(STATUS code) {
    return status_lookup(MODULE_IMG, img_messages, code);
}
