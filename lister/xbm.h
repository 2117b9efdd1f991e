// XBM: X Bitmap files, C source text starting with two #define lines that give
// the bitmap's width and height. Recognised by extension alone; always two colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"

inline constexpr STATUS XBM_NOT_XBM = status_make(MODULE_XBM, 1, SEV_ERROR);
inline constexpr STATUS XBM_ACCESS_ERROR = status_make(MODULE_XBM, 2, SEV_ERROR);
inline constexpr STATUS XBM_EARLY_EOF = status_make(MODULE_XBM, 3, SEV_ERROR);

struct XBM_INFO {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string name;  // the text before the first '_' of the width's name
};

extern const MODULE_BANNER xbm_banner;
extern const FORMAT_ROW xbm_row;

// Decides by the extension alone and never opens the file; the status is always 0.
STATUS xbm_identify(const char* name, FORMAT_ID* id, const char* const* extensions);
STATUS xbm_read_header(std::FILE* stream, XBM_INFO* info);
const char* xbm_message(STATUS code);

void disp_xbm_line(const XBM_INFO* info, const char* name, std::int32_t length);
