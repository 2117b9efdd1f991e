// The usage lines that picprobe and picscrub share word for word: the
// synopsis, what a target may be, and the list of targets on standard input.
#pragma once

#include <span>

// The synopsis, with the program's name.
inline constexpr const char* CLI_USAGE_SYNOPSIS = "   usage: %s [options] target [target ...]\n";
extern const std::span<const char* const> cli_usage_targets;
extern const std::span<const char* const> cli_usage_stdin_list;
