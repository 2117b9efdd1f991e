// Text shown on a terminal: a name or a comment may hold control bytes (ESC,
// BEL, CR) that would change the terminal's state. Into a pipe or a file the
// bytes go out exactly as stored, so that pipelines keep every name whole.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Whether stream writes to a terminal (asked once per descriptor).
bool console_text_on_terminal(std::FILE* stream);

// Whether byte is a control byte: 0x00-0x1F or 0x7F.
constexpr bool console_text_is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// text with every control byte shown as '?', except tab and newline when
// keep_layout is set (text whose lines are meant to be seen as lines).
std::string console_text_clean(std::string_view text, bool keep_layout);

// text as it should be written on stream: cleaned (names keep no newline) for
// a terminal, unchanged otherwise.
std::string console_text_name(std::FILE* stream, std::string_view text);

// For a stream on a terminal, a line-buffered stream that writes to it with
// every control byte but tab and newline shown as '?'; any other stream as it
// is. For reports that print names in many places.
std::FILE* console_text_filter(std::FILE* stream);
