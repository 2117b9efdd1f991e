// The zarls driver: option scan, start-up, usage screen and exit.
#pragma once

#include <cstdint>

#include "common/banner.h"
#include "common/cli.h"

extern const MODULE_BANNER zarls_banner;

enum class SCAN_RESULT {
    RUN,      // options read; go on with start-up
    USAGE,    // show the usage screen (ends with 3)
    VERSION,  // print the version listing (ends with 0)
    HELP,     // --help: the usage screen on standard output without a pause (ends with 0)
};

// Reads every option in order, acting at once on -#, --help, --version and on
// bad options as the first of them met dictates. A bad -t name or no memory
// for a selector ends the program with 3. targets receives the targets in
// order (everything after "--" is one).
SCAN_RESULT lister_scan_options(int argc, char** argv, CLI_TARGETS* targets);

// The width of a listing line from the -w value and the terminal's columns
// (-1 when unknown).
std::int16_t lister_settle_width(std::int16_t requested, int columns);

// Releases the type filter and the registry and ends with status.
[[noreturn]] void lister_exit(int status);

// Prints the usage screen, pausing for a key on a terminal, and ends with 3.
[[noreturn]] void lister_usage();

// Writes the usage screen on standard output; pause: wait for a key between
// its halves when standard output is a terminal.
void lister_write_usage(bool pause);

// Prints name as a front-end line, unless it holds a newline: a reader of the
// list would take it for two names, so it is reported and counted as a failure.
void front_end_print(const char* name);

// Prints the front-end line of one file: its bare name when it passes the type
// filter, recognised or not.
void front_end_file(const char* name);

// Hands one file to the front-end test or to the listing engine.
void list_one_file(const char* name);

// The same for a file known to be regular.
void list_regular_file(const char* name);

// The same for the file entry of directory (a descriptor, or AT_FDCWD), whose
// complete name is name: the file is opened once, relative to the directory,
// and identification and listing share its first block. A file that cannot be
// opened, measured or read that way goes through list_one_file, which reports
// it exactly as before.
void list_one_file_at(int directory, const char* entry, const char* name);
