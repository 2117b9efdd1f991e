// The per-file reconstruction: reads a GIF block by block, writes a clean copy
// into the memory file and copies it back over the old file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "stripper/strip_result.h"

// Exit statuses of one file.
enum : int { STRIP_OK = 0, STRIP_NOT_GIF = 1, STRIP_EARLY_EOF = 2, STRIP_ERROR = 3 };

struct STRIP_SETTINGS {
    std::uint16_t storage_mask = 9;  // MF_USE_CONVENTIONAL | MF_USE_DISK
    bool force = false;
    bool strict = true;
    bool junk_scan = false;
    bool overwrite = false;
    std::FILE* out = stdout;
    std::FILE* err = stdout;
    std::optional<std::string> disk_directory;  // absent until -t or the first target
};

// result, when given, receives the figures of the file for the JSON report.
int strip_file(const char* path, const STRIP_SETTINGS& settings, STRIP_RESULT* result = nullptr);

// The next free name "$$$NNNNN.$$$" in the directory of path, from a counter that
// lives for the whole run. The buffer is overwritten by the next call; nullptr
// when every name is taken.
const char* strip_temp_name(const char* path);

// Removes a half-written recopy file; async-signal-safe, for the break handler.
// The old file is never touched: in safe mode it is still complete.
void strip_break_cleanup();
