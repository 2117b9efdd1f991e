/*
 * Tells whether a stream is a terminal and, only in that case, shows control bytes in text as '?'.
 * Single names go through console_text_name. A whole report can instead go through
 * console_text_filter, a stdio cookie stream that cleans each chunk before passing it to the real
 * stream.
 */
#include "common/console_text.h"

#include <unistd.h>

namespace {

// -1 unknown, 0 not a terminal, 1 a terminal; for descriptors 0 to 2.
int terminal_seen[3] = {-1, -1, -1};

}  // namespace

bool console_text_on_terminal(std::FILE* stream) {
    const int fd = fileno(stream);
    if (fd < 0) return false;
    // Answers for descriptors 0 to 2 are cached after the first check; any higher descriptor is
    // checked with isatty on every call.
    if (fd > 2) return isatty(fd) != 0;
    if (terminal_seen[fd] < 0) terminal_seen[fd] = isatty(fd) ? 1 : 0;
    return terminal_seen[fd] == 1;
}

std::string console_text_clean(std::string_view text, bool keep_layout) {
    std::string shown(text);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (!console_text_is_control(byte)) continue;
        if (keep_layout && (c == '\t' || c == '\n')) continue;
        c = '?';
    }
    return shown;
}

namespace {

ssize_t write_cleaned(void* cookie, const char* bytes, std::size_t size) {
    auto* target = static_cast<std::FILE*>(cookie);
    const std::string shown = console_text_clean(std::string_view(bytes, size), true);
    if (std::fwrite(shown.data(), 1, shown.size(), target) != shown.size()) return -1;
    if (std::fflush(target) != 0) return -1;
    // Cleaning replaces byte for byte, so the caller's size is reported even though the cleaned
    // copy was written.
    return static_cast<ssize_t>(size);
}

}  // namespace

std::FILE* console_text_filter(std::FILE* stream) {
    if (!console_text_on_terminal(stream)) return stream;
    cookie_io_functions_t functions{};
    functions.write = write_cleaned;
    std::FILE* filtered = fopencookie(stream, "w", functions);
    // If the cookie stream cannot be made, output goes unfiltered to the original stream.
    if (filtered == nullptr) return stream;
    std::setvbuf(filtered, nullptr, _IOLBF, BUFSIZ);
    return filtered;
}

std::string console_text_name(std::FILE* stream, std::string_view text) {
    if (!console_text_on_terminal(stream)) return std::string(text);
    return console_text_clean(text, false);
}
