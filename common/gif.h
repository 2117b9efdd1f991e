// GIF: reads the blocks of a GIF87a/GIF89a file into plain records, one operation
// per kind of block. Built twice from one source: full, and minimal
// (GIF_MINIMAL_BUILD defined), where every operation that reads through FB
// returns GIF_NO_FB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/banner.h"
#include "common/fb.h"
#include "common/status.h"

inline constexpr STATUS GIF_NOT_FOUND = status_make(MODULE_GIF, 1, SEV_ERROR);
inline constexpr STATUS GIF_NO_FB = status_make(MODULE_GIF, 1, SEV_FATAL);
inline constexpr STATUS GIF_ACCESS_ERROR = status_make(MODULE_GIF, 2, SEV_ERROR);
inline constexpr STATUS GIF_BUG = status_make(MODULE_GIF, 2, SEV_FATAL);
inline constexpr STATUS GIF_NOT_GIF = status_make(MODULE_GIF, 3, SEV_ERROR);
inline constexpr STATUS GIF_EARLY_EOF = status_make(MODULE_GIF, 4, SEV_ERROR);
inline constexpr STATUS GIF_NOMEM = status_make(MODULE_GIF, 5, SEV_ERROR);
inline constexpr STATUS GIF_BAD_SECTION = status_make(MODULE_GIF, 6, SEV_ERROR);

inline constexpr int GIF_EXTENSION = 0x21;  // '!'
inline constexpr int GIF_IMAGE_SEP = 0x2C;  // ','
inline constexpr int GIF_TRAILER = 0x3B;    // ';'

// Signature and logical screen descriptor. version (low half) and format (high
// half) form the lister's format identifier.
struct GIF_SCREEN {
    std::int16_t version;  // 0 not a GIF, 1 "87a", 2 "89a"
    std::int16_t format;   // 1 GIF, 0 not a GIF
    std::uint16_t screen_width;
    std::uint16_t screen_height;
    std::uint8_t packed;
    std::uint8_t has_global_table;
    std::int16_t color_resolution;  // 1-8
    std::uint8_t global_sorted;
    std::int16_t global_bits;  // 1-8; the table has 2^global_bits entries
    std::int16_t background;
    std::int16_t aspect;
};

struct GIF_IMAGE {
    std::uint16_t left, top, width, height;
    std::int16_t packed;
    std::uint8_t has_local_table;
    std::uint8_t interlaced;
    std::uint8_t local_sorted;
    std::int16_t local_bits;
};

struct GIF_GCE {
    std::int16_t delay;
    std::int16_t transparent_index;
    std::uint8_t packed;
    std::int16_t disposal;
    std::uint8_t user_input;
    std::uint8_t has_transparency;
};

struct GIF_PLAINTEXT {
    std::uint16_t left, top, width, height;
    std::int16_t cell_width, cell_height, foreground, background;
    std::vector<std::uint8_t> text;  // joined text bytes; empty when there is none
};

struct GIF_APPEXT {
    std::uint8_t identifier[8];
    std::uint8_t auth_code[3];
    std::vector<std::uint8_t> data;  // joined data bytes; empty when there is none
};

extern const MODULE_BANNER gif_banner;

// Through a stream (both builds).
STATUS gif_identify(const char* name, GIF_SCREEN* screen, const char* const* extensions);
STATUS gif_read_header(std::FILE* stream, GIF_SCREEN* screen);
STATUS gif_check_signature(std::FILE* stream, GIF_SCREEN* screen);

// Through an FB read handle (full build; GIF_NO_FB in the minimal build).
STATUS gif_find_header(FB_HANDLE* handle, GIF_SCREEN* screen, std::int32_t* skipped);
STATUS gif_read_global_table(FB_HANDLE* handle, std::vector<std::uint8_t>* table, int entries);
STATUS gif_next_block(FB_HANDLE* handle, int* introducer, std::int32_t* skipped, int* extra);
STATUS gif_read_image(FB_HANDLE* handle, GIF_IMAGE* image);
STATUS gif_read_local_table(FB_HANDLE* handle, std::vector<std::uint8_t>* table, int entries);
STATUS gif_skip_data(FB_HANDLE* handle);
STATUS gif_read_gce(FB_HANDLE* handle, GIF_GCE* gce);
STATUS gif_read_comment(FB_HANDLE* handle, std::vector<std::uint8_t>* text);
STATUS gif_read_plaintext(FB_HANDLE* handle, GIF_PLAINTEXT* plaintext);
STATUS gif_read_appext(FB_HANDLE* handle, GIF_APPEXT* appext);
// data is left empty for the zero-length terminator sub-block.
STATUS gif_read_sub_block(FB_HANDLE* handle, std::vector<std::uint8_t>* data);
// gif_read_header through a read handle: the header comes from the handle's
// first block, so a small file is read by one call.
STATUS gif_read_header_fb(FB_HANDLE* handle, GIF_SCREEN* screen);
// One sub-block into data (room for 255 bytes), without an allocation; size is
// 0 for the terminator.
STATUS gif_read_sub_block_to(FB_HANDLE* handle, std::uint8_t* data, int* size);

const char* gif_message(STATUS code);
