#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "checker/blocproc.h"
#include "checker/check_file.h"
#include "checker/check_record.h"
#include "checker/colors.h"
#include "checker/gld.h"
#include "checker/json_report.h"
#include "checker/picprobe_status_text.h"
#include "checker/report.h"
#include "common/banner.h"
#include "common/cli.h"
#include "common/cli_usage.h"
#include "common/console_text.h"
#include "common/depend.h"
#include "common/fb.h"
#include "common/gif.h"
#include "common/json_capture.h"
#include "common/json_option.h"
#include "common/status_texts.h"
#include "common/stdinarg.h"
#include "common/target_loop.h"

namespace {

const MODULE_BANNER picprobe_banner = ZARVEL_BANNER("PICPROBE GIF verification program 1.11");

// The free space between the near heap and the stack of the small-model
// program that the buffers are sized from (see decisions: picprobe file buffers).
constexpr std::int32_t NEAR_HEAP_FREE = 49152;
constexpr std::int32_t STACK_RESERVE = 544;
constexpr std::int32_t MINIMUM_FREE = 8192;
constexpr std::int32_t MINIMUM_BUFFER = 4096;
constexpr int FB_HANDLES = 5;

constexpr const char* USAGE_OPTIONS[] = {
    "     -v           VERBOSE: Turns on verbose output.\n",
    "     -h           HEX DUMP: Switches from ASCII to HEX dump for certain blocks.\n",
    "     -c           COLOR DUMP: Dumps raw RGB values from all colormaps.\n",
    "     -p           Turn off paging of output.\n",
    "     -dn          SET DISPLAY WARNING LEVEL: 0 for anomalies and violations\n",
    "                   only, 1 (default) for those and fascinatings, 2 for all.\n",
    "     -en          SET EXIT WARNING LEVEL: 0 for anomalies only, 1 (default) for\n",
    "                   anomalies and violations, 2 for anomalies, violations, and\n",
    "                   fascinatings.\n",
    CLI_USAGE_BATCH,
    "                   line. Returns ERRORLEVEL 0 if OK, 1 if a non-GIF file was\n",
    "                   found, 2 if unexpected EOF in a GIF file, 3 on other error,\n",
    "                   4 if the GIF is OK but needs to be stripped, and 5 if the\n",
    "                   GIF is OK but needs to be stripped with the -m option.\n",
    CLI_USAGE_TO_STDERR,
    "     -l           Disables checking for leading junk characters (from a Mac,\n",
    "                   for example).\n",
    "     -f           FAST: Disables decompression. Only block formatting is\n",
    "                   checked.\n",
    CLI_USAGE_VERSION,
    CLI_USAGE_VERSION_EXITS,
};

constexpr const char* USAGE_TAIL[] = {
    "\n",
    CLI_USAGE_NOT_COMBINED,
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
    page_printf(out, "   Verifies format and validity of GIF files.\n");
    page_printf(out, CLI_USAGE_SYNOPSIS, "picprobe");
    for (const auto lines : {cli_usage_targets, std::span<const char* const>(USAGE_OPTIONS),
                             cli_usage_stdin_list, std::span<const char* const>(USAGE_TAIL)}) {
        for (const char* line : lines) page_printf(out, "%s", line);
    }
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

// The stream where output is sent away; the run ends when there is none.
std::FILE* open_null_device() {
    std::FILE* nul = std::fopen("/dev/null", "w");
    if (nul == nullptr) {
        std::fputs(STATUS_LINE_NO_NULL_DEVICE, stderr);
        std::exit(CHECK_ERROR);
    }
    return nul;
}

// One short option, applied as it comes.
void apply_option(const char* arg) {
    CHECK_SETTINGS& s = check_settings;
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
            std::FILE* nul = open_null_device();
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

// The text report goes away and errors to standard error, so that standard
// output holds only the JSON objects; the display level no longer filters.
// See decisions: picprobe --json streams.
void start_json_output() {
    CHECK_SETTINGS& s = check_settings;
    if (s.out_stream == stdout) s.out_stream = open_null_device();
    if (s.err_stream == stdout) s.err_stream = stderr;
    s.paging = false;
    check_record.active = true;
}

// One file with --json: its error messages are caught for the object and
// passed on to the error stream.
int check_file_json(const char* name) {
    ERROR_CAPTURE capture(&check_settings.err_stream);
    const int result = check_file(name);
    json_check_report(stdout, name, result, capture.finish());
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

// The texts about targets go to the error stream as given; the heading of a
// file to the report, with the name's control bytes shown as '?' there.
void say(TARGET_TEXT which, const char* format, const std::string& text) {
    if (which != TARGET_TEXT::HEADING) {
        page_printf(check_settings.err_stream, format, text.c_str());
        return;
    }
    std::FILE* out = check_settings.out_stream;
    page_printf(out, format, console_text_name(out, text).c_str());
}

bool json = false;

int process_file(const std::string& name) {
    const int result = json ? check_file_json(name.c_str()) : check_file(name.c_str());
    check_state_reset();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    status_link(picprobe_status_modules);
    cli_guard_standard_streams();
    CHECK_SETTINGS& s = check_settings;
    page_setup();
    s.stdout_is_console = depend_is_console_out(1) != 0;

    json = json_option_take(&argc, argv);
    CLI_TARGETS targets =
        cli_scan(argc, argv,
                 {[] { print_requested(write_usage); }, [] { print_requested(write_version); },
                  print_usage, apply_option});
    if (json) start_json_output();
    bool usage_error = false;
    const bool list_on_stdin = cli_reads_list(targets, depend_is_console_in(0) == 0, &usage_error);
    if (usage_error) print_usage();

    const std::int32_t buffer_size = buffer_size_from_free_memory();
    if (buffer_size == 0) {
        page_printf(s.err_stream, "%s", STATUS_LINE_NO_BUFFER_MEMORY);
        finish(CHECK_ERROR);
    }
    if (fb_init(FB_HANDLES, static_cast<std::int16_t>(buffer_size)) != 0) {
        const char* text = fb_message(fb_last_status);
        page_printf(s.err_stream, "%s\n", text != nullptr ? text : status_text(fb_last_status));
        finish(CHECK_ERROR);
    }

    const std::vector<std::string> arguments =
        target_loop_targets(std::move(targets), list_on_stdin);
    // With no file checked there is no file's result to pass on
    // (see decisions: picprobe exit status without files).
    static constexpr TARGET_PROGRAM picprobe_targets = {
        .texts = {TARGET_TEXT_BAD, "WARNING: no files matching %s found.\n",
                  TARGET_TEXT_PROCESSING},
        .say = say,
        .file = process_file,
    };
    finish(target_loop_run(arguments, picprobe_targets, CHECK_ERROR));
}
