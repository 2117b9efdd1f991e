// COLORS: counts distinct RGB triples in up to COLOR_TABLES tables open at once,
// addressed by small integer handles. Plain results: 0 or -1, or a handle.
// Library: zarvel_colors.
#pragma once

#include <cstdint>

#include "common/banner.h"

inline constexpr int COLOR_TABLES = 10;

extern const MODULE_BANNER colors_banner;

// Handle (0..9) of a new empty table, or -1 when all are in use.
int colors_open();

// Enters the triple rgb[0], rgb[1], rgb[2]: 0, or -1 for a bad handle or no memory.
int colors_enter(int handle, const std::uint8_t* rgb);

// Distinct and total triples entered so far: 0, or -1 for a bad handle.
int colors_retrieve(int handle, std::uint32_t* unique, std::uint32_t* total);

// Releases the table: 0, or -1 for a bad handle.
int colors_close(int handle);
