// Kept apart from the walk so that a program that reads no list from standard
// input does not link the reader.
#include "common/stdinarg.h"
#include "common/target_loop.h"

std::vector<std::string> target_loop_targets(CLI_TARGETS&& command, bool list_on_stdin) {
    if (!list_on_stdin) return std::move(command.names);
    // A list from standard input is worked from its last line to its first.
    std::vector<std::string> lines = stdinarg_load(stdin);
    return {std::make_move_iterator(lines.rbegin()), std::make_move_iterator(lines.rend())};
}
