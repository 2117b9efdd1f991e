// The walk over a program's targets that all three programs share: each
// target expanded, its faults reported in the program's own words, and each
// file it names handed to the program.
#pragma once

#include <string>
#include <vector>

#include "common/cli.h"
#include "common/depend.h"

// The texts a program says about its targets and files: printf formats with
// one %s, for the target or the file's complete name.
enum class TARGET_TEXT { BAD_TARGET, NO_MATCH, HEADING };
// The texts the two GIF programs share.
inline constexpr const char* TARGET_TEXT_BAD = "ERROR: bad target %s\n";
inline constexpr const char* TARGET_TEXT_PROCESSING = "\nProcessing %s...\n";
struct TARGET_TEXTS {
    const char* bad_target;         // the target cannot be expanded
    const char* no_match;           // the target names no file
    const char* heading = nullptr;  // before each file; null for none
};

// What a program says about its targets and does with their files.
struct TARGET_PROGRAM {
    TARGET_TEXTS texts;
    // Prints one of the texts in the program's way (its stream, its filtering
    // of control bytes, a failure it counts).
    void (*say)(TARGET_TEXT which, const char* format, const std::string& text);
    // An empty target is passed over in silence; otherwise it is expanded
    // like any other.
    bool skip_empty = true;
    // Before the first file of a target, its complete name; false passes the
    // target over. May be null.
    bool (*first_file)(const std::string& name) = nullptr;
    // One file by its complete name; its result is the run's status if it is
    // the last file. Used when file_at is null.
    int (*file)(const std::string& name) = nullptr;
    // One file by its name in its open directory and its complete name: the
    // names of a target are then held compactly, and the directory stays open
    // while they are processed (see decisions: names held compactly). No
    // heading is said. May be null.
    void (*file_at)(int directory, const char* entry, const char* name) = nullptr;
};

// Hands each file of names to file_at, in order.
void target_loop_files_at(const TARGET_NAMES& names,
                          void (*file_at)(int directory, const char* entry, const char* name));

// The targets in the order they are walked: the lines of standard input last
// line first when list_on_stdin, else those of the command line in order.
std::vector<std::string> target_loop_targets(CLI_TARGETS&& command, bool list_on_stdin);

// Walks targets in order; the status of the last file that file returned, or
// no_file_status when there was none.
int target_loop_run(const std::vector<std::string>& targets, const TARGET_PROGRAM& program,
                    int no_file_status);
