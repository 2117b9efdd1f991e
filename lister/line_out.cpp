#include "lister/line_out.h"

#include <cstring>

void LINE_OUT::put_fill(char fill, int count) const {
    // Widths of the listing are small; a long run goes in pieces.
    char run[64];
    std::memset(run, fill, sizeof run);
    while (count > 0) {
        const int piece =
            count < static_cast<int>(sizeof run) ? count : static_cast<int>(sizeof run);
        fwrite_unlocked(run, 1, static_cast<std::size_t>(piece), stream_);
        count -= piece;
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
