#include "lister/line_out.h"

#include <string>

namespace {

// The line being written, the stream it goes to and how many writers are
// alive: the buffer is written out when the last of them ends.
std::string pending;
std::FILE* pending_stream = nullptr;
int writers = 0;

void write_pending() {
    if (!pending.empty() && pending_stream != nullptr) {
        fwrite_unlocked(pending.data(), 1, pending.size(), pending_stream);
    }
    pending.clear();
}

// Text for another stream than the pending line's first sends that line on.
void switch_stream(std::FILE* stream) {
    if (stream == pending_stream) return;
    write_pending();
    pending_stream = stream;
}

}  // namespace

LINE_OUT::LINE_OUT(std::FILE* stream) : stream_(stream) {
    ++writers;
}

LINE_OUT::~LINE_OUT() {
    if (--writers == 0) write_pending();
}

void LINE_OUT::text(std::string_view shown) const {
    switch_stream(stream_);
    pending.append(shown);
}

void LINE_OUT::ch(int c) const {
    switch_stream(stream_);
    pending.push_back(static_cast<char>(static_cast<unsigned char>(c)));
}

void LINE_OUT::put_fill(char fill, int count) const {
    if (count <= 0) return;
    switch_stream(stream_);
    pending.append(static_cast<std::size_t>(count), fill);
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
