#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "checker/blocproc.h"
#include "checker/check_file.h"
#include "checker/check_record.h"
#include "checker/colors.h"
#include "checker/gld.h"
#include "checker/json_report.h"
#include "checker/report.h"
#include "common/banner.h"
#include "common/cli.h"
#include "common/console_text.h"
#include "common/depend.h"
#include "common/fb.h"
#include "common/gif.h"
#include "common/json_capture.h"
#include "common/json_option.h"
#include "common/stdinarg.h"

namespace {

const MODULE_BANNER picprobe_banner = ZARVEL_BANNER("PICPROBE GIF verification program 1.11");

// The free space between the near heap and the stack of the small-model
// program that the buffers are sized from (see decisions: picprobe file buffers).
constexpr std::int32_t NEAR_HEAP_FREE = 49152;
constexpr std::int32_t STACK_RESERVE = 544;
constexpr std::int32_t MINIMUM_FREE = 8192;
constexpr std::int32_t MINIMUM_BUFFER = 4096;
constexpr int FB_HANDLES = 5;

constexpr const char* USAGE_LINES[] = {
    "   Verifies format and validity of GIF files.\n",
    "   usage: picprobe [options] target [target ...]\n",
    "     target       filename, filename with wildcards, or path. Wildcards are\n",
    "                   *, ?, and ranges or groups specified in []. A range or\n",
    "                   group may be complemented with ^ or !.\n",
    "                   Example: pic0[1-5].gif matches pic01.gif and pic03.gif but\n",
    "                   not pic08.gif. pic0[^1-5] matches pic08.gif but not\n",
    "                   pic01.gif or pic03.gif\n",
    "     -v           VERBOSE: Turns on verbose output.\n",
    "     -h           HEX DUMP: Switches from ASCII to HEX dump for certain blocks.\n",
    "     -c           COLOR DUMP: Dumps raw RGB values from all colormaps.\n",
    "     -p           Turn off paging of output.\n",
    "     -dn          SET DISPLAY WARNING LEVEL: 0 for anomalies and violations\n",
    "                   only, 1 (default) for those and fascinatings, 2 for all.\n",
    "     -en          SET EXIT WARNING LEVEL: 0 for anomalies only, 1 (default) for\n",
    "                   anomalies and violations, 2 for anomalies, violations, and\n",
    "                   fascinatings.\n",
    "     -b           BATCH: Suppresses all console output. Should be first on the\n",
    "                   line. Returns ERRORLEVEL 0 if OK, 1 if a non-GIF file was\n",
    "                   found, 2 if unexpected EOF in a GIF file, 3 on other error,\n",
    "                   4 if the GIF is OK but needs to be stripped, and 5 if the\n",
    "                   GIF is OK but needs to be stripped with the -m option.\n",
    "     -r           Sends error messages to stderr instead of stdout.\n",
    "     -l           Disables checking for leading junk characters (from a Mac,\n",
    "                   for example).\n",
    "     -f           FAST: Disables decompression. Only block formatting is\n",
    "                   checked.\n",
    "     -#           VERSION: Prints version information on internal modules,\n",
    "                   then exits.\n",
    "   Automatically reads list of targets from stdin if stdin is redirected.\n",
    "   Targets must be separated by newlines, and are wildcard-expanded in the\n",
    "   same way as command-line targets. Note that command-line targets are\n",
    "   ignored if stdin is redirected; if stdin is not redirected, there must be\n",
    "   at least one target on the command line.\n",
    "\n",
    "   Options are case-insensitive, and may not be combined.\n",
    "\n",
};

// Ends the run, with 3 when the report could not be written (see decisions:
// a report that cannot be written).
[[noreturn]] void finish(int status) {
    std::fflush(check_settings.err_stream);
    if (!cli_output_written()) status = CHECK_ERROR;
    std::exit(status);
}

void write_usage() {
    std::FILE* out = check_settings.out_stream;
    page_printf(out, "\n");
    page_printf(out, "%s by the Zarvel image tools team.\n", picprobe_banner.banner);
    for (const char* line : USAGE_LINES) page_printf(out, "%s", line);
}

[[noreturn]] void print_usage() {
    write_usage();
    finish(CHECK_ERROR);
}

void write_version() {
    static const MODULE_BANNER* const banners[] = {
        &picprobe_banner, &stdinarg_banner, &depend_banner, &gif_banner,
        &blocproc_banner, &colors_banner,   &gld_banner,    &fb_banner,
    };
    banner_print_package(check_settings.out_stream);
    for (const MODULE_BANNER* banner : banners) banner_print(check_settings.out_stream, *banner);
}

[[noreturn]] void print_version() {
    write_version();
    finish(CHECK_ERROR);
}

// --help and --version: asked for on purpose, so on standard output without a
// pause, and a success (see decisions: --help and --version).
[[noreturn]] void print_requested(void (*write)()) {
    check_settings.out_stream = stdout;
    check_settings.paging = false;
    write();
    finish(CHECK_OK);
}

// The text after the option letter as a decimal long (32-bit, wrapping as the
// original machine's did), of which the low 16 bits count as a signed level.
std::int16_t option_level(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint32_t value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10u + static_cast<std::uint32_t>(*text++ - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

int level_or_usage(const char* text) {
    const int level = option_level(text);
    if (level < 0 || level > 2) print_usage();
    return level;
}

// Applies every option in command-line order and collects the targets.
CLI_TARGETS read_options(int argc, char** argv) {
    CHECK_SETTINGS& s = check_settings;
    CLI_TARGETS targets;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        switch (cli_take(arg, &targets)) {
            case CLI_ARGUMENT::HELP:
                print_requested(write_usage);
            case CLI_ARGUMENT::VERSION:
                print_requested(write_version);
            case CLI_ARGUMENT::UNKNOWN_LONG:
                print_usage();
            case CLI_ARGUMENT::OPTION:
                break;
            default:
                continue;
        }
        switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
            case 'v':
                s.verbose = true;
                break;
            case 'h':
                s.hex_dump = true;
                break;
            case 'c':
                s.color_dump = true;
                break;
            case 'p':
                s.paging = false;
                break;
            case 'd':
                s.display_level = level_or_usage(arg + 2);
                break;
            case 'e':
                s.exit_level = level_or_usage(arg + 2);
                break;
            case 'b': {
                std::FILE* nul = std::fopen("/dev/null", "w");
                if (nul == nullptr) {
                    std::fprintf(stderr, "ERROR: Cannot open NUL:\n");
                    std::exit(CHECK_ERROR);
                }
                s.out_stream = nul;
                s.err_stream = nul;
                s.paging = false;
                break;
            }
            case 'r':
                s.err_stream = stderr;
                break;
            case 'l':
                s.check_leading_junk = false;
                break;
            case 'f':
                s.decompress = false;
                break;
            case '#':
                print_version();
            default:
                print_usage();
        }
    }
    return targets;
}

// The text report goes away and errors to standard error, so that standard
// output holds only the JSON objects; the display level no longer filters.
// See decisions: picprobe --json streams.
void start_json_output() {
    CHECK_SETTINGS& s = check_settings;
    if (s.out_stream == stdout) {
        std::FILE* nul = std::fopen("/dev/null", "w");
        if (nul == nullptr) {
            std::fprintf(stderr, "ERROR: Cannot open NUL:\n");
            std::exit(CHECK_ERROR);
        }
        s.out_stream = nul;
    }
    if (s.err_stream == stdout) s.err_stream = stderr;
    s.paging = false;
    check_record.active = true;
}

// One file with --json: its error messages are caught for the object and
// passed on to the error stream.
int check_file_json(const char* name) {
    CHECK_SETTINGS& s = check_settings;
    ERROR_CAPTURE capture;
    std::FILE* error_stream = s.err_stream;
    if (capture.stream() != nullptr) s.err_stream = capture.stream();
    const int result = check_file(name);
    s.err_stream = error_stream;
    json_check_report(stdout, name, result, capture.finish(error_stream));
    return result;
}

// Buffer size for each of the file buffers, or 0 when memory is too short.
std::int32_t buffer_size_from_free_memory() {
    std::int32_t free = (NEAR_HEAP_FREE - STACK_RESERVE) / 16 * 16;
    if (free < 0) free = 0;
    if (free < MINIMUM_FREE) return 0;
    const std::int32_t size = (free - MINIMUM_FREE) / 2;
    return size < MINIMUM_BUFFER ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
    cli_guard_standard_streams();
    CHECK_SETTINGS& s = check_settings;
    page_setup();
    s.stdout_is_console = depend_is_console_out(1) != 0;

    const bool json = json_option_take(&argc, argv);
    CLI_TARGETS targets = read_options(argc, argv);
    if (json) start_json_output();
    bool usage_error = false;
    const bool list_on_stdin = cli_reads_list(targets, depend_is_console_in(0) == 0, &usage_error);
    if (usage_error) print_usage();

    const std::int32_t buffer_size = buffer_size_from_free_memory();
    if (buffer_size == 0) {
        page_printf(s.err_stream, "ERROR: out of memory.\n");
        finish(CHECK_ERROR);
    }
    if (fb_init(FB_HANDLES, static_cast<std::int16_t>(buffer_size)) != 0) {
        const char* text = fb_message(fb_last_status);
        page_printf(s.err_stream, "%s\n", text != nullptr ? text : status_text(fb_last_status));
        finish(CHECK_ERROR);
    }

    const std::vector<std::string> arguments =
        list_on_stdin ? stdinarg_load(stdin) : cli_target_slots(std::move(targets));

    // With no file checked there is no file's result to pass on
    // (see decisions: picprobe exit status without files).
    int result = CHECK_ERROR;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& target = arguments[i];
        if (target.empty()) continue;
        const std::optional<TARGET_LIST> names = depend_expand_target(target);
        if (!names) {
            page_printf(s.err_stream, "ERROR: bad target %s\n", target.c_str());
            continue;
        }
        if (names->empty()) {
            page_printf(s.err_stream, "WARNING: no files matching %s found.\n", target.c_str());
            continue;
        }
        for (const std::string& name : *names) {
            page_printf(s.out_stream, "\nProcessing %s...\n",
                        console_text_name(s.out_stream, name).c_str());
            result = json ? check_file_json(name.c_str()) : check_file(name.c_str());
            check_state_reset();
        }
    }
    finish(result);
}
