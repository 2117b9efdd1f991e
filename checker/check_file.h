// The block walk of picprobe: one file from its signature to its terminator.
// Library: picprobe_core.
#pragma once

// Checks one GIF file and returns its check result, 0 (CHECK_OK) to 5
// (CHECK_LEADING_JUNK). The per-file state is started here; the caller releases
// the global table afterwards.
int check_file(const char* name);
