// DEPEND: turns one target into the file names it stands for, and answers the
// other questions that depend on the operating system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/banner.h"
#include "platform/posix/directory.h"

// The complete names one target stands for, in directory order (sorted by name).
// std::nullopt is a bad target; an empty list means nothing matched.
using TARGET_LIST = std::vector<std::string>;

extern const MODULE_BANNER depend_banner;

std::optional<TARGET_LIST> depend_expand_target(std::string_view target);

// The same names held compactly, with their directory open so that each can be
// opened relative to it: a complete name is prefix + names.name(i). A file
// target gives itself with an empty prefix, opened from the current directory.
// See decisions: names held compactly.
struct TARGET_NAMES {
    std::string prefix;
    DIRECTORY_NAMES names;

    std::string full_name(std::size_t index) const { return prefix + names.name(index); }
};
std::optional<TARGET_NAMES> depend_expand_names(std::string_view target);

// Free bytes on the file system holding path, clamped to 0x7FFFFFFF; -1 when it
// cannot be queried (a drive letter names no drive here).
std::int32_t depend_disk_free(const char* path);

// 1 when fd is the console input, 0 when it is redirected from a file, a pipe or
// a socket.
int depend_is_console_in(int fd);

// Non-zero (2) when fd is a terminal.
int depend_is_console_out(int fd);

std::string depend_concat(std::string_view first, std::string_view second);
