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
#include "common/console_text.h"
#include "common/depend.h"
#include "common/fb.h"
#include "common/gif.h"
#include "common/json_capture.h"
#include "common/json_option.h"
#include "common/stdinarg.h"
#include "platform/console.h"
#include "platform/vm.h"
#include "platform/vm_machine.h"
#include "stripper/ems.h"
#include "stripper/json_result.h"
#include "stripper/mf.h"
#include "stripper/strip.h"
#include "stripper/strip_report.h"
#include "stripper/xms.h"

const MODULE_BANNER picscrub_banner = ZARVEL_BANNER("PICSCRUB GIF reconstruction program 2.2");

namespace {

constexpr std::uint16_t all_storage = MF_USE_CONVENTIONAL | MF_USE_EMS | MF_USE_XMS | MF_USE_DISK;

constexpr const char* usage_first_half[] = {
    "   Strips extraneous characters from GIF files.\n",
    "   usage: picscrub [options] target [target ...]\n",
    "     target       filename, filename with wildcards, or path. Wildcards are\n",
    "                   *, ?, and ranges or groups specified in []. A range or\n",
    "                   group may be complemented with ^ or !.\n",
    "                   Example: pic0[1-5].gif matches pic01.gif and pic03.gif but\n",
    "                   not pic08.gif. pic0[^1-5] matches pic08.gif but not\n",
    "                   pic01.gif or pic03.gif\n",
    "     -b           BATCH: Suppresses all console output. Should be first on the\n",
    "                   line. Returns ERRORLEVEL 0 if OK or stripped OK, 1 if\n",
    "                   a non-GIF file was found, 2 if unexpected EOF in a GIF\n",
    "                   file, or 3 on error.\n",
    "     -r           Sends error messages to stderr instead of stdout.\n",
    "     -f           Forces rebuild. Normally file is not rebuilt if no extra\n",
    "                   characters are found and file meets format requirements.\n",
    "     -n           Disables strict format requirements.\n",
    "     -m           Enables checking for leading junk characters (from a Mac,\n",
    "                   for example).\n",
    "     -o           OVERWRITE: Erases original before recopying.\n",
    "     -#           VERSION: Prints version information on internal modules,\n",
    "                   then exits.\n",
};

constexpr const char* usage_second_half[] = {
    "     -c           Do not use CONVENTIONAL memory for temporary storage.\n",
    "     -e           Do not use EMS memory for temporary storage.\n",
    "     -x           Do not use XMS memory for temporary storage.\n",
    "     -d           Do not use DISK for temporary storage.\n",
    "     -s           Use ONLY DISK for temporary storage. Equivalent to\n",
    "                   the combination -c -e -x\n",
    "     -tpath       Specify path for DISK temporary storage.\n",
    "   Automatically reads list of targets from stdin if stdin is redirected.\n",
    "   Targets must be separated by newlines, and are wildcard-expanded in the\n",
    "   same way as command-line targets. Note that command-line targets are\n",
    "   ignored if stdin is redirected; if stdin is not redirected, there must be\n",
    "   at least one target on the command line.\n",
    "\n",
    "   Note that at least one of conventional, EMS, XMS, or disk must be allowed.\n",
    "\n",
    "   Options are case-insensitive, and may not be combined.\n",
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
    std::fprintf(out, "\n%s by the Zarvel image tools team\n", picscrub_banner.banner);
    for (const char* line : usage_first_half) std::fputs(line, out);
    if (pause && console_text_on_terminal(out)) {
        std::fputs("---Press ENTER for more---", out);
        std::fflush(out);
        platform_wait_key();
        std::fputs("\n", out);
    }
    for (const char* line : usage_second_half) std::fputs(line, out);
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

// Reads every option in one pass and collects the targets.
CLI_TARGETS scan_options(int argc, char** argv) {
    CLI_TARGETS targets;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        switch (cli_take(arg, &targets)) {
            case CLI_ARGUMENT::HELP:
                print_requested(true);
            case CLI_ARGUMENT::VERSION:
                print_requested(false);
            case CLI_ARGUMENT::UNKNOWN_LONG:
                strip_usage();
            case CLI_ARGUMENT::OPTION:
                break;
            default:
                continue;
        }
        switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
            case '#':
                print_version();
            case 'b': {
                std::FILE* null_device = std::fopen("/dev/null", "w");
                if (null_device == nullptr) {
                    std::fputs("ERROR: Cannot open NUL:\n", stderr);
                    finish(3);
                }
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
                    std::fputs("ERROR: Out of memory.\n", stderr);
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
    return targets;
}

void set_up_file_buffers() {
    // The file buffers share what the near heap has left beyond 8 KB.
    std::uint16_t free_bytes = vm_near_heap_free();
    if (free_bytes < 8192 || (free_bytes - 8192u) / 2 < 4096) {
        std::fputs("ERROR: out of memory.\n", settings.err);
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
    std::FILE* null_device = std::fopen("/dev/null", "w");
    if (null_device == nullptr) {
        std::fputs("ERROR: Cannot open NUL:\n", stderr);
        finish(3);
    }
    settings.out = null_device;
    if (settings.err == stdout) settings.err = stderr;
}

// One file with --json: its error messages are caught for the object and then
// passed on to the error stream.
int strip_file_json(const std::string& name) {
    ERROR_CAPTURE capture;
    std::FILE* error_stream = settings.err;
    if (capture.stream() != nullptr) settings.err = capture.stream();
    STRIP_RESULT result;
    const int status = strip_file(name.c_str(), settings, &result);
    settings.err = error_stream;
    json_strip_result(json_out, name.c_str(), status, result, capture.finish(error_stream));
    return status;
}

// The directory part of the first name, up to and including its last '\\', '/'
// or ':', or "" when it has none.
std::string directory_of(const std::string& name) {
    std::size_t split = name.find_last_of("\\/:");
    return split == std::string::npos ? std::string() : name.substr(0, split + 1);
}

}  // namespace

int main(int argc, char** argv) {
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
    CLI_TARGETS command = scan_options(argc, argv);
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
        targets = list_on_stdin ? stdinarg_load(stdin) : cli_target_slots(std::move(command));
    } catch (const std::bad_alloc&) {
        std::fputs("ERROR: Out of memory.\n", settings.err);
        finish(3);
    }

    // No file processed leaves no file status to pass on; see decisions:
    // picscrub-no-files.
    int last_status = STRIP_ERROR;
    for (std::size_t i = 1; i < targets.size(); ++i) {
        const std::string& target = targets[i];
        if (target.empty()) continue;
        std::optional<TARGET_LIST> names = depend_expand_target(target);
        if (!names) {
            std::fprintf(settings.err, "ERROR: bad target %s\n",
                         console_text_name(settings.err, target).c_str());
            continue;
        }
        if (names->empty()) {
            std::fprintf(settings.err, "WARNING: No files matching %s found.\n",
                         console_text_name(settings.err, target).c_str());
            continue;
        }
        if (!settings.disk_directory) {
            try {
                settings.disk_directory = directory_of(names->front());
            } catch (const std::bad_alloc&) {
                std::fputs("ERROR: Out of memory.\n", settings.err);
                continue;
            }
        }
        for (const std::string& name : *names) {
            std::fprintf(settings.out, "\nProcessing %s...\n",
                         console_text_name(settings.out, name).c_str());
            last_status =
                json_out != nullptr ? strip_file_json(name) : strip_file(name.c_str(), settings);
            // A full disk or a failed write ends the run. See decisions:
            // picscrub critical error.
            if (strip_critical_seen()) finish(STRIP_ERROR);
        }
    }
    finish(last_status);
}
