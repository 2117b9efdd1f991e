// PNM: the portable bitmap (PBM), grey map (PGM) and pixel map (PPM) formats,
// each plain (ASCII) or raw (binary). Three types with one record and one line.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS PBM_NOT_PBM = status_make(MODULE_PBM, 1, SEV_ERROR);
inline constexpr STATUS PBM_ACCESS_ERROR = status_make(MODULE_PBM, 2, SEV_ERROR);
inline constexpr STATUS PBM_EARLY_EOF = status_make(MODULE_PBM, 3, SEV_ERROR);
inline constexpr STATUS PGM_NOT_PGM = status_make(MODULE_PGM, 1, SEV_ERROR);
inline constexpr STATUS PGM_ACCESS_ERROR = status_make(MODULE_PGM, 2, SEV_ERROR);
inline constexpr STATUS PGM_EARLY_EOF = status_make(MODULE_PGM, 3, SEV_ERROR);
inline constexpr STATUS PPM_NOT_PPM = status_make(MODULE_PPM, 1, SEV_ERROR);
inline constexpr STATUS PPM_ACCESS_ERROR = status_make(MODULE_PPM, 2, SEV_ERROR);
inline constexpr STATUS PPM_EARLY_EOF = status_make(MODULE_PPM, 3, SEV_ERROR);

struct PNM_HEADER {
    FORMAT_ID id = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t maxval = 0;  // PGM and PPM only; see decisions: PNM maxval
};

extern const MODULE_BANNER pnm_banner;
extern const FORMAT_ROW pbm_row;
extern const FORMAT_ROW pgm_row;
extern const FORMAT_ROW ppm_row;

STATUS pbm_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS pgm_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS ppm_identify(const char* name, FORMAT_ID* id, const char* const* extensions);

STATUS pbm_read_header(std::FILE* stream, PNM_HEADER* header);
STATUS pgm_read_header(std::FILE* stream, PNM_HEADER* header);
STATUS ppm_read_header(std::FILE* stream, PNM_HEADER* header);

const char* pbm_message(STATUS code);
const char* pgm_message(STATUS code);
const char* ppm_message(STATUS code);

// Search colours: 2 for PBM, maxval + 1 for PGM, (maxval + 1) cubed for PPM,
// the all-ones value when that exceeds 32 bits.
std::uint32_t pnm_colors(const PNM_HEADER& header);

// (maxval + 1) cubed without overflow: at most 65536 cubed, 2 to the 48th.
constexpr std::uint64_t pnm_ppm_colors(std::uint16_t maxval) {
    const std::uint64_t levels = std::uint64_t{maxval} + 1;
    return levels * levels * levels;
}

void disp_pnm_line(const PNM_HEADER* header, const char* name, std::int32_t length);
