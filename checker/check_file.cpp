#include "checker/check_file.h"

#include <cstdint>
#include <cstdio>

#include "checker/blocproc.h"
#include "checker/blocproc_util.h"
#include "checker/check_record.h"
#include "checker/report.h"
#include "common/fb.h"
#include "common/fb_owner.h"
#include "common/gif.h"
#include "common/status_texts.h"
#include "platform/posix/open_regular.h"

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

int generic_extension(FB_HANDLE* handle, int label, BLOCK_COUNTERS& counters) {
    check_record_block("extension", counters.generics);
    check_record_block_fields().number("label", label);
    return check_generic(handle, label, counters.generics++);
}

int check_extension(FB_HANDLE* handle, int label, bool is89a, BLOCK_COUNTERS& counters) {
    if (!is89a) return generic_extension(handle, label, counters);
    switch (label) {
        case 0x01:
            check_record_block("plain_text", counters.plaintexts);
            return check_plaintext(handle, counters.plaintexts++);
        case 0xF9:
            check_record_block("graphic_control", counters.gces);
            return check_gce(handle, counters.gces++);
        case 0xFE:
            check_record_block("comment", counters.comments);
            return check_comment(handle, counters.comments++);
        case 0xFF:
            check_record_block("application", counters.applications);
            return check_application(handle, counters.applications++);
        default:
            return generic_extension(handle, label, counters);
    }
}

// The screen descriptor's fields as read, for --json.
void record_screen(const GIF_SCREEN& screen) {
    check_record.version = screen.version;
    JSON_FIELDS& fields = check_record.screen;
    fields.number("width", screen.screen_width);
    fields.number("height", screen.screen_height);
    fields.number("color_resolution", screen.color_resolution);
    fields.number("background", screen.background);
    fields.number("aspect", screen.aspect);
    JSON_FIELDS& table = check_record.global_table;
    table.boolean("present", screen.has_global_table != 0);
    table.number("bits", screen.global_bits);
    table.number("entries", std::int64_t{1} << screen.global_bits);
    table.boolean("sorted", screen.global_sorted != 0);
}

// An FB handle over the stream, which it then owns; on failure the status is
// reported and the result is empty (what was made closes with its owner).
FB_OWNER attach_or_report(STREAM_OWNER& stream) {
    FB_OWNER handle = fb_attach_owned(stream, 'r');
    if (handle && fb_last_status == 0) return handle;
    blocproc_report_status(fb_last_status);
    return nullptr;
}

// A header that could not be read: its status, and the check result it gives.
// A file cut inside its header is a cut GIF, whatever the junk scan (see
// decisions: a header cut short).
int header_failed(STATUS status) {
    blocproc_report_status(status);
    return status == GIF_NOT_GIF     ? CHECK_FAILED
           : status == GIF_EARLY_EOF ? CHECK_EARLY_EOF
                                     : CHECK_ERROR;
}

// The header past any leading junk, whose length is reported; *junk tells
// whether there was any.
STATUS find_header_past_junk(FB_HANDLE* handle, GIF_SCREEN* screen, bool* junk) {
    std::int32_t skipped = 0;
    const STATUS status = gif_find_header(handle, screen, &skipped);
    *junk = status == 0 && skipped != 0;
    if (*junk) {
        page_printf(check_settings.out_stream, "STRIP: Skipped %lu leading junk bytes.\n",
                    static_cast<unsigned long>(skipped));
        check_record.leading_junk = skipped;
    }
    return status;
}

// The walk after the header: the screen, every block to the terminator, and
// the junk after it. The handle stands just past the header (and the global
// table's place); file_size is the whole input's length.
int check_blocks(FB_OWNER& handle, const char* name, const GIF_SCREEN& screen,
                 std::int32_t file_size, bool leading_junk) {
    std::FILE* out = check_settings.out_stream;
    std::FILE* err = check_settings.err_stream;
    BLOCK_COUNTERS counters;
    if (check_record.active) record_screen(screen);
    if (const int result = check_screen(handle.get(), name, &screen, file_size); result != CHECK_OK)
        return result;

    const bool is89a = screen.version == VERSION_89A;
    int introducer = 0;
    int label = 0;
    while (introducer != GIF_TRAILER) {
        std::int32_t skipped = 0;
        const STATUS status = gif_next_block(handle.get(), &introducer, &skipped, &label);
        if (status != 0) return blocproc_read_failed(status);
        if (skipped != 0 &&
            report_finding(FINDING_VIOLATION,
                           "VIOLATION: %lu garbage characters found between blocks\n",
                           static_cast<unsigned long>(skipped))) {
            return CHECK_FAILED;
        }
        if (introducer == GIF_IMAGE_SEP) {
            page_printf(out, "IMAGE %d:\n", counters.images);
            check_record_block("image", counters.images);
            if (check_block_order(BLOCK_IMAGE) != 0) return CHECK_FAILED;
            GIF_IMAGE image{};
            if (const STATUS read = gif_read_image(handle.get(), &image); read != 0) {
                return blocproc_read_failed(read);
            }
            const int result = check_image(handle.get(), &image, counters.images++, screen.version,
                                           screen.global_bits);
            if (result != CHECK_OK) return result;
        } else if (introducer == GIF_EXTENSION) {
            if (const int result = check_extension(handle.get(), label, is89a, counters);
                result != CHECK_OK) {
                return result;
            }
        } else if (introducer == GIF_TRAILER) {
            page_printf(out, "GIF TERMINATOR\n");
            check_record_block("terminator", 1);
            if (check_block_order(BLOCK_TERMINATOR) != 0) return CHECK_FAILED;
        } else {
            page_printf(err, "%s", STATUS_LINE_INTERNAL_ERROR);
        }
    }

    const std::int32_t position = fb_tell(handle.get());
    if (fb_last_status != 0) {
        blocproc_report_status(fb_last_status);
        return CHECK_ERROR;
    }
    // The one close whose failure is reported: the file has been read through.
    if (const STATUS status = fb_close(handle.release()); status != 0) {
        blocproc_report_status(status);
        return CHECK_ERROR;
    }
    const bool trailing_junk = label == 1;
    check_record.trailing_junk = trailing_junk ? file_size - position + 1 : 0;
    if (trailing_junk) {
        page_printf(out, "STRIP: %ld trailing junk bytes.\n",
                    static_cast<long>(file_size - position + 1));
    }
    if (leading_junk) return CHECK_LEADING_JUNK;
    return trailing_junk ? CHECK_TRAILING_JUNK : CHECK_OK;
}

}  // namespace

int check_file(const char* name) {
    const CHECK_SETTINGS& s = check_settings;
    std::FILE* err = s.err_stream;

    check_state_reset();
    check_record_start();

    // Only regular files are read: a FIFO would block and a device such as
    // /dev/zero would never end (see decisions: picprobe regular files only).
    std::int64_t end = 0;
    STREAM_OWNER stream(platform_open_regular(name, &end));
    if (stream == nullptr) {
        page_printf(err, "ERROR: Cannot open file %s\n", name);
        return CHECK_ERROR;
    }
    if (end > INT32_MAX) {
        // Offsets are 32-bit: a file of 2 GiB or more is refused rather than
        // misread (see decisions: picprobe files of 2 GiB).
        page_printf(err, "ERROR: File %s is too large.\n", name);
        return CHECK_ERROR;
    }
    const std::int32_t file_size = static_cast<std::int32_t>(end);

    GIF_SCREEN screen{};
    FB_OWNER handle;
    bool skipped_any = false;
    if (s.check_leading_junk) {
        handle = attach_or_report(stream);
        if (handle == nullptr) return CHECK_ERROR;
        const STATUS status = find_header_past_junk(handle.get(), &screen, &skipped_any);
        if (status != 0) return header_failed(status);
    } else {
        const STATUS status = gif_read_header(stream.get(), &screen);
        if (status != 0) return header_failed(status);
        handle = attach_or_report(stream);
        if (handle == nullptr) return CHECK_ERROR;
    }

    return check_blocks(handle, name, screen, file_size, skipped_any);
}

int check_memory(const char* name, const void* bytes, std::int32_t size) {
    check_state_reset();
    check_record_start();
    GIF_SCREEN screen{};
    FB_OWNER handle(fb_attach_memory(bytes, size));
    if (handle == nullptr) {
        blocproc_report_status(fb_last_status);
        return CHECK_ERROR;
    }
    bool skipped_any = false;
    if (check_settings.check_leading_junk) {
        const STATUS status = find_header_past_junk(handle.get(), &screen, &skipped_any);
        if (status != 0) return header_failed(status);
    } else {
        const STATUS status = gif_read_header_fb(handle.get(), &screen);
        if (status != 0) return header_failed(status);
    }
    return check_blocks(handle, name, screen, size, skipped_any);
}
