// PCX: ZSoft PCX files; the sub-format follows the header's version byte.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS PCX_NOT_PCX = status_make(MODULE_PCX, 1, SEV_ERROR);
inline constexpr STATUS PCX_ACCESS_ERROR = status_make(MODULE_PCX, 2, SEV_ERROR);
inline constexpr STATUS PCX_EARLY_EOF = status_make(MODULE_PCX, 3, SEV_ERROR);

// Width and height are Xmax - Xmin + 1 and Ymax - Ymin + 1 in 16-bit arithmetic.
struct PCX_HEADER {
    FORMAT_ID id = 0;
    std::uint16_t planes = 0;
    std::uint16_t bits = 0;  // bits per pixel per plane
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t xmin = 0;
    std::uint16_t ymin = 0;
    std::uint16_t encoding = 0;  // 1: run-length
    std::uint16_t x_resolution = 0;
    std::uint16_t y_resolution = 0;
    std::uint16_t palette_info = 0;  // 1: colour or black and white, 2: grey scale
};

extern const MODULE_BANNER pcx_banner;
extern const FORMAT_ROW pcx_row;

STATUS pcx_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS pcx_read_header(std::FILE* stream, PCX_HEADER* header);
const char* pcx_message(STATUS code);

// Search colours: 2 to the power of the low 8 bits of bits x planes, 0 from 32 on.
std::uint32_t pcx_colors(const PCX_HEADER& header);

void disp_pcx_line(const PCX_HEADER* header, const char* name, std::int32_t length);
