#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/cli.h"
#include "common/depend.h"
#include "common/fb.h"
#include "common/gif.h"
#include "common/json_option.h"
#include "common/target_loop.h"
#include "lister/bmp.h"
#include "lister/comsrch.h"
#include "lister/disp.h"
#include "lister/driver.h"
#include "lister/engine.h"
#include "lister/fm.h"
#include "lister/img.h"
#include "lister/jfif.h"
#include "lister/json_listing.h"
#include "lister/options.h"
#include "lister/pcx.h"
#include "lister/png.h"
#include "lister/pnm.h"
#include "lister/report.h"
#include "lister/sr.h"
#include "lister/tga.h"
#include "lister/tiff.h"
#include "lister/webp.h"
#include "lister/xbm.h"
#include "lister/zarls_status_text.h"
#include "platform/posix/console.h"

namespace {

constexpr const char* no_current_directory = "\nERROR: Error reading current directory.\n";
constexpr const char* no_files_matching = "\nNo files matching %s found.\n";

void print_version() {
    const MODULE_BANNER* const banners[] = {
        &zarls_banner, &comsrch_banner, &depend_banner, &zardisp_banner, &fm_banner,   &gif_banner,
        &img_banner,   &jfif_banner,    &sr_banner,     &tga_banner,     &pnm_banner,  &xbm_banner,
        &bmp_banner,   &pcx_banner,     &png_banner,    &tiff_banner,    &webp_banner, &fb_banner,
    };
    banner_print_package(stdout);
    for (const MODULE_BANNER* banner : banners) banner_print(stdout, *banner);
}

[[noreturn]] void list_current_directory() {
    std::error_code error;
    const std::string path = std::filesystem::current_path(error).string();
    if (error) {
        lister_error("%s", no_current_directory);
        lister_exit(3);
    }
    // In the root the root itself is expanded, so names come out as /NAME.
    const auto names = depend_expand_names(path == "/" ? "/" : ".");
    if (!names) {
        lister_error("%s", no_current_directory);
        lister_exit(3);
    }
    // An empty directory listed without targets is no failure.
    if (names->names.empty()) {
        lister_error(no_files_matching, path.c_str());
    } else {
        target_loop_files_at(*names, list_one_file_at);
    }
    lister_exit(0);
}

// A target that lists nothing fails the run (see decisions: zarls exit status).
void say(TARGET_TEXT, const char* format, const std::string& text) {
    lister_error(format, text.c_str());
    lister_note_failure();
}

constexpr TARGET_PROGRAM zarls_targets = {
    .texts = {"\nERROR: Bad target %s\n", no_files_matching},
    .say = say,
    .skip_empty = false,
    .file_at = list_one_file_at,
};

}  // namespace

void front_end_file(const char* name) {
    FORMAT_ID id = 0;
    const STATUS status = fm_identify(name, &id);
    if (status != 0 && status != FM_NOT_RECOGNIZED) {
        lister_error(LISTER_STATUS_LINE, status_text(status), name);
        return;
    }
    if (type_filter_passes(id)) front_end_print(name);
}

void list_one_file(const char* name) {
    // A pipe, socket or device named as a target could block the first read
    // for ever. See decisions: targets that are not regular files.
    std::error_code error;
    const auto type = std::filesystem::status(name, error).type();
    if (!error && type != std::filesystem::file_type::regular) {
        lister_error("\nERROR: Error opening file %s: Not a regular file\n", name);
        if (list_flags & LIST_JSON) {
            json_listing_error(name, "lister", std::nullopt, "Not a regular file");
        }
        lister_note_failure();
        return;
    }
    // A file that cannot be opened for reading (permission, I/O) fails the
    // run; the readers still report it in their own words. Files of a
    // directory come here only when their open relative to it failed. See
    // decisions: zarls exit status.
    const int probe = open(name, O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        lister_note_failure();
    } else {
        close(probe);
    }
    list_regular_file(name);
}

void list_regular_file(const char* name) {
    if ((list_flags & LIST_FRONT_END) && search_text == nullptr) {
        front_end_file(name);
    } else {
        lister_list_file(name);
    }
}

int main(int argc, char** argv) {
    status_link(zarls_status_modules);
    cli_guard_standard_streams();
    if (json_option_take(&argc, argv)) list_flags |= LIST_JSON;
    CLI_TARGETS targets;
    switch (lister_scan_options(argc, argv, &targets)) {
        case SCAN_RESULT::VERSION:
            print_version();
            lister_exit(0);
        case SCAN_RESULT::HELP:
            lister_write_usage(false);
            lister_exit(0);
        case SCAN_RESULT::USAGE:
            lister_usage();
        case SCAN_RESULT::RUN:
            break;
    }
    // One output form at a time. See decisions: --json with -f.
    if ((list_flags & LIST_JSON) && (list_flags & LIST_FRONT_END)) {
        std::fprintf(stderr, "\nERROR: --json and -f cannot be used together.\n");
        lister_exit(3);
    }

    const STATUS config = fm_load_config(argc > 0 ? argv[0] : nullptr, "ZARLS.CFG", "ZARHOME");
    if (config != 0) {
        lister_error("%s\n", status_text(config));
        if (status_severity(config) >= SEV_ERROR) lister_exit(3);
    }
    fm_identify_prepare();
    if (fb_init(2, 512) != 0) {
        lister_error("%s\n", status_text(fb_last_status));
        lister_exit(3);
    }
    output_width = lister_settle_width(output_width, platform_console_columns());

    if (targets.names.empty()) list_current_directory();
    target_loop_run(targets.names, zarls_targets, 0);
    lister_exit(0);
}
