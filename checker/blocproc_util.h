// Helpers shared by the block checks of BLOCPROC (internal to picprobe_core).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/fb.h"
#include "common/status.h"

// The status line of a failed operation, on err_stream.
void blocproc_report_status(STATUS status);

// A failed GIF read: its status line, and the check result it gives (a file cut
// short, or any other error).
int blocproc_read_failed(STATUS status);

// The size of a colour table as the screen and image checks show it, on
// out_stream: bits per index and entries, verbose or compact.
void blocproc_print_table_size(int bits, int colors);

// Lines that both the screen and the image checks print.
inline constexpr const char* BLOCPROC_UNIQUE_COLORS = "   %ld unique colors.\n";
inline constexpr const char* BLOCPROC_BAD_TRANSPARENCY =
    "\nVIOLATION: bad transparency index (%d)\n";

// Enters the RGB triples of a table of entries colours in the colour hash (only
// those whose flag is set when only is given) and counts them. On failure writes
// its error line, prefixed by lead, on err_stream and returns false; the hash
// table is closed either way.
bool blocproc_count_colors(const std::uint8_t* table, int entries, const bool* only,
                           const char* lead, std::uint32_t* unique, std::uint32_t* total);
