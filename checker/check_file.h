// The block walk of picprobe: one file from its signature to its terminator.
// Library: picprobe_core.
#pragma once

#include <cstdint>

// Checks one GIF file and returns its check result, 0 (CHECK_OK) to 5
// (CHECK_LEADING_JUNK). The per-file state is started here; the caller releases
// the global table afterwards.
int check_file(const char* name);

// check_file over bytes in memory that stand for the file called name: the
// same walk and report without a file, for fuzzing. With the leading-junk scan
// off the header is read through the handle (gif_read_header_fb).
int check_memory(const char* name, const void* bytes, std::int32_t size);
