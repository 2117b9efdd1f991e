#include "lister/line_out.h"

#include <algorithm>
#include <cstring>

namespace {

// The line being written, the stream it goes to and how many writers are
// alive: the buffer is written out when the last of them ends (or when it is
// full: a line longer than the buffer goes in pieces, in order).
struct PENDING_LINE {
    char bytes[512];
    std::size_t used = 0;
    std::FILE* stream = nullptr;
    int writers = 0;
};
PENDING_LINE line;

void write_pending() {
    if (line.used != 0) fwrite_unlocked(line.bytes, 1, line.used, line.stream);
    line.used = 0;
}

// Room for count more bytes of the line for stream (count at most the
// buffer's size). Text for another stream than the pending line's first
// sends that line on.
char* room(std::FILE* stream, std::size_t count) {
    if (stream != line.stream) {
        write_pending();
        line.stream = stream;
    }
    if (count > sizeof line.bytes - line.used) write_pending();
    char* at = line.bytes + line.used;
    line.used += count;
    return at;
}

}  // namespace

LINE_OUT::LINE_OUT(std::FILE* stream) : stream_(stream) {
    ++line.writers;
}

LINE_OUT::~LINE_OUT() {
    if (--line.writers == 0) write_pending();
}

void LINE_OUT::text(std::string_view shown) const {
    if (shown.size() > sizeof line.bytes) {
        // Longer than the buffer: after what is pending, directly.
        room(stream_, 0);
        write_pending();
        fwrite_unlocked(shown.data(), 1, shown.size(), stream_);
        return;
    }
    std::memcpy(room(stream_, shown.size()), shown.data(), shown.size());
}

void LINE_OUT::ch(int c) const {
    *room(stream_, 1) = static_cast<char>(static_cast<unsigned char>(c));
}

void LINE_OUT::put_fill(char fill, int count) const {
    while (count > 0) {
        const std::size_t piece = std::min(static_cast<std::size_t>(count), sizeof line.bytes);
        std::memset(room(stream_, piece), fill, piece);
        count -= static_cast<int>(piece);
    }
}

void LINE_OUT::text_left(std::string_view shown, int width) const {
    text(shown);
    put_fill(' ', width - static_cast<int>(shown.size()));
}

void LINE_OUT::text_right(std::string_view shown, int width) const {
    if (width < 0) {
        text_left(shown, -width);
        return;
    }
    put_fill(' ', width - static_cast<int>(shown.size()));
    text(shown);
}

void LINE_OUT::blanks(int width) const {
    put_fill(' ', width);
}

void LINE_OUT::put_number(std::string_view digits, int width, ALIGN align) const {
    const int fill = width - static_cast<int>(digits.size());
    switch (align) {
        case ALIGN::RIGHT:
            put_fill(' ', fill);
            text(digits);
            break;
        case ALIGN::LEFT:
            text(digits);
            put_fill(' ', fill);
            break;
        case ALIGN::ZERO:
            if (!digits.empty() && digits.front() == '-') {
                ch('-');
                digits.remove_prefix(1);
            }
            put_fill('0', fill);
            text(digits);
            break;
    }
}
