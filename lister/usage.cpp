/*
 * Writes the zarls usage screen to stdout, in this order: a credit line with the banner, the
 * opening lines, the target lines shared by the programs, this program's own target and search
 * lines, an optional pause, the type option with the format names, and then the remaining options.
 * lister_usage shows the screen with the pause and exits with status 3. Calling
 * lister_write_usage(false) gives the same screen without the pause and leaves the exit to the
 * caller.
 */
#include <cstdio>

#include "common/cli_usage.h"
#include "common/depend.h"
#include "lister/driver.h"
#include "lister/fm.h"
#include "platform/posix/console.h"

namespace {

// Each line here and in the two tables below is printed with a newline added after it.
constexpr const char* usage_first[] = {
    "   Prints out various data on files of various bitmap formats",
    "   usage: zarls [options] [target] [target target...]",
};

// After the target lines the programs share.
constexpr const char* usage_targets[] = {
    "                   If a path is specified, all files in that directory will",
    "                   be processed. If no targets are given, all files in the",
    "                   current directory will be processed.",
    "     -spattern    COMPLEX SEARCH: Allows complicated Boolean searches based on",
    "                   height, width, colors, and format. Format keywords are as",
    "                   for the -t option, below. Decimal numbers are allowed.",
    "                   Other operators are:",
    "        ( )   parentheses          =     equal           H     height",
    "        }     greater than         {     less than       W     width",
    "        }=    greater or equal     {=    less or equal   C     colors",
    "        +     logical and          ,     logical or      F     file length",
    "                   Example: -s(W}=640+H}=480),(GIF+C=256) searches for",
    "                   images at least 640 by 480, or any GIF with 256 colors.",
};

constexpr const char* usage_types[] = {
    "     -tformat     TYPE: Only files of type format will be processed. Ignores",
    "                   -v option. Multiple -t options may be specified. Formats",
    "                   recognized (case insensitive) are:",
};

constexpr const char* usage_last[] = {
    "     -v           VERBOSE: Prints a line for every file checked, whether the",
    "                   format was recognized or not.",
    "     -f           FRONT END: For use as front end for other ZARVEL programs.",
    "                   Prints list of matching files on stdout. Ignores -v option.",
    "     -n           NO TRUNCATE: Does not strip directories from filenames",
    "                   in output.",
    "     -w[n]        WIDTH: Overrides automatic determination of output width in",
    "                   columns. If no number is specified, sets width to 80,",
    "                   otherwise sets it to number specified (must be at least 80.)",
    "     -#           VERSION: Prints version information on internal modules.",
};

}  // namespace

// The program's banner, defined with the usage screen that opens with it.
const MODULE_BANNER zarls_banner = ZARVEL_BANNER("ZARLS Zarvel list program 1.1");

void lister_write_usage(bool pause) {
    std::printf(CLI_USAGE_CREDIT, zarls_banner.banner);
    for (const char* line : usage_first) std::printf("%s\n", line);
    // fputs adds no newline, so any line breaks in this part come from the shared lines
    // themselves.
    for (const char* line : cli_usage_targets) std::fputs(line, stdout);
    for (const char* line : usage_targets) std::printf("%s\n", line);
    // The pause only makes sense for someone reading the screen; a prompt no
    // one can answer is not written (see decisions: the usage pause).
    if (pause && depend_is_console_out(1)) {
        std::printf("\n--Press ENTER for more--");
        std::fflush(stdout);
        platform_wait_key();
        std::printf("\n");
    }
    // The last of these lines runs straight into the list of names.
    std::printf("%s\n%s\n%s", usage_types[0], usage_types[1], usage_types[2]);
    for (int i = 0; i < FORMAT_NAMES; ++i) {
        // Names 0, 6, 12 and so on start a new row indented 19 spaces, which lines them up with
        // the description column above.
        if (i % 6 == 0) std::printf("\n%19s", "");
        std::printf("%s", format_name_table[i].name);
        // Every name but the last is followed by ", ", so a row that wraps ends with a trailing
        // comma and space before its newline.
        if (i + 1 < FORMAT_NAMES) std::printf(", ");
    }
    std::printf("\n");
    for (const char* line : usage_last) std::printf("%s\n", line);
    std::printf("\n   Options are case insensitive, and may not be combined.\n");
}

void lister_usage() {
    // The pause is asked for here, but it still appears only when output goes to a console.
    lister_write_usage(true);
    // Status 3 is the same exit status main uses for option and setup errors.
    lister_exit(3);
}
