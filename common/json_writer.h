// A small JSON Lines writer: one object per line, built in memory and written
// with one call. Texts are escaped as RFC 8259 asks; bytes that are not valid
// UTF-8 become U+FFFD. File names use json_path_member, which is lossless.
// See decisions: JSON writer of our own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class JSON_WRITER {
  public:
    // Containers: with a key inside an object, without one inside an array or
    // for the outermost object.
    void begin_object(std::string_view key = {});
    void end_object();
    void begin_array(std::string_view key = {});
    void end_array();

    // Members of the current object (an empty key: an element of an array).
    void member(std::string_view key, std::string_view text);
    void member(std::string_view key, const char* text) { member(key, std::string_view(text)); }
    void member(std::string_view key, std::int64_t number);
    void member(std::string_view key, std::uint64_t number);
    void member(std::string_view key, int number) { member(key, std::int64_t{number}); }
    void member(std::string_view key, unsigned number) { member(key, std::uint64_t{number}); }
    void member(std::string_view key, long long number) {
        member(key, static_cast<std::int64_t>(number));
    }
    void member(std::string_view key, unsigned long long number) {
        member(key, static_cast<std::uint64_t>(number));
    }
    void member(std::string_view key, bool value);
    void member(std::string_view key, std::nullptr_t);
    // null when empty: the text form's "--".
    void member(std::string_view key, std::optional<std::int64_t> number);

    const std::string& text() const { return text_; }
    void clear();

  private:
    void start_value(std::string_view key);
    std::string text_;
    std::vector<bool> first_;  // one per open container: nothing written in it yet
};

// Appends text as a quoted JSON string to out.
void json_append_string(std::string& out, std::string_view text);

// True when bytes are valid UTF-8 (no overlongs, no surrogates, nothing above
// U+10FFFF).
bool json_valid_utf8(std::string_view bytes);

// Standard base64 with padding.
std::string json_base64(std::string_view bytes);

// A file name: "path" as text when the name is valid UTF-8, otherwise
// "path_bytes" holding the name's bytes in base64. Never both.
// See decisions: file names in JSON.
void json_path_member(JSON_WRITER& writer, std::string_view name);

// Writes the object and a newline to stream.
void json_write_line(std::FILE* stream, const JSON_WRITER& writer);
