/*
 * Prints error messages to standard error after flushing the listing, and keeps one flag that any
 * failure sets and that is read at the end of the run.
 */
#include "lister/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/console_text.h"

namespace {
bool failure_seen = false;
}  // namespace

void lister_error(const char* format, ...) {
    std::fflush(stdout);
    va_list arguments;
    va_start(arguments, format);
    if (!console_text_on_terminal(stderr)) {
        std::vfprintf(stderr, format, arguments);
        va_end(arguments);
        return;
    }
    // See decisions: control bytes on a terminal.
    va_list again;
    va_copy(again, arguments);
    // Measuring the text uses up the argument list, so the copy taken above is what the second
    // vsnprintf formats. A result of zero or less prints nothing.
    const int needed = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (needed > 0) {
        std::string text(static_cast<std::size_t>(needed) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        // Drops the terminating null that vsnprintf wrote, so the string's length is exactly the
        // measured count.
        text.pop_back();
        std::fputs(console_text_clean(text, true).c_str(), stderr);
    }
    va_end(again);
}

void lister_note_failure() {
    failure_seen = true;
}

bool lister_any_failure() {
    return failure_seen;
}
