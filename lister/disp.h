// ZARDISP: the common shape of a listing line. A line is the type name in 8
// columns and a blank, a fixed part that brings it to 41 columns, optional tail
// fields, and the name column, which ends the line at column output_width - 1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "common/banner.h"
#include "common/gif.h"
#include "lister/format_id.h"

extern const MODULE_BANNER zardisp_banner;

// Prints "%-8s " with fm_type_name(id), or family_name when the table holds no
// entry for id exactly.
void disp_print_type(FORMAT_ID id, const char* family_name);

// Prints the name column and the newline. tail_width is 1 plus the nominal
// widths of the tail fields printed.
void disp_print_name(const char* name, int tail_width);

// The length and the picture size, "%6ld %4lu x %4lu".
void disp_print_size(long length, unsigned long width, unsigned long height);

// The compression field: "C~%-3lld" and trailing_blanks blanks, or "C~--" and
// one blank more where there is no figure. See decisions: compression figure of
// an empty image.
void disp_print_compression(std::optional<std::int64_t> figure, int trailing_blanks);

// The GIF line; reads the file's last byte from stream.
void disp_gif_line(const GIF_SCREEN* screen, std::FILE* stream, const char* name,
                   std::int32_t length);
