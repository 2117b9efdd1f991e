// SR: Sun raster files, recognised by their 32-bit magic number.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS SR_NOT_SR = status_make(MODULE_SR, 1, SEV_ERROR);
inline constexpr STATUS SR_ACCESS_ERROR = status_make(MODULE_SR, 2, SEV_ERROR);
inline constexpr STATUS SR_EARLY_EOF = status_make(MODULE_SR, 3, SEV_ERROR);

// The header words after the magic number (big-endian in the file); the 16-bit
// fields keep the low half of their word.
struct SR_HEADER {
    std::uint32_t width;
    std::uint32_t height;
    std::uint16_t depth;  // bits per pixel
    std::uint32_t data_length;
    std::uint16_t type;
    std::uint16_t map_type;
    std::uint32_t map_length;  // bytes
};

extern const MODULE_BANNER sr_banner;
extern const FORMAT_ROW sr_row;

STATUS sr_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS sr_read_header(std::FILE* stream, SR_HEADER* header);
void disp_sr_line(const SR_HEADER* header, const char* name, std::int32_t length);
const char* sr_message(STATUS code);
