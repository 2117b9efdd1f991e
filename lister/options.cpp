/*
 * Parses the lister's command line into shared option globals that the rest of the lister only
 * reads afterwards, settles the listing width, and ends the program. lister_scan_options hands
 * each argument to cli_take first and reads only those it calls options, by their second character
 * in either case. -s and -t interact: -s empties the type filter and later -t options are ignored,
 * so a search and type selection never combine. The -f adjustment to verbose is applied once,
 * after every argument has been read. lister_exit clears the filter and the format configuration
 * before choosing the final status.
 */
#include "lister/options.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/cli.h"
#include "lister/comsrch.h"
#include "lister/driver.h"
#include "lister/fm.h"
#include "lister/report.h"

// Directory stripping starts on; each -n toggles it, so a second -n turns it back on.
std::uint16_t list_flags = LIST_STRIP_DIRS;
std::forward_list<TYPE_SELECTOR> type_filter;
const char* search_text = nullptr;
std::int16_t output_width = 0;
bool width_option_given = false;

// A single matching selector is enough, so the order of the list does not change the result.
bool type_filter_passes(FORMAT_ID id) {
    if (type_filter.empty()) return true;
    for (const TYPE_SELECTOR& selector : type_filter) {
        if ((id & selector.mask) == selector.value) return true;
    }
    return false;
}

namespace {

// Digits from text on; values beyond a 16-bit width stop at its maximum.
// See decisions: -w beyond 32767.
std::int16_t read_width(const char* text) {
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Clamping at every digit keeps value from growing without bound: "40000" reaches 4000,
        // then 40000, which becomes 32767.
        if (value > INT16_MAX) value = INT16_MAX;
    }
    return static_cast<std::int16_t>(value);
}

// An unknown type name or a failed allocation ends the program with status 3.
void add_selector(const char* name) {
    const FORMAT_NAME_ENTRY* entry = fm_find_name(name);
    if (entry == nullptr) {
        std::fprintf(stderr, "\nERROR: Bad format type string %s\n", name);
        lister_exit(3);
    }
    try {
        type_filter.push_front(TYPE_SELECTOR{entry->mask, entry->value});
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "\nERROR: Out of memory.\n");
        lister_exit(3);
    }
}

}  // namespace

SCAN_RESULT lister_scan_options(int argc, char** argv, CLI_TARGETS* targets) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        switch (cli_take(arg, targets)) {
            case CLI_ARGUMENT::TARGET:
            case CLI_ARGUMENT::END_OF_OPTIONS:
                continue;
            case CLI_ARGUMENT::HELP:
                return SCAN_RESULT::HELP;
            case CLI_ARGUMENT::VERSION:
                return SCAN_RESULT::VERSION;
            case CLI_ARGUMENT::STDIN_LIST:  // the lister reads no list: a lone dash
            case CLI_ARGUMENT::UNKNOWN_LONG:
                return SCAN_RESULT::USAGE;
            case CLI_ARGUMENT::OPTION:
                break;
        }
        // Lowercasing makes -F and -f the same option.
        switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
            case '#':
                return SCAN_RESULT::VERSION;
            case 'f':
                list_flags |= LIST_FRONT_END;
                break;
            case 'n':
                list_flags ^= LIST_STRIP_DIRS;
                break;
            case 'v':
                list_flags |= LIST_VERBOSE;
                break;
            case 's':
                search_text = arg + 2;
                if (const COMSRCH_SYNTAX syntax = comsrch_diagnose(search_text); syntax.problem) {
                    // See decisions: search expression errors.
                    std::fprintf(stderr, "zarls: search expression: %s at column %d\n",
                                 syntax.problem, syntax.column);
                    return SCAN_RESULT::USAGE;
                }
                // Selectors given before -s are dropped, and the check on the -t case drops those
                // given after it.
                type_filter.clear();
                break;
            case 't':
                if (search_text == nullptr) add_selector(arg + 2);
                break;
            case 'w':
                width_option_given = true;
                // A bare -w, or -w followed by a non-digit, asks for 80 columns; "-w0" gives 0,
                // which lister_settle_width raises.
                output_width = std::isdigit(static_cast<unsigned char>(arg[2]))
                                   ? read_width(arg + 2)
                                   : std::int16_t{80};
                break;
            default:
                return SCAN_RESULT::USAGE;
        }
    }
    // -f inverts verbose: -f alone ends with verbose on, and -f with -v ends with it off.
    if (list_flags & LIST_FRONT_END) list_flags ^= LIST_VERBOSE;
    return SCAN_RESULT::RUN;
}

// Requests of 80 or more stand; otherwise the terminal's columns are used if they lie in 80 to
// 132, else 80. Requested 0 with 100 columns gives 100; with 200 columns it gives 80.
std::int16_t lister_settle_width(std::int16_t requested, int columns) {
    if (requested >= 80) return requested;
    if (columns < 80 || columns > 132) return 80;
    return static_cast<std::int16_t>(columns);
}

void lister_exit(int status) {
    type_filter.clear();
    fm_free_config();
    // A target or a file that failed must not end as a success (see decisions:
    // zarls exit status).
    if (status == 0 && lister_any_failure()) status = 1;
    // A listing lost on a full disk must not end as a success. See decisions:
    // output that cannot be written.
    if (!cli_output_written()) status = 3;
    std::exit(status);
}
