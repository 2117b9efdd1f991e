// IMG: GEM bit-image files, version 1 only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS IMG_NOT_IMG = status_make(MODULE_IMG, 1, SEV_ERROR);
inline constexpr STATUS IMG_ACCESS_ERROR = status_make(MODULE_IMG, 2, SEV_ERROR);
inline constexpr STATUS IMG_EARLY_EOF = status_make(MODULE_IMG, 3, SEV_ERROR);

// The header words from offset 2, as stored (big-endian in the file).
struct IMG_HEADER {
    FORMAT_ID id;
    std::uint16_t header_length;  // in 16-bit words
    std::uint16_t planes;
    std::uint16_t pattern_length;
    std::uint16_t pixel_width;   // micrometres
    std::uint16_t pixel_height;  // micrometres
    std::uint16_t line_width;    // pixels
    std::uint16_t lines;
};

extern const MODULE_BANNER img_banner;
extern const FORMAT_ROW img_row;

STATUS img_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS img_read_header(std::FILE* stream, IMG_HEADER* header);
void disp_img_line(const IMG_HEADER* header, const char* name, std::int32_t length);
const char* img_message(STATUS code);
