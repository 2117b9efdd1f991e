// BLOCPROC: the checks of one GIF block each. Every check writes its report
// through the paging printers, applies the finding levels and returns a check
// result (CHECK_OK ... CHECK_ERROR); on any result other than CHECK_OK the
// file stops, and the caller, which owns the handle, closes it. Library:
// picprobe_core.
#pragma once

#include <cstdint>

#include "common/banner.h"
#include "common/fb.h"
#include "common/gif.h"

extern const MODULE_BANNER blocproc_banner;

// Head of the report, logical screen descriptor and global colour table; fills
// the screen size and the global table of the per-file state. 0, 2 or 3.
int check_screen(FB_HANDLE* handle, const char* name, const GIF_SCREEN* screen,
                 std::int32_t file_size);

// One image after its descriptor: local colour table, transparency, code size
// and data. screen_version is the screen record's version, screen_bits its table
// size bits (taken whether or not the screen has a global table). 0, 1, 2 or 3.
int check_image(FB_HANDLE* handle, const GIF_IMAGE* image, int number, int screen_version,
                int screen_bits);

// Extensions, after the introducer and label have been read. 0, 1 or 3 each;
// check_generic also gives 2 for a file cut short.
int check_plaintext(FB_HANDLE* handle, int number);
int check_gce(FB_HANDLE* handle, int number);
int check_comment(FB_HANDLE* handle, int number);
int check_application(FB_HANDLE* handle, int number);
int check_generic(FB_HANDLE* handle, int label, int number);
