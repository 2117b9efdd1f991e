/*
 * Writes one file's strip outcome as a JSON object: json_file_object_begin opens it with the path
 * and status, the result's figures and its corrections follow as members, and json_file_object_end
 * finishes it onto the stream with the error text.
 */
#include "stripper/json_result.h"

#include "common/json_file_object.h"
#include "common/json_writer.h"
#include "stripper/strip.h"

namespace {

// Any status other than the three listed here is reported as "error".
const char* status_name(int status) {
    switch (status) {
        case STRIP_OK:
            return "ok";
        case STRIP_NOT_GIF:
            return "not_gif";
        case STRIP_EARLY_EOF:
            return "early_eof";
        default:
            return "error";
    }
}

// Unsigned 32-bit figures go to the writer as signed 64-bit values; an empty one stays empty.
std::optional<std::int64_t> widen(std::optional<std::uint32_t> value) {
    if (!value) return std::nullopt;
    return *value;
}

}  // namespace

void json_strip_result(std::FILE* stream, const char* path, int status, const STRIP_RESULT& result,
                       const std::string& error_text) {
    JSON_WRITER writer;
    json_file_object_begin(writer, path, status, status_name(status));
    writer.member("old_size", widen(result.old_size));
    writer.member("new_size", widen(result.new_size));
    writer.member("changed", result.changed);
    writer.member("leading_junk", result.leading_junk);
    writer.member("trailing_junk", widen(result.trailing_junk));
    writer.member("garbage_between_blocks", result.garbage_between_blocks);
    writer.begin_array("corrections");
    for (const STRIP_CORRECTION& correction : result.corrections) {
        writer.begin_object();
        writer.member("what", correction.what);
        writer.member("image", widen(correction.image));
        writer.end_object();
    }
    writer.end_array();
    json_file_object_end(stream, writer, error_text);
}
