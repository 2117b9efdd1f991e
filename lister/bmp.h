// BMP: the Windows 2 bitmap, and the OS/2 1.x, Windows 3, OS/2 2.0 and later
// Windows bitmaps (52-, 56-, 108- and 124-byte information headers) that share
// the 14-byte "BM" file header and differ in the size of the information
// header after it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS BMP_NOT_BMP = status_make(MODULE_BMP, 1, SEV_ERROR);
inline constexpr STATUS BMP_ACCESS_ERROR = status_make(MODULE_BMP, 2, SEV_ERROR);
inline constexpr STATUS BMP_EARLY_EOF = status_make(MODULE_BMP, 3, SEV_ERROR);

// The fields beyond the basic ones, by sub-format: WIN2BMP keeps only flag,
// OS2BMP11 only file_size, the Windows kinds file_size to colors_important and
// the masks and colour space their headers hold, OS2BMP20 file_size to
// identifier. OS2BMP20 fields that lie beyond its information header are 0.
struct BMP_EXTRA {
    std::uint16_t flag = 0;  // WIN2BMP: the file's byte 1
    std::uint32_t file_size = 0;
    std::uint32_t compression = 0;
    std::uint32_t image_size = 0;
    std::int32_t x_resolution = 0;
    std::int32_t y_resolution = 0;
    std::uint32_t colors_used = 0;
    std::uint32_t colors_important = 0;
    std::uint16_t units = 0;
    std::uint16_t recording = 0;
    std::uint16_t rendering = 0;
    std::uint32_t size1 = 0;
    std::uint32_t size2 = 0;
    std::uint32_t color_encoding = 0;
    std::uint32_t identifier = 0;
    // Windows bit fields: in the header from 52 bytes (alpha from 56), or after
    // a 40-byte header whose compression names bit fields.
    std::uint32_t red_mask = 0;
    std::uint32_t green_mask = 0;
    std::uint32_t blue_mask = 0;
    std::uint32_t alpha_mask = 0;
    std::uint32_t color_space = 0;  // 108 bytes and more: the colour space tag
};

struct BMP_INFO {
    FORMAT_ID id = 0;
    std::uint32_t width = 0;   // 16-bit except in the Windows kinds from WIN3BMP on
    std::uint32_t height = 0;  // the Windows kinds: the magnitude of the signed height
    bool top_down = false;     // a Windows kind with a negative height
    std::uint16_t planes = 0;
    std::uint16_t bits = 0;  // bits per pixel
    std::uint32_t data_offset = 0;
    std::unique_ptr<BMP_EXTRA> extra;  // null when it could not be allocated
};

extern const MODULE_BANNER bmp_banner;
extern const FORMAT_ROW bmp_row;

STATUS bmp_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS bmp_read_header(std::FILE* stream, BMP_INFO* info);
const char* bmp_message(STATUS code);

// True for WIN3BMP and the later Windows kinds: 32-bit signed width and height.
bool bmp_is_windows(FORMAT_ID id);

// planes x bits per pixel, the low 8 bits of their 16-bit product.
int bmp_depth(const BMP_INFO& info);

// The colour count of the line and the search: 2 to the power of the depth,
// the all-ones value for a depth of 32 or more (true colour, more than can be
// counted), or the colours used of a Windows or OS/2 2.0 file that is not
// 24-bit and names them.
std::uint32_t bmp_colors(const BMP_INFO& info);

void disp_bmp_line(const BMP_INFO* info, const char* name, std::int32_t length);
