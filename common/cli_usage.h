// The usage lines that the programs share word for word: the credit line, the
// synopsis, the options picprobe and picscrub both have, what a target may be,
// and the list of targets on standard input.
#pragma once

#include <span>

// The synopsis, with the program's name.
inline constexpr const char* CLI_USAGE_SYNOPSIS = "   usage: %s [options] target [target ...]\n";
// The credit line of zarls and picscrub, with the program's banner.
inline constexpr const char* CLI_USAGE_CREDIT = "\n%s by the Zarvel image tools team\n";
// Option lines of picprobe and picscrub.
inline constexpr const char* CLI_USAGE_BATCH =
    "     -b           BATCH: Suppresses all console output. Should be first on the\n";
inline constexpr const char* CLI_USAGE_TO_STDERR =
    "     -r           Sends error messages to stderr instead of stdout.\n";
inline constexpr const char* CLI_USAGE_VERSION =
    "     -#           VERSION: Prints version information on internal modules,\n";
inline constexpr const char* CLI_USAGE_VERSION_EXITS = "                   then exits.\n";
inline constexpr const char* CLI_USAGE_NOT_COMBINED =
    "   Options are case-insensitive, and may not be combined.\n";

extern const std::span<const char* const> cli_usage_targets;
extern const std::span<const char* const> cli_usage_stdin_list;
