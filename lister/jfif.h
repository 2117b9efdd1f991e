// JFIF: JPEG files, whatever their coding process (every start-of-frame
// marker) and whatever their application segments say: JFIF 1.00 and 1.01
// (JFIF101), JFIF of another 1.x version, Exif, Adobe, or none of these. The
// module walks the marker segments byte by byte through an FB handle.
#pragma once

#include <cstdint>

#include "common/banner.h"
#include "common/fb.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS JFIF_NOT_JFIF = status_make(MODULE_JFIF, 1, SEV_ERROR);
inline constexpr STATUS JFIF_ACCESS_ERROR = status_make(MODULE_JFIF, 2, SEV_ERROR);
inline constexpr STATUS JFIF_NO_FRAME = status_make(MODULE_JFIF, 3, SEV_ERROR);

struct JFIF_INFO {
    FORMAT_ID id;
    std::uint16_t components;  // from the frame header
    std::uint16_t precision;   // bits per sample
    std::uint16_t height;
    std::uint16_t width;
    std::uint16_t units;  // JFIF: 0 aspect only, 1 dots per inch, 2 dots per centimetre
    std::uint16_t x_density;
    std::uint16_t y_density;
    std::uint16_t thumbnail_width;
    std::uint16_t thumbnail_height;
    std::uint16_t frame;  // the start-of-frame code, 0xC0 baseline to 0xCF
};

extern const MODULE_BANNER jfif_banner;
extern const FORMAT_ROW jfif_row;

STATUS jfif_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
// Walks the marker segments from offset 0 to the first frame header: the kind
// from the application segments before it, then the frame's fields. FB_EOF
// when the data ends first, JFIF_NO_FRAME at the image data or its end.
STATUS jfif_read_info(FB_HANDLE* handle, JFIF_INFO* info);
void disp_jfif_line(const JFIF_INFO* info, const char* name, std::int32_t length);
const char* jfif_message(STATUS code);
