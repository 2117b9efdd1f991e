#include "lister/pnm.h"

#include <optional>
#include <string>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"
#include "lister/text_number.h"

const MODULE_BANNER pnm_banner = ZARVEL_BANNER("PNM (PBM/PGM/PPM) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY pbm_table[] = {
    {PBM_NOT_PBM, "File is not a PBM format file."},
    {PBM_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {PBM_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_PBM, pbm_table));
constexpr MESSAGE_ENTRY pgm_table[] = {
    {PGM_NOT_PGM, "File is not a PGM format file."},
    {PGM_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {PGM_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_PGM, pgm_table));
constexpr MESSAGE_ENTRY ppm_table[] = {
    {PPM_NOT_PPM, "File is not a PPM format file."},
    {PPM_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {PPM_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
};
static_assert(status_table_valid(MODULE_PPM, ppm_table));

// What tells the three types apart: magic digits, identifiers and status codes.
struct PNM_TYPE {
    char plain_digit;
    char raw_digit;
    FORMAT_ID plain_id;
    FORMAT_ID raw_id;
    bool has_maxval;
    STATUS not_type;
    STATUS access_error;
    STATUS early_eof;
};

constexpr PNM_TYPE pbm_type{'1',   '4',         PBM_NORM,         PBM_RAW,
                            false, PBM_NOT_PBM, PBM_ACCESS_ERROR, PBM_EARLY_EOF};
constexpr PNM_TYPE pgm_type{'2',  '5',         PGM_NORM,         PGM_RAW,
                            true, PGM_NOT_PGM, PGM_ACCESS_ERROR, PGM_EARLY_EOF};
constexpr PNM_TYPE ppm_type{'3',  '6',         PPM_NORM,         PPM_RAW,
                            true, PPM_NOT_PPM, PPM_ACCESS_ERROR, PPM_EARLY_EOF};

// The magic is the first two bytes, read with probe_file_start (from the held
// block when the file is in hand). A file shorter than two bytes is not of
// the type; a failed read is an access error, and so is a failed close of a
// file that was recognised.
STATUS identify(const PNM_TYPE& type, const char* name, FORMAT_ID* id,
                const char* const* extensions) {
    *id = 0;
    if (!fm_extension_exact_match(name, extensions)) return 0;
    std::uint8_t magic[2] = {0, 0};
    const PROBE_RESULT read = probe_file_start(name, magic);
    if (read == PROBE_RESULT::OPEN_ERROR || read == PROBE_RESULT::READ_ERROR) {
        return type.access_error;
    }
    FORMAT_ID found = 0;
    if (read != PROBE_RESULT::SHORT && magic[0] == 'P') {
        if (magic[1] == type.plain_digit) found = type.plain_id;
        if (magic[1] == type.raw_digit) found = type.raw_id;
    }
    if (read == PROBE_RESULT::CLOSE_ERROR && found != 0) return type.access_error;
    *id = found;
    return 0;
}

// The next token that is not a comment. A token starting with '#' takes the
// rest of its line with it (from after the white space that followed it).
STATUS read_value_token(const PNM_TYPE& type, std::FILE* stream, std::string* value) {
    for (;;) {
        std::optional<std::string> token = fm_next_token(stream);
        if (!token) return type.access_error;
        if ((*token)[0] != '#') {
            *value = std::move(*token);
            return 0;
        }
        const STATUS skipped = fm_skip_line(stream);
        if (skipped == FM_TOKEN_EOF) return type.early_eof;
        if (skipped != 0) return type.access_error;
    }
}

STATUS read_header(const PNM_TYPE& type, std::FILE* stream, PNM_HEADER* header) {
    *header = PNM_HEADER{};
    if (std::fseek(stream, 0, SEEK_SET) != 0) return type.access_error;
    std::optional<std::string> magic = fm_next_token(stream);
    if (!magic) return type.access_error;
    // Only the first two characters count: "P1x" is a plain PBM.
    if ((*magic)[0] != 'P') return type.not_type;
    if ((*magic)[1] == type.plain_digit) {
        header->id = type.plain_id;
    } else if ((*magic)[1] == type.raw_digit) {
        header->id = type.raw_id;
    } else {
        return type.not_type;
    }

    std::string value;
    STATUS status = read_value_token(type, stream, &value);
    if (status != 0) return status;
    header->width = text_header_number(value);
    if (header->width == 0) {
        header->id = 0;
        return type.not_type;
    }
    status = read_value_token(type, stream, &value);
    if (status != 0) return status;
    header->height = text_header_number(value);
    if (header->height == 0) {
        header->id = 0;
        return type.not_type;
    }
    if (type.has_maxval) {
        status = read_value_token(type, stream, &value);
        if (status != 0) return status;
        header->maxval = static_cast<std::uint16_t>(text_header_number(value));
        if (header->maxval == 0) {
            header->id = 0;
            return type.not_type;
        }
    }
    // A plain raster's first sample completes the header. A raw raster is binary:
    // the tokenizer has already seen data after the last field, and reading a
    // "token" from it would fail on rasters without a white-space byte or take a
    // '#' byte for a comment. See decisions: raw PNM raster.
    if (header->id == type.raw_id) return 0;
    return read_value_token(type, stream, &value);
}

std::optional<SEARCH_VALUES> pnm_search_values(const PNM_HEADER& header) {
    return SEARCH_VALUES{static_cast<std::uint32_t>(header.height),
                         static_cast<std::uint32_t>(header.width), pnm_colors(header)};
}

constexpr HEADER_FORMAT<PNM_HEADER> pbm_format{pbm_read_header, id_from_header, pnm_search_values,
                                               disp_pnm_line, figures_pnm};
constexpr HEADER_FORMAT<PNM_HEADER> pgm_format{pgm_read_header, id_from_header, pnm_search_values,
                                               disp_pnm_line, figures_pnm};
constexpr HEADER_FORMAT<PNM_HEADER> ppm_format{ppm_read_header, id_from_header, pnm_search_values,
                                               disp_pnm_line, figures_pnm};

}  // namespace

STATUS pbm_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    return identify(pbm_type, name, id, extensions);
}
STATUS pgm_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    return identify(pgm_type, name, id, extensions);
}
STATUS ppm_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    return identify(ppm_type, name, id, extensions);
}

STATUS pbm_read_header(std::FILE* stream, PNM_HEADER* header) {
    return read_header(pbm_type, stream, header);
}
STATUS pgm_read_header(std::FILE* stream, PNM_HEADER* header) {
    return read_header(pgm_type, stream, header);
}
STATUS ppm_read_header(std::FILE* stream, PNM_HEADER* header) {
    return read_header(ppm_type, stream, header);
}

const char* pbm_message(STATUS code) {
    return status_lookup(MODULE_PBM, pbm_table, code);
}
const char* pgm_message(STATUS code) {
    return status_lookup(MODULE_PGM, pgm_table, code);
}
const char* ppm_message(STATUS code) {
    return status_lookup(MODULE_PPM, ppm_table, code);
}

std::uint32_t pnm_colors(const PNM_HEADER& header) {
    switch (format_family(header.id)) {
        case FMT_PGM:
            return std::uint32_t{header.maxval} + 1;
        case FMT_PPM: {
            // Beyond 32 bits the count is "more than can be counted". See
            // decisions: PNM maxval.
            const std::uint64_t colors = pnm_ppm_colors(header.maxval);
            return colors > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(colors);
        }
        default:
            return 2;
    }
}

const FORMAT_ROW pbm_row{"PBM", false, pbm_identify, make_header_record<pbm_format>};
const FORMAT_ROW pgm_row{"PGM", false, pgm_identify, make_header_record<pgm_format>};
const FORMAT_ROW ppm_row{"PPM", false, ppm_identify, make_header_record<ppm_format>};
