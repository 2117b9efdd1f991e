// PNG: Portable Network Graphics files and their animated form (APNG),
// recognised by the eight-byte signature. Only the image header and the chunk
// headers before the first image data are read.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS PNG_NOT_PNG = status_make(MODULE_PNG, 1, SEV_ERROR);
inline constexpr STATUS PNG_ACCESS_ERROR = status_make(MODULE_PNG, 2, SEV_ERROR);
inline constexpr STATUS PNG_EARLY_EOF = status_make(MODULE_PNG, 3, SEV_ERROR);
inline constexpr STATUS PNG_BAD_HEADER = status_make(MODULE_PNG, 4, SEV_ERROR);
inline constexpr STATUS PNG_BAD_CHUNK = status_make(MODULE_PNG, 5, SEV_ERROR);

// What the header chunks say; a plain record so that any writer can use it.
struct PNG_HEADER {
    FORMAT_ID id;  // PNG_STD, or APNG when an animation control chunk comes first
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t bit_depth;         // bits per sample
    std::uint8_t color_type;        // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
    std::uint8_t interlace;         // 0 none, 1 Adam7
    std::uint32_t palette_entries;  // 0 without a palette chunk
    bool transparency;              // a tRNS chunk stands before the image data
    std::uint32_t frames;           // APNG: frames of the animation, else 0
    std::uint32_t plays;            // APNG: times to play, 0 for ever
};

// Samples per pixel of a colour type, and those that carry colour (not alpha).
std::uint32_t png_samples(std::uint8_t color_type);
std::uint32_t png_color_samples(std::uint8_t color_type);

extern const MODULE_BANNER png_banner;
extern const FORMAT_ROW png_row;

STATUS png_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS png_read_header(std::FILE* stream, PNG_HEADER* header);
void disp_png_line(const PNG_HEADER* header, const char* name, std::int32_t length);
const char* png_message(STATUS code);
