#include "checker/check_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "checker/blocproc.h"
#include "checker/report.h"
#include "common/fb.h"
#include "common/gif.h"

namespace {

constexpr int VERSION_89A = 2;

// The counters that number the blocks of each kind in the report.
struct BLOCK_COUNTERS {
    int images = 1;
    int gces = 1;
    int plaintexts = 1;
    int comments = 1;
    int applications = 1;
    int generics = 1;
};

void report_status(STATUS status) {
    page_printf(check_settings.err_stream, "%s\n", status_text(status));
}

int close_with(FB_HANDLE* handle, int result) {
    fb_close(handle);
    return result;
}

// Only regular files are read: a FIFO would block and a device such as
// /dev/zero would never end (see decisions: picprobe regular files only).
bool is_regular_file(const char* name) {
    std::error_code error;
    return std::filesystem::is_regular_file(name, error);
}

int check_extension(FB_HANDLE* handle, int label, bool is89a, BLOCK_COUNTERS& counters) {
    if (!is89a) return check_generic(handle, label, counters.generics++);
    switch (label) {
        case 0x01:
            return check_plaintext(handle, counters.plaintexts++);
        case 0xF9:
            return check_gce(handle, counters.gces++);
        case 0xFE:
            return check_comment(handle, counters.comments++);
        case 0xFF:
            return check_application(handle, counters.applications++);
        default:
            return check_generic(handle, label, counters.generics++);
    }
}

// An FB handle over the stream; on failure the status is reported, the stream
// closed and the result is nullptr.
FB_HANDLE* attach_or_report(std::FILE* stream) {
    FB_HANDLE* handle = fb_attach(stream, 'r');
    if (handle != nullptr && fb_last_status == 0) return handle;
    report_status(fb_last_status);
    if (handle != nullptr) {
        fb_close(handle);
    } else {
        std::fclose(stream);
    }
    return nullptr;
}

}  // namespace

int check_file(const char* name) {
    const CHECK_SETTINGS& s = check_settings;
    std::FILE* out = s.out_stream;
    std::FILE* err = s.err_stream;

    check_state_reset();
    BLOCK_COUNTERS counters;
    bool leading_junk = false;

    std::FILE* stream = is_regular_file(name) ? std::fopen(name, "rb") : nullptr;
    if (stream == nullptr) {
        page_printf(err, "ERROR: Cannot open file %s\n", name);
        return CHECK_ERROR;
    }
    if (std::fseek(stream, 0, SEEK_END) != 0) {
        page_printf(err, "ERROR: Error seeking in %s\n", name);
        std::fclose(stream);
        return CHECK_ERROR;
    }
    const long end = std::ftell(stream);
    if (end < 0 || end > INT32_MAX) {
        // Offsets are 32-bit: a file of 2 GiB or more is refused rather than
        // misread (see decisions: picprobe files of 2 GiB).
        page_printf(
            err, end < 0 ? "ERROR: Error seeking in %s\n" : "ERROR: File %s is too large.\n", name);
        std::fclose(stream);
        return CHECK_ERROR;
    }
    const std::int32_t file_size = static_cast<std::int32_t>(end);

    GIF_SCREEN screen{};
    FB_HANDLE* handle = nullptr;
    if (s.check_leading_junk) {
        handle = attach_or_report(stream);
        if (handle == nullptr) return CHECK_ERROR;
        std::int32_t skipped = 0;
        const STATUS status = gif_find_header(handle, &screen, &skipped);
        if (status != 0) {
            report_status(status);
            // A file cut inside its header is a cut GIF, whatever the junk scan
            // (see decisions: a header cut short).
            return close_with(handle, status == GIF_NOT_GIF     ? CHECK_FAILED
                                      : status == GIF_EARLY_EOF ? CHECK_EARLY_EOF
                                                                : CHECK_ERROR);
        }
        if (skipped != 0) {
            page_printf(out, "STRIP: Skipped %lu leading junk bytes.\n",
                        static_cast<unsigned long>(skipped));
            leading_junk = true;
        }
    } else {
        const STATUS status = gif_read_header(stream, &screen);
        if (status != 0) {
            report_status(status);
            std::fclose(stream);
            return status == GIF_NOT_GIF     ? CHECK_FAILED
                   : status == GIF_EARLY_EOF ? CHECK_EARLY_EOF
                                             : CHECK_ERROR;
        }
        handle = attach_or_report(stream);
        if (handle == nullptr) return CHECK_ERROR;
    }

    if (const int result = check_screen(handle, name, &screen, file_size); result != CHECK_OK)
        return result;

    const bool is89a = screen.version == VERSION_89A;
    int introducer = 0;
    int label = 0;
    while (introducer != GIF_TRAILER) {
        std::int32_t skipped = 0;
        const STATUS status = gif_next_block(handle, &introducer, &skipped, &label);
        if (status != 0) {
            report_status(status);
            return close_with(handle, status == GIF_EARLY_EOF ? CHECK_EARLY_EOF : CHECK_ERROR);
        }
        if (skipped != 0 &&
            report_finding(FINDING_VIOLATION,
                           "VIOLATION: %lu garbage characters found between blocks\n",
                           static_cast<unsigned long>(skipped))) {
            return close_with(handle, CHECK_FAILED);
        }
        if (introducer == GIF_IMAGE_SEP) {
            page_printf(out, "IMAGE %d:\n", counters.images);
            if (check_block_order(BLOCK_IMAGE) != 0) return close_with(handle, CHECK_FAILED);
            GIF_IMAGE image{};
            if (const STATUS read = gif_read_image(handle, &image); read != 0) {
                report_status(read);
                return close_with(handle, read == GIF_EARLY_EOF ? CHECK_EARLY_EOF : CHECK_ERROR);
            }
            const int result =
                check_image(handle, &image, counters.images++, screen.version, screen.global_bits);
            if (result != CHECK_OK) return result;
        } else if (introducer == GIF_EXTENSION) {
            if (const int result = check_extension(handle, label, is89a, counters);
                result != CHECK_OK) {
                return result;
            }
        } else if (introducer == GIF_TRAILER) {
            page_printf(out, "GIF TERMINATOR\n");
            if (check_block_order(BLOCK_TERMINATOR) != 0) return close_with(handle, CHECK_FAILED);
        } else {
            page_printf(err, "FATAL ERROR: Internal error.\n");
        }
    }

    const std::int32_t position = fb_tell(handle);
    if (fb_last_status != 0) {
        report_status(fb_last_status);
        return close_with(handle, CHECK_ERROR);
    }
    if (const STATUS status = fb_close(handle); status != 0) {
        report_status(status);
        return CHECK_ERROR;
    }
    const bool trailing_junk = label == 1;
    if (trailing_junk) {
        page_printf(out, "STRIP: %ld trailing junk bytes.\n",
                    static_cast<long>(file_size - position + 1));
    }
    if (leading_junk) return CHECK_LEADING_JUNK;
    return trailing_junk ? CHECK_TRAILING_JUNK : CHECK_OK;
}
