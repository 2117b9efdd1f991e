/*
 * Builds one JSON text in a string. Each open container pushes a flag onto first_ so start_value
 * knows whether a comma must come before the next value. Strings go through an escaper that keeps
 * valid UTF-8 bytes as they are. Callers must pair each begin with its end and call clear between
 * lines; nothing checks that keys are used only inside objects. File names that are not valid
 * UTF-8 go out as base64 under a different key.
 */
#include "common/json_writer.h"

#include <charconv>

namespace {

// The length of the UTF-8 sequence at the start of bytes, 0 when it is not a
// valid one.
std::size_t utf8_sequence(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t low = 0;
    std::uint32_t code = 0;
    // Leads 0xC0 and 0xC1 fall to the else branch because they could only start overlong two-byte
    // forms; leads above 0xF4 would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, low = 0x80, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, low = 0x800, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, low = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, so nothing is read past the end.
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // low rejects overlongs: for example, E0 80 80 decodes to 0, which is below 0x800. The
    // surrogate range is rejected because UTF-8 may not encode it.
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

void json_append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8_sequence(text.substr(i));
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

// Empty input is valid; one bad sequence anywhere makes the answer false.
bool json_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = utf8_sequence(bytes.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Three bytes make four digits: "Man" is 0x4D616E, whose 6-bit groups 19, 22, 5 and 46 give
// "TWFu".
std::string json_base64(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The reservation is the exact output size, ceil(n/3)*4.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                                    (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                                    static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += digits[(group >> shift) & 63];
    }
    // A one-byte tail gives two digits and "==", and a two-byte tail gives three digits and "=";
    // for example, "M" becomes "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest != 0) {
        std::uint32_t group = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        if (rest == 2) group |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += rest == 2 ? digits[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// At top level first_ is empty, so no comma is written. An empty key writes no name, which is how
// array elements and the outermost object are written.
void JSON_WRITER::start_value(std::string_view key) {
    if (!first_.empty()) {
        if (!first_.back()) text_ += ',';
        first_.back() = false;
    }
    if (!key.empty()) {
        json_append_string(text_, key);
        text_ += ':';
    }
}

void JSON_WRITER::begin_object(std::string_view key) {
    start_value(key);
    text_ += '{';
    first_.push_back(true);
}

// first_ must not be empty here, so each end call has to match an earlier begin call.
void JSON_WRITER::end_object() {
    text_ += '}';
    first_.pop_back();
}

void JSON_WRITER::begin_array(std::string_view key) {
    start_value(key);
    text_ += '[';
    first_.push_back(true);
}

void JSON_WRITER::end_array() {
    text_ += ']';
    first_.pop_back();
}

void JSON_WRITER::member(std::string_view key, std::string_view text) {
    start_value(key);
    json_append_string(text_, text);
}

// 24 characters hold any 64-bit integer in decimal, which needs at most 20, so to_chars has room
// for every value.
void JSON_WRITER::member(std::string_view key, std::int64_t number) {
    start_value(key);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text_.append(digits, end);
}

void JSON_WRITER::member(std::string_view key, std::uint64_t number) {
    start_value(key);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text_.append(digits, end);
}

void JSON_WRITER::member(std::string_view key, bool value) {
    start_value(key);
    text_ += value ? "true" : "false";
}

void JSON_WRITER::member(std::string_view key, std::nullptr_t) {
    start_value(key);
    text_ += "null";
}

void JSON_WRITER::member(std::string_view key, std::optional<std::int64_t> number) {
    if (number) {
        member(key, *number);
    } else {
        member(key, nullptr);
    }
}

// Resets the nesting state as well, so the writer can be reused for the next line.
void JSON_WRITER::clear() {
    text_.clear();
    first_.clear();
}

void json_path_member(JSON_WRITER& writer, std::string_view name) {
    if (json_valid_utf8(name)) {
        writer.member("path", name);
    } else {
        writer.member("path_bytes", json_base64(name));
    }
}

// Writes the text as built and does not flush; the object should be complete before this call.
void json_write_line(std::FILE* stream, const JSON_WRITER& writer) {
    std::fwrite(writer.text().data(), 1, writer.text().size(), stream);
    std::fputc('\n', stream);
}
