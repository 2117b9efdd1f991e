#include "checker/report.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <string>

#include "checker/check_record.h"
#include "common/console_text.h"
#include "platform/posix/console.h"

CHECK_SETTINGS check_settings;
CHECK_FILE_STATE check_state;
int (*page_wait_key)() = platform_wait_key;

namespace {

constexpr const char* block_names[] = {
    "logical screen descriptor & global color table",
    "graphic control extension",
    "image",
    "plain-text extension",
    "generic extension",
    "comment extension",
    "application extension",
    "terminator",  // see decisions: terminator in the succession message
};

constexpr int BLOCK_KINDS = 8;

// allowed[previous][next]: after a graphic control extension only an image or
// a plain-text extension may come; the screen never follows anything, and
// nothing follows the terminator.
constexpr bool allowed[BLOCK_KINDS][BLOCK_KINDS] = {
    {false, true, true, true, true, true, true, true},
    {false, false, true, true, false, false, false, false},
    {false, true, true, true, true, true, true, true},
    {false, true, true, true, true, true, true, true},
    {false, true, true, true, true, true, true, true},
    {false, true, true, true, true, true, true, true},
    {false, true, true, true, true, true, true, true},
    {false, false, false, false, false, false, false, false},
};

constexpr int CTRL_C = 3;

// Display and exit levels at which each category is shown and stops the file.
constexpr int shown_from_level[] = {2, 1, 0, 0};
constexpr int stops_from_level[] = {99, 2, 1, 0};

// The extensions that may stand between a graphic control extension and its
// image at the cost of a violation rather than an anomaly.
bool extension_between_gce_and_image(BLOCK_KIND kind) {
    return kind == BLOCK_GENERIC || kind == BLOCK_COMMENT || kind == BLOCK_APPLICATION;
}

bool valid_kind(int kind) {
    return kind >= 0 && kind < BLOCK_KINDS;
}

std::int64_t count_newlines(const char* text, std::size_t n) {
    return std::count(text, text + n, '\n');
}

void after_write() {
    if (check_settings.line_count > check_settings.page_length) page_pause();
}

int page_vprintf(std::FILE* stream, const char* format, std::va_list args) {
    char small[512];
    std::va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    if (needed < 0) {
        va_end(again);
        return needed;
    }
    const char* text = small;
    std::string large;
    if (static_cast<std::size_t>(needed) >= sizeof small) {
        large.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    // A name in a message must not steer a terminal (see decisions: control
    // bytes on a terminal).
    std::string shown;
    if (console_text_on_terminal(stream)) {
        shown = console_text_clean(std::string_view(text, static_cast<std::size_t>(needed)), true);
        text = shown.data();
    }
    const auto length = static_cast<std::size_t>(needed);
    check_settings.line_count += count_newlines(text, length);
    const std::size_t written = std::fwrite(text, 1, length, stream);
    after_write();
    return written == length ? needed : -1;
}

}  // namespace

void check_state_reset() {
    check_state = CHECK_FILE_STATE{};
}

bool finding_shown(FINDING category) {
    return check_settings.display_level >= shown_from_level[category];
}

bool finding_stops(FINDING category) {
    return check_settings.exit_level >= stops_from_level[category];
}

bool report_finding(FINDING category, const char* format, ...) {
    // Every finding is kept for --json, whatever the display level.
    if (check_record.active) {
        std::va_list args;
        va_start(args, format);
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        check_record_finding(category, text);
    }
    if (finding_shown(category)) {
        std::va_list args;
        va_start(args, format);
        page_vprintf(check_settings.out_stream, format, args);
        va_end(args);
    }
    return finding_stops(category);
}

int page_printf(std::FILE* stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int result = page_vprintf(stream, format, args);
    va_end(args);
    return result;
}

int page_putc(int character, std::FILE* stream) {
    if (character == '\n') ++check_settings.line_count;
    const int result = std::fputc(character, stream);
    after_write();
    return result;
}

// See decisions: paging on a terminal.
void page_pause() {
    if (!check_settings.stdout_is_console || !check_settings.paging) return;
    std::FILE* out = check_settings.out_stream;
    std::fputs("---more---", out);
    std::fflush(out);
    if (page_wait_key != nullptr && page_wait_key() == CTRL_C) {
        std::fflush(nullptr);
        std::raise(SIGINT);
    }
    std::fputs("\b\b\b\b\b\b\b\b\b\b          \b\b\b\b\b\b\b\b\b\b", out);
    check_settings.line_count = 0;
}

std::int32_t page_length_for_rows(int rows) {
    if (rows < 0) return 23;
    // The screen reports its rows less one; the page is one line shorter still.
    const std::int32_t length = rows - 2;
    return length < 23 || length > 58 ? 23 : length;
}

void page_setup() {
    check_settings.page_length = page_length_for_rows(platform_console_rows());
}

void dump_hex(const std::uint8_t* bytes, std::size_t n) {
    std::FILE* out = check_settings.out_stream;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = bytes[i];
        const int shown = b >= 0x21 && b <= 0x7E ? b : ' ';
        page_printf(out, "%c %02X    ", shown, b);
        if ((i + 1) % 8 == 0) page_printf(out, "\n");
    }
    if (n % 8 != 0) page_printf(out, "\n");
}

void dump_colors(const std::uint8_t* table, std::size_t n) {
    std::FILE* out = check_settings.out_stream;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* rgb = table + 3 * i;
        page_printf(out, "   %03d/%03d/%03d", rgb[0], rgb[1], rgb[2]);
        if ((i + 1) % 5 == 0) page_putc('\n', out);
    }
    if (n % 5 != 0) page_putc('\n', out);
}

std::uint32_t count_unprintable(const std::uint8_t* text, std::size_t n) {
    std::uint32_t count = 0;  // joined data may exceed 65535 bytes
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = text[i];
        if ((c < 0x20 || c > 0x7E) && c != '\r' && c != '\n') ++count;
    }
    return count;
}

const char* block_kind_name(BLOCK_KIND kind) {
    return valid_kind(kind) ? block_names[kind] : "unknown block";
}

int check_block_order(BLOCK_KIND kind) {
    const BLOCK_KIND previous = check_state.previous_block;
    if (valid_kind(kind) && valid_kind(previous) && allowed[previous][kind]) {
        check_state.previous_block = kind;
        return 0;
    }
    if (previous == BLOCK_GCE && extension_between_gce_and_image(kind)) {
        // Writers put application and comment extensions between a graphic
        // control extension and its image; the control still applies to the next
        // image, so previous_block stays. See decisions: extension after a
        // graphic control extension.
        return report_finding(FINDING_VIOLATION, "VIOLATION: a %s cannot follow a %s\n",
                              block_kind_name(kind), block_kind_name(previous))
                   ? 1
                   : 0;
    }
    char text[128];
    std::snprintf(text, sizeof text, "ANOMALY: a %s cannot follow a %s", block_kind_name(kind),
                  block_kind_name(previous));
    page_printf(check_settings.out_stream, "%s\n", text);
    if (check_record.active) check_record_finding(FINDING_ANOMALY, text);
    return 1;
}
