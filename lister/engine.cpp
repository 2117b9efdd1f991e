#include "lister/engine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/console_text.h"
#include "common/fb.h"
#include "common/fb_owner.h"
#include "lister/comsrch.h"
#include "lister/driver.h"
#include "lister/fm.h"
#include "lister/json_listing.h"
#include "lister/options.h"
#include "lister/report.h"
#include "platform/posix/held_file.h"

namespace {

constexpr const char* no_size = "\nERROR: Error determining size of %s";

// The run-time library's error report: the text, ": ", the system's reason.
// The file could not be read: the run ends with 1 (see decisions: zarls exit
// status).
void report_error(const char* format, const char* name, int error) {
    lister_error(format, name);
    lister_error(": %s\n", std::strerror(error));
    if (list_flags & LIST_JSON) {
        char text[512];
        const int n = std::snprintf(text, sizeof text, format, name);
        const std::size_t used = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof text - 1);
        std::snprintf(text + used, sizeof text - used, ": %s", std::strerror(error));
        json_listing_error(name, "system", error, text[0] == '\n' ? text + 1 : text);
    }
    lister_note_failure();
}

// A reader's complaint is about the content, except a failed read of the
// file buffer.
void report_status(STATUS status, const char* name) {
    lister_error(LISTER_STATUS_LINE, status_text(status), name);
    if (list_flags & LIST_JSON) json_listing_error(name, "status", status, status_text(status));
    if (status == FB_ACCESS_ERROR) lister_note_failure();
}

// An error of the lister's own, without a code: the text's blank lines stay
// out of the JSON object.
void report_lister_error(const char* text, const char* name) {
    lister_error("%s", text);
    if (list_flags & LIST_JSON) {
        std::string_view line(text);
        while (!line.empty() && line.front() == '\n') line.remove_prefix(1);
        while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        json_listing_error(name, "lister", std::nullopt, std::string(line).c_str());
    }
}

STREAM_OWNER open_binary(const char* name) {
    STREAM_OWNER file(platform_open_read(name));
    if (!file) report_error("\nERROR: Error opening file %s", name, errno);
    return file;
}

// The stream the record reads: for the file in hand the one shared view, so
// that a file costs no stream made and closed (see decisions: one stream for
// every held file); otherwise a stream of its own, opened as always.
class RECORD_STREAM {
  public:
    explicit RECORD_STREAM(const char* name) : shared_(platform_held_shared_view(name)) {
        if (shared_ == nullptr) owned_ = open_binary(name);
    }
    std::FILE* get() const { return shared_ != nullptr ? shared_ : owned_.get(); }
    explicit operator bool() const { return get() != nullptr; }
    // A stream of its own, for a reader that closes the stream it is given.
    STREAM_OWNER& owned(const char* name) {
        if (shared_ != nullptr) {
            shared_ = nullptr;
            owned_ = open_binary(name);
        }
        return owned_;
    }

  private:
    std::FILE* shared_;
    STREAM_OWNER owned_;
};

// JFIF's reader works on an FB handle over the stream; closing the handle
// closes the stream, so the file is opened again for the rest of the work.
bool read_through_fb(FORMAT_RECORD& record, STREAM_OWNER& file, const char* name) {
    FB_OWNER handle = fb_attach_owned(file, 'r');
    if (fb_last_status != 0) {
        report_status(fb_last_status, name);
        return false;
    }
    const STATUS status = record.read_fb(handle.get());
    handle.reset();
    if (status != 0) {
        report_status(status, name);
        return false;
    }
    file = open_binary(name);
    return file != nullptr;
}

// The length as the 32-bit figure the rest of the lister works with; a file of
// 2 GiB or more is refused rather than wrapped. See decisions: files of 2 GiB.
bool measure(std::FILE* file, const char* name, std::int32_t* length) {
    // The file in hand was measured by its one fstat (and is below 2 GiB).
    if (const HELD_FILE* held = platform_held(name); held != nullptr && held->size <= INT32_MAX) {
        *length = static_cast<std::int32_t>(held->size);
        return true;
    }
    if (std::fseek(file, 0L, SEEK_END) != 0) {
        report_error("\nERROR: Error seeking in file %s", name, errno);
        return false;
    }
    const long position = std::ftell(file);
    if (position < 0) {
        report_error(no_size, name, errno);
        return false;
    }
    if (position > INT32_MAX) {
        report_error(no_size, name, EOVERFLOW);
        return false;
    }
    *length = static_cast<std::int32_t>(position);
    return true;
}

}  // namespace

void front_end_print(const char* name) {
    if (std::strchr(name, '\n') != nullptr) {
        // See decisions: names with a newline in the front-end list.
        lister_error("\nERROR: File name holds a newline, not listed: %s\n",
                     console_text_clean(name, false).c_str());
        lister_note_failure();
        return;
    }
    std::printf("%s\n", console_text_name(stdout, name).c_str());
}

void lister_list_file(const char* name) {
    FORMAT_ID id = 0;
    const FORMAT_ROW* row = nullptr;
    const STATUS status = fm_identify_row(name, &id, &row);
    if (status != 0 && status != FM_NOT_RECOGNIZED) {
        report_status(status, name);
        return;
    }
    if (id == 0) {
        if (list_flags & LIST_VERBOSE) {
            lister_error("ERROR: file %s is of unknown format\n", name);
            if (list_flags & LIST_JSON) {
                json_listing_error(name, "lister", std::nullopt, "file is of unknown format");
            }
        }
        return;
    }

    RECORD_STREAM file(name);
    if (!file) return;

    std::unique_ptr<FORMAT_RECORD> record = row->make_record(id);
    if (!record) {
        report_lister_error("\nInternal error, bad format ID.\n", name);
        return;
    }
    if (record->reads_through_fb()) {
        STREAM_OWNER& owned = file.owned(name);
        if (!owned || !read_through_fb(*record, owned, name)) return;
    } else if (const STATUS read_status = record->read(file.get()); read_status != 0) {
        report_status(read_status, name);
        return;
    }
    id = record->id();

    if (!type_filter_passes(id)) return;

    std::int32_t length = 0;
    if (!measure(file.get(), name, &length)) return;

    if (search_text != nullptr) {
        std::uint32_t height = 0, width = 0, colors = 0;
        if (!record->search_values(&height, &width, &colors)) {
            report_lister_error("ERROR: internal error, bad format ID.\n", name);
            return;
        }
        const int found = comsrch_evaluate(height, width, colors, id,
                                           static_cast<std::uint32_t>(length), search_text);
        if (comsrch_error) {
            report_lister_error("ERROR: internal error during search parse.\n", name);
            return;
        }
        if (!found) return;
    }

    if (list_flags & LIST_FRONT_END) {
        front_end_print(name);
        return;
    }
    if (list_flags & LIST_JSON) {
        LISTING_FIGURES figures;
        record->figures(file.get(), length, &figures);
        if (figures.error != nullptr) {
            const std::string text = std::string("\nERROR: ") + figures.error + " " + name + "\n";
            report_lister_error(text.c_str(), name);
        } else {
            json_listing_file(name, figures);
        }
        return;
    }
    record->print_line(file.get(), name, length);
}
