// WebP: RIFF files of the WEBP form, in their three kinds: simple lossy (a VP8
// chunk), simple lossless (VP8L) and extended (VP8X, with alpha, animation and
// metadata). The bitstream headers are read; frames are counted from the chunk
// headers of an animation, never decoded.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS WEBP_NOT_WEBP = status_make(MODULE_WEBP, 1, SEV_ERROR);
inline constexpr STATUS WEBP_ACCESS_ERROR = status_make(MODULE_WEBP, 2, SEV_ERROR);
inline constexpr STATUS WEBP_EARLY_EOF = status_make(MODULE_WEBP, 3, SEV_ERROR);
inline constexpr STATUS WEBP_BAD_HEADER = status_make(MODULE_WEBP, 4, SEV_ERROR);

// What the first chunk says, and for an animation what its chunks say; a
// plain record so that any writer can use it.
struct WEBP_INFO {
    FORMAT_ID id;         // WEBP_VP8, WEBP_LL or WEBP_EXT
    std::uint32_t width;  // the canvas of an extended file
    std::uint32_t height;
    bool alpha;
    bool animated;
    bool icc_profile;
    bool metadata;         // Exif or XMP
    std::uint32_t frames;  // ANMF chunks of an animation, else 0
    std::uint16_t loops;   // from the ANIM chunk, 0 for ever
};

// Every kind codes 8-bit RGB, with an alpha sample where the file has one.
inline constexpr std::uint32_t webp_color_bits = 24;
inline constexpr std::uint32_t webp_sample_bits = 8;
inline std::uint32_t webp_samples(const WEBP_INFO& info) {
    return info.alpha ? 4 : 3;
}

extern const MODULE_BANNER webp_banner;
extern const FORMAT_ROW webp_row;

STATUS webp_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS webp_read_header(std::FILE* stream, WEBP_INFO* info);
void disp_webp_line(const WEBP_INFO* info, const char* name, std::int32_t length);
const char* webp_message(STATUS code);
