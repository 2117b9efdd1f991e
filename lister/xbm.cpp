#include "lister/xbm.h"

#include <optional>
#include <string_view>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/text_number.h"

const MODULE_BANNER xbm_banner = ZARVEL_BANNER("XBM (X Bitmap) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY xbm_table[] = {
    {XBM_NOT_XBM, "File is not a XBM format file."},
    {XBM_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {XBM_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_XBM, xbm_table));

// A definition's name qualifies when the text from its first '_' is exactly
// suffix; so "my_icon_width" does not, its first '_' starting "_icon_width".
bool name_has_suffix(std::string_view token, std::string_view suffix) {
    const std::size_t underscore = token.find('_');
    return underscore != std::string_view::npos && token.substr(underscore) == suffix;
}

// One "#define NAME VALUE" line: the name must end in suffix and the value be
// a number other than 0.
STATUS read_definition(std::FILE* stream, std::string_view suffix, std::string* name,
                       std::int32_t* value) {
    std::optional<std::string> token = fm_next_token(stream);
    if (!token) return XBM_ACCESS_ERROR;
    if (*token != "#define") return XBM_NOT_XBM;
    token = fm_next_token(stream);
    if (!token) return XBM_ACCESS_ERROR;
    if (!name_has_suffix(*token, suffix)) return XBM_NOT_XBM;
    *name = std::move(*token);
    token = fm_next_token(stream);
    if (!token) return XBM_ACCESS_ERROR;
    *value = text_header_number(*token);
    return *value == 0 ? XBM_NOT_XBM : 0;
}

std::optional<SEARCH_VALUES> xbm_search_values(const XBM_INFO& info) {
    return SEARCH_VALUES{static_cast<std::uint32_t>(info.height),
                         static_cast<std::uint32_t>(info.width), 2};
}

constexpr HEADER_FORMAT<XBM_INFO> xbm_format{xbm_read_header, fixed_id<XBM>, xbm_search_values,
                                             disp_xbm_line, figures_xbm};

}  // namespace

STATUS xbm_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = fm_extension_exact_match(name, extensions) ? XBM : 0;
    return 0;
}

STATUS xbm_read_header(std::FILE* stream, XBM_INFO* info) {
    *info = XBM_INFO{};
    if (std::fseek(stream, 0, SEEK_SET) != 0) return XBM_ACCESS_ERROR;
    // The image name is a copy of part of a token, whose length the tokenizer
    // bounds; it is never sized from a field. See decisions: XBM image name.
    std::string width_name;
    STATUS status = read_definition(stream, "_width", &width_name, &info->width);
    if (status != 0) return status;
    std::string height_name;
    status = read_definition(stream, "_height", &height_name, &info->height);
    if (status != 0) return status;
    info->name = width_name.substr(0, width_name.find('_'));
    return 0;
}

const char* xbm_message(STATUS code) {
    return status_lookup(MODULE_XBM, xbm_table, code);
}

const FORMAT_ROW xbm_row{"XBM", false, xbm_identify, make_header_record<xbm_format>};
