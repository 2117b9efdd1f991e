/*
 * Turns the shared check record of one checked file into a single JSON object. The object carries
 * the result as a name, the GIF version, the screen and the global table, then every recorded
 * block and finding, and the leading and trailing junk. json_file_object_begin opens it with the
 * path and result, and json_file_object_end closes it with error_text and writes it to stream.
 */
#include "checker/json_report.h"

#include "checker/check_record.h"
#include "checker/report.h"
#include "common/json_file_object.h"
#include "common/json_writer.h"

namespace {

// CHECK_ERROR has no case of its own, so it maps to "error", as does any value outside
// CHECK_RESULT.
const char* result_name(int result) {
    switch (result) {
        case CHECK_OK:
            return "ok";
        case CHECK_FAILED:
            return "failed";
        case CHECK_EARLY_EOF:
            return "early_eof";
        case CHECK_TRAILING_JUNK:
            return "trailing_junk";
        case CHECK_LEADING_JUNK:
            return "leading_junk";
        default:
            return "error";
    }
}

}  // namespace

void json_check_report(std::FILE* stream, const char* path, int result,
                       const std::string& error_text) {
    const CHECK_RECORD& record = check_record;
    JSON_WRITER writer;
    json_file_object_begin(writer, path, result, result_name(result));
    // With no version recorded, version, screen and global_table are still written, as null, so
    // every object keeps the same keys.
    if (!record.version) {
        writer.member("version", nullptr);
        writer.member("screen", nullptr);
        writer.member("global_table", nullptr);
    } else {
        // A recorded version of 2 maps to "89a"; any other recorded value maps to "87a".
        writer.member("version", *record.version == 2 ? "89a" : "87a");
        writer.begin_object("screen");
        record.screen.write(writer);
        writer.end_object();
        writer.begin_object("global_table");
        record.global_table.write(writer);
        writer.end_object();
    }
    writer.begin_array("blocks");
    for (const CHECK_BLOCK_RECORD& block : record.blocks) {
        writer.begin_object();
        writer.member("kind", block.kind);
        writer.member("number", block.number);
        block.fields.write(writer);
        writer.end_object();
    }
    writer.end_array();
    writer.begin_array("findings");
    for (const CHECK_FINDING_RECORD& finding : record.findings) {
        writer.begin_object();
        writer.member("grade", finding.grade);
        writer.member("text", std::string_view(finding.text));
        // A finding with no block_index gets null rather than losing the key.
        if (finding.block_index) {
            writer.member("block_index", std::uint64_t{*finding.block_index});
        } else {
            writer.member("block_index", nullptr);
        }
        writer.end_object();
    }
    writer.end_array();
    writer.member("leading_junk", record.leading_junk);
    writer.member("trailing_junk", record.trailing_junk);
    json_file_object_end(stream, writer, error_text);
}
