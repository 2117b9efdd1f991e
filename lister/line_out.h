// The listing lines written field by field without a format string: each call
// does what one printf conversion does (the lines' documented format strings,
// named beside each call, stay the definition), so output is byte for byte
// what printf gave. The fields gather in one reused line buffer that goes to
// the stream in one write when the outermost writer of the line ends: writers
// made by helpers while another is alive add to the same line, and nothing
// else is written between the first field and that write, so the order with
// other output stays as it was. See decisions: listing lines without printf.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdio>
#include <string_view>

class LINE_OUT {
  public:
    explicit LINE_OUT(std::FILE* stream = stdout);
    ~LINE_OUT();
    LINE_OUT(const LINE_OUT&) = delete;
    LINE_OUT& operator=(const LINE_OUT&) = delete;

    // "%s", and literal text.
    void text(std::string_view text) const;
    // "%c".
    void ch(int c) const;
    // "%-*s": text, then blanks up to width.
    void text_left(std::string_view text, int width) const;
    // "%*s": blanks up to width, then text; a negative width is "%-*s" with -width.
    void text_right(std::string_view text, int width) const;
    // "%*s" with "": width blanks (none for 0 or less).
    void blanks(int width) const;

    // "%*d", "%*ld", "%*u", "%*lu", "%*lld" (the conversion that matches T).
    template <std::integral T>
    void number(T value, int width = 0) const {
        DIGITS digits(value);
        put_number(digits.view(), width, ALIGN::RIGHT);
    }
    // "%-*d" and the rest: the number, then blanks up to width.
    template <std::integral T>
    void number_left(T value, int width) const {
        DIGITS digits(value);
        put_number(digits.view(), width, ALIGN::LEFT);
    }
    // "%0*d" and the rest: the sign, then zeros up to width, then the digits.
    template <std::integral T>
    void number_zero(T value, int width) const {
        DIGITS digits(value);
        put_number(digits.view(), width, ALIGN::ZERO);
    }

  private:
    enum class ALIGN { RIGHT, LEFT, ZERO };

    // The decimal form of an integer of up to 64 bits with its sign.
    struct DIGITS {
        template <std::integral T>
        explicit DIGITS(T value) : end(std::to_chars(text, text + sizeof text, value).ptr) {}
        std::string_view view() const { return {text, static_cast<std::size_t>(end - text)}; }
        char text[24];
        char* end;
    };

    void put_number(std::string_view digits, int width, ALIGN align) const;
    void put_fill(char fill, int count) const;

    std::FILE* stream_;
};
