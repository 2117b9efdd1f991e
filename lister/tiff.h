// TIFF: Tagged Image File Format files in either byte order, classic or
// BigTIFF, recognised by the byte-order mark and the number 42 (43 for
// BigTIFF). The first image's directory is read and the chain of image
// directories is counted; no strip or tile is touched.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS TIFF_NOT_TIFF = status_make(MODULE_TIFF, 1, SEV_ERROR);
inline constexpr STATUS TIFF_ACCESS_ERROR = status_make(MODULE_TIFF, 2, SEV_ERROR);
inline constexpr STATUS TIFF_EARLY_EOF = status_make(MODULE_TIFF, 3, SEV_ERROR);
inline constexpr STATUS TIFF_BAD_IFD = status_make(MODULE_TIFF, 4, SEV_ERROR);

inline constexpr std::uint16_t TIFF_NO_PHOTOMETRIC = 0xFFFF;

// What the first image file directory says, and the length of the chain; a
// plain record so that any writer can use it.
struct TIFF_INFO {
    FORMAT_ID id;  // TIFF_II, TIFF_MM (little-, big-endian) or BTIFF_II, BTIFF_MM
    std::uint32_t width;
    std::uint32_t height;
    std::uint16_t samples;            // samples per pixel, 1 when the tag is absent
    std::uint16_t bits;               // bits of the first sample, 1 when absent
    std::uint16_t compression;        // 1 when absent
    std::uint16_t photometric;        // TIFF_NO_PHOTOMETRIC when absent
    std::uint16_t extra_samples;      // samples that are not colour (alpha and the like)
    std::uint32_t color_map_entries;  // 0 without a colour map
    std::uint32_t images;             // directories in the chain, the first included
    bool chain_broken;                // the chain ends in a loop, outside the file or cut short
};

// Samples of the first image that carry colour.
std::uint32_t tiff_color_samples(const TIFF_INFO& info);

extern const MODULE_BANNER tiff_banner;
extern const FORMAT_ROW tiff_row;

STATUS tiff_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS tiff_read_header(std::FILE* stream, TIFF_INFO* info);
void disp_tiff_line(const TIFF_INFO* info, const char* name, std::int32_t length);
const char* tiff_message(STATUS code);
