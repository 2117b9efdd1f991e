#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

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
#include "platform/posix/console.h"
#include "platform/vm/vm.h"
#include "platform/vm/vm_machine.h"
#include "stripper/ems.h"
#include "stripper/json_result.h"
#include "stripper/mf.h"
#include "stripper/picscrub_status_text.h"
#include "stripper/strip.h"
#include "stripper/strip_report.h"
#include "stripper/xms.h"

const MODULE_BANNER picscrub_banner = ZARVEL_BANNER("PICSCRUB GIF reconstruction program 2.2");

namespace {

constexpr const char* out_of_memory_line = "ERROR: Out of memory.\n";

constexpr std::uint16_t all_storage = MF_USE_CONVENTIONAL | MF_USE_EMS | MF_USE_XMS | MF_USE_DISK;

constexpr const char* usage_first_options[] = {
    CLI_USAGE_BATCH,
    "                   line. Returns ERRORLEVEL 0 if OK or stripped OK, 1 if\n",
    "                   a non-GIF file was found, 2 if unexpected EOF in a GIF\n",
    "                   file, or 3 on error.\n",
    CLI_USAGE_TO_STDERR,
    "     -f           Forces rebuild. Normally file is not rebuilt if no extra\n",
    "                   characters are found and file meets format requirements.\n",
    "     -n           Disables strict format requirements.\n",
    "     -m           Enables checking for leading junk characters (from a Mac,\n",
    "                   for example).\n",
    "     -o           OVERWRITE: Erases original before recopying.\n",
    CLI_USAGE_VERSION,
    CLI_USAGE_VERSION_EXITS,
};

constexpr const char* usage_second_options[] = {
    "     -c           Do not use CONVENTIONAL memory for temporary storage.\n",
    "     -e           Do not use EMS memory for temporary storage.\n",
    "     -x           Do not use XMS memory for temporary storage.\n",
    "     -d           Do not use DISK for temporary storage.\n",
    "     -s           Use ONLY DISK for temporary storage. Equivalent to\n",
    "                   the combination -c -e -x\n",
    "     -tpath       Specify path for DISK temporary storage.\n",
};

constexpr const char* usage_tail[] = {
    "\n", "   Note that at least one of conventional, EMS, XMS, or disk must be allowed.\n",
    "\n", CLI_USAGE_NOT_COMBINED,
    "\n",
};

STRIP_SETTINGS settings;
// --json: the stream the objects go to; nullptr for the text report.
std::FILE* json_out = nullptr;

// Ends the run, with 3 when the report could not be written (see decisions:
// a report that cannot be written).
[[noreturn]] void finish(int status) {
    std::fflush(nullptr);
    if (!cli_output_written()) status = STRIP_ERROR;
    std::exit(status);
}

// The pause between the halves only when someone can answer it (see
// decisions: the usage pause).
void write_usage(bool pause) {
    std::FILE* out = settings.out;
    // See decisions: picscrub-usage-credit.
    std::fprintf(out, CLI_USAGE_CREDIT, picscrub_banner.banner);
    std::fputs("   Strips extraneous characters from GIF files.\n", out);
    std::fprintf(out, CLI_USAGE_SYNOPSIS, "picscrub");
    for (const char* line : cli_usage_targets) std::fputs(line, out);
    for (const char* line : usage_first_options) std::fputs(line, out);
    if (pause && console_text_on_terminal(out)) {
        std::fputs("---Press ENTER for more---", out);
        std::fflush(out);
        platform_wait_key();
        std::fputs("\n", out);
    }
    for (const char* line : usage_second_options) std::fputs(line, out);
    for (const char* line : cli_usage_stdin_list) std::fputs(line, out);
    for (const char* line : usage_tail) std::fputs(line, out);
}

[[noreturn]] void strip_usage() {
    write_usage(true);
    finish(3);
}

void write_version() {
    std::FILE* out = settings.out;
    banner_print_package(out);
    banner_print(out, picscrub_banner);
    banner_print(out, stdinarg_banner);
    banner_print(out, depend_banner);
    banner_print(out, gif_banner);
    banner_print(out, mf_banner);
    banner_print(out, fb_banner);
    banner_print_numeric(out, ems_banner);
    banner_print_numeric(out, xms_banner);
}

[[noreturn]] void print_version() {
    write_version();
    finish(3);
}

// --help and --version: asked for on purpose, so on standard output without a
// pause, and a success (see decisions: --help and --version).
[[noreturn]] void print_requested(bool help) {
    settings.out = stdout;
    if (help) {
        write_usage(false);
    } else {
        write_version();
    }
    finish(STRIP_OK);
}

void check_mask() {
    if ((settings.storage_mask & all_storage) != 0) return;
    std::fputs("ERROR: Cannot process files unless some form of temporary storage is\n",
               settings.err);
    std::fputs("available and allowed. Type PICSCRUB -? for usage.\n", settings.err);
    finish(3);
}

void remove_storage(std::uint16_t bits) {
    settings.storage_mask = static_cast<std::uint16_t>(settings.storage_mask & ~bits);
    check_mask();
}

// The stream where output is sent away; the run ends when there is none.
std::FILE* open_null_device() {
    std::FILE* null_device = std::fopen("/dev/null", "w");
    if (null_device == nullptr) {
        std::fputs(STATUS_LINE_NO_NULL_DEVICE, stderr);
        finish(3);
    }
    return null_device;
}

// One short option, applied as it comes.
void apply_option(const char* arg) {
    switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
        case '#':
            print_version();
        case 'b': {
            std::FILE* null_device = open_null_device();
            settings.out = null_device;
            settings.err = null_device;
            break;
        }
        case 'c':
            remove_storage(MF_USE_CONVENTIONAL);
            break;
        case 'd':
            remove_storage(MF_USE_DISK);
            break;
        case 'e':
            remove_storage(MF_USE_EMS);
            break;
        case 'f':
            settings.force = true;
            break;
        case 'm':
            settings.junk_scan = true;
            break;
        case 'n':
            settings.strict = false;
            break;
        case 'o':
            settings.overwrite = true;
            break;
        case 'r':
            settings.err = stderr;
            break;
        case 's':
            remove_storage(MF_USE_CONVENTIONAL | MF_USE_EMS | MF_USE_XMS);
            break;
        case 't':
            try {
                settings.disk_directory = std::string(arg + 2);
            } catch (const std::bad_alloc&) {
                std::fputs(out_of_memory_line, stderr);
                finish(3);
            }
            break;
        case 'x':
            remove_storage(MF_USE_XMS);
            break;
        default:
            strip_usage();
    }
}

void set_up_file_buffers() {
    // The file buffers share what the near heap has left beyond 8 KB.
    std::uint16_t free_bytes = vm_near_heap_free();
    if (free_bytes < 8192 || (free_bytes - 8192u) / 2 < 4096) {
        std::fputs(STATUS_LINE_NO_BUFFER_MEMORY, settings.err);
        finish(3);
    }
    auto buffer_size = static_cast<std::int16_t>((free_bytes - 8192u) / 2);
    if (fb_init(5, buffer_size) != 0) {
        std::fprintf(settings.err, "%s\n", fb_message(fb_last_status));
        finish(3);
    }
}

// Sends the text report away and errors to standard error, so that standard
// output holds only the JSON objects. See decisions: picscrub --json streams.
void start_json_output() {
    json_out = stdout;
    settings.out = open_null_device();
    if (settings.err == stdout) settings.err = stderr;
}

// One file with --json: its error messages are caught for the object and then
// passed on to the error stream.
int strip_file_json(const std::string& name) {
    ERROR_CAPTURE capture(&settings.err);
    STRIP_RESULT result;
    const int status = strip_file(name.c_str(), settings, &result);
    json_strip_result(json_out, name.c_str(), status, result, capture.finish());
    return status;
}

// The directory part of the first name, up to and including its last '\\', '/'
// or ':', or "" when it has none.
std::string directory_of(const std::string& name) {
    std::size_t split = name.find_last_of("\\/:");
    return split == std::string::npos ? std::string() : name.substr(0, split + 1);
}

// Every text goes out with the name's control bytes shown as '?' on a terminal.
void say(TARGET_TEXT which, const char* format, const std::string& text) {
    std::FILE* stream = which == TARGET_TEXT::HEADING ? settings.out : settings.err;
    std::fprintf(stream, format, console_text_name(stream, text).c_str());
}

// Without -t the scratch file goes beside the first file of the first target
// that has any.
bool note_first_file(const std::string& name) {
    if (settings.disk_directory) return true;
    try {
        settings.disk_directory = directory_of(name);
    } catch (const std::bad_alloc&) {
        std::fputs(out_of_memory_line, settings.err);
        return false;
    }
    return true;
}

int process_file(const std::string& name) {
    const int status =
        json_out != nullptr ? strip_file_json(name) : strip_file(name.c_str(), settings);
    // A full disk or a failed write ends the run. See decisions:
    // picscrub critical error.
    if (strip_critical_seen()) finish(STRIP_ERROR);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    status_link(picscrub_status_modules);
    cli_guard_standard_streams();
    std::string machine_error;
    // See decisions: picscrub-memory-variable.
    if (!vm_setup_from_environment(machine_error)) {
        std::fprintf(stderr, "ERROR: %s\n", machine_error.c_str());
        return 3;
    }
    if (ems_init() == 0) {
        settings.storage_mask |= MF_USE_EMS;
        ems_cache_off();
    }
    if (xms_init() == 0) settings.storage_mask |= MF_USE_XMS;

    const bool json = json_option_take(&argc, argv);
    CLI_TARGETS command = cli_scan(
        argc, argv,
        {[] { print_requested(true); }, [] { print_requested(false); }, strip_usage, apply_option});
    if (json) start_json_output();
    bool usage_error = false;
    const bool list_on_stdin =
        cli_reads_list(command, depend_is_console_in(STDIN_FILENO) == 0, &usage_error);
    if (usage_error) strip_usage();

    set_up_file_buffers();
    mf_install_handlers(strip_break_cleanup);
    // The report names files in many places; on a terminal their control bytes
    // show as '?' (see decisions: control bytes on a terminal).
    std::FILE* shown_out = console_text_filter(settings.out);
    settings.err = settings.err == settings.out ? shown_out : console_text_filter(settings.err);
    settings.out = shown_out;

    std::vector<std::string> targets;
    try {
        targets = target_loop_targets(std::move(command), list_on_stdin);
    } catch (const std::bad_alloc&) {
        std::fputs(out_of_memory_line, settings.err);
        finish(3);
    }
    // No file processed leaves no file status to pass on; see decisions:
    // picscrub-no-files.
    static constexpr TARGET_PROGRAM picscrub_targets = {
        .texts = {TARGET_TEXT_BAD, "WARNING: No files matching %s found.\n",
                  TARGET_TEXT_PROCESSING},
        .say = say,
        .first_file = note_first_file,
        .file = process_file,
    };
    finish(target_loop_run(targets, picscrub_targets, STRIP_ERROR));
}
