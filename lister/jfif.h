// JFIF: JPEG files in the JFIF interchange format, versions 1.00 and 1.01. The
// module walks the marker segments byte by byte through an FB handle.
#pragma once

#include <cstdint>

#include "common/banner.h"
#include "common/fb.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS JFIF_NOT_JFIF = 0x00060006;
inline constexpr STATUS JFIF_ACCESS_ERROR = 0x0006000A;

struct JFIF_INFO {
    FORMAT_ID id;
    std::uint16_t components;  // from the baseline frame
    std::uint16_t precision;   // bits per sample
    std::uint16_t height;
    std::uint16_t width;
    std::uint16_t units;  // 0 aspect only, 1 dots per inch, 2 dots per centimetre
    std::uint16_t x_density;
    std::uint16_t y_density;
    std::uint16_t thumbnail_width;
    std::uint16_t thumbnail_height;
};

extern const MODULE_BANNER jfif_banner;
extern const FORMAT_ROW jfif_row;

STATUS jfif_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
// Finds the start of image and then the JFIF APP0 segment from the handle's
// current position.
STATUS jfif_read_app0(FB_HANDLE* handle, JFIF_INFO* info);
// Reads the APP0 fields and then the baseline frame, from offset 0.
STATUS jfif_read_info(FB_HANDLE* handle, JFIF_INFO* info);
void disp_jfif_line(const JFIF_INFO* info, const char* name, std::int32_t length);
const char* jfif_message(STATUS code);
