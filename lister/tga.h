// TGA: Truevision Targa files. Targa has no magic number: a file listed under a
// Targa extension is taken when its image-type byte is a known type.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS TGA_NOT_TGA = status_make(MODULE_TGA, 1, SEV_ERROR);
inline constexpr STATUS TGA_ACCESS_ERROR = status_make(MODULE_TGA, 2, SEV_ERROR);
inline constexpr STATUS TGA_EARLY_EOF = status_make(MODULE_TGA, 3, SEV_ERROR);

// The 18-byte file header (little-endian in the file), every field widened to
// 16 bits, and the two parts of the image descriptor.
struct TGA_HEADER {
    std::uint16_t id_length;
    std::uint16_t map_type;
    std::uint16_t image_type;
    std::uint16_t map_first;
    std::uint16_t map_length;      // entries
    std::uint16_t map_entry_size;  // bits
    std::uint16_t x_origin;
    std::uint16_t y_origin;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t pixel_depth;  // bits
    std::uint16_t descriptor;
    std::uint16_t attribute_bits;  // descriptor AND 0x0F
    std::uint16_t interleave;      // descriptor bits 6-7
};

extern const MODULE_BANNER tga_banner;
extern const FORMAT_ROW tga_row;

// True for the image types this module recognises: 0-3, 9-11, 32 and 33.
bool tga_known_type(unsigned image_type);

// The colour map's size in bytes, computed in 16 bits as the data offset is.
std::uint16_t tga_map_size(const TGA_HEADER* header);

STATUS tga_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS tga_read_header(std::FILE* stream, TGA_HEADER* header);
void disp_tga_line(const TGA_HEADER* header, const char* name, std::int32_t length);
const char* tga_message(STATUS code);
