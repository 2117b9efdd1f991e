/*
 * Holds the usage text about targets and about a target list on standard input, one string for
 * each printed line, each ending in its own newline.
 */
#include "common/cli_usage.h"

namespace {

constexpr const char* target_lines[] = {
    "     target       filename, filename with wildcards, or path. Wildcards are\n",
    "                   *, ?, and ranges or groups specified in []. A range or\n",
    "                   group may be complemented with ^ or !.\n",
    "                   Example: pic0[1-5].gif matches pic01.gif and pic03.gif but\n",
    "                   not pic08.gif. pic0[^1-5] matches pic08.gif but not\n",
    "                   pic01.gif or pic03.gif\n",
};

constexpr const char* stdin_list_lines[] = {
    "   Automatically reads list of targets from stdin if stdin is redirected.\n",
    "   Targets must be separated by newlines, and are wildcard-expanded in the\n",
    "   same way as command-line targets. Note that command-line targets are\n",
    "   ignored if stdin is redirected; if stdin is not redirected, there must be\n",
    "   at least one target on the command line.\n",
};

}  // namespace

// Each span takes its length from its array, so adding a line to an array needs no count changed
// elsewhere.
const std::span<const char* const> cli_usage_targets{target_lines};
const std::span<const char* const> cli_usage_stdin_list{stdin_list_lines};
