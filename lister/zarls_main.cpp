#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/depend.h"
#include "common/fb.h"
#include "common/gif.h"
#include "common/json_option.h"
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
#include "lister/pnm.h"
#include "lister/report.h"
#include "lister/sr.h"
#include "lister/tga.h"
#include "lister/xbm.h"
#include "platform/console.h"

const MODULE_BANNER zarls_banner = ZARVEL_BANNER("ZARLS Zarvel list program 1.1");

namespace {

void print_version() {
    const MODULE_BANNER* const banners[] = {
        &zarls_banner, &comsrch_banner, &depend_banner, &zardisp_banner, &fm_banner,
        &gif_banner,   &img_banner,     &jfif_banner,   &sr_banner,      &tga_banner,
        &pnm_banner,   &xbm_banner,     &bmp_banner,    &pcx_banner,     &fb_banner,
    };
    for (const MODULE_BANNER* banner : banners) banner_print(stdout, *banner);
}

void list_target_names(const TARGET_NAMES& target) {
    std::string name;
    for (std::size_t i = 0; i < target.names.size(); ++i) {
        name.assign(target.prefix).append(target.names.name(i));
        list_one_file_at(target.names.fd(), target.names.name(i), name.c_str());
    }
}

[[noreturn]] void list_current_directory() {
    std::error_code error;
    const std::string path = std::filesystem::current_path(error).string();
    if (error) {
        lister_error("\nERROR: Error reading current directory.\n");
        lister_exit(3);
    }
    // In the root the root itself is expanded, so names come out as /NAME.
    const auto names = depend_expand_names(path == "/" ? "/" : ".");
    if (!names) {
        lister_error("\nERROR: Error reading current directory.\n");
        lister_exit(3);
    }
    if (names->names.empty()) {
        lister_error("\nNo files matching %s found.\n", path.c_str());
    } else {
        list_target_names(*names);
    }
    lister_exit(0);
}

}  // namespace

void front_end_file(const char* name) {
    FORMAT_ID id = 0;
    const STATUS status = fm_identify(name, &id);
    if (status != 0 && status != FM_NOT_RECOGNIZED) {
        lister_error("\n%s File %s\n", status_text(status), name);
        return;
    }
    if (type_filter_passes(id)) std::printf("%s\n", name);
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
        return;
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
    if (json_option_take(&argc, argv)) list_flags |= LIST_JSON;
    bool has_target = false;
    switch (lister_scan_options(argc, argv, &has_target)) {
        case SCAN_RESULT::VERSION:
            print_version();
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

    if (!has_target) list_current_directory();
    for (int i = 1; i < argc; ++i) {
        const char* target = argv[i];
        if (target[0] == '-') continue;
        const auto names = depend_expand_names(target);
        if (!names) {
            lister_error("\nERROR: Bad target %s\n", target);
        } else if (names->names.empty()) {
            lister_error("\nNo files matching %s found.\n", target);
        } else {
            list_target_names(*names);
        }
    }
    lister_exit(0);
}
