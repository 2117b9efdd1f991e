/*
 * Writes the fixed opening and closing members of a per-file JSON object; begin, then the caller's
 * own members, then end, which emits the line.
 */
#include "common/json_file_object.h"

void json_file_object_begin(JSON_WRITER& writer, std::string_view path, int status,
                            const char* status_name) {
    writer.begin_object();
    json_path_member(writer, path);
    writer.member("status", status);
    writer.member("status_name", status_name);
}

void json_file_object_end(std::FILE* stream, JSON_WRITER& writer, const std::string& error_text) {
    // An empty capture is written as null rather than as an empty string.
    if (error_text.empty()) {
        writer.member("error", nullptr);
    } else {
        writer.member("error", std::string_view(error_text));
    }
    writer.end_object();
    json_write_line(stream, writer);
}
