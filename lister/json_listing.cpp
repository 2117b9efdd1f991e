/*
 * Writes one JSON object per listed or failed file to standard output, each built afresh in the
 * one shared writer and then written as a line.
 */
#include "lister/json_listing.h"

#include <cstdio>

#include "common/json_writer.h"
#include "lister/fm.h"

namespace {

// One writer for the whole run, so that its buffer is reused.
JSON_WRITER writer;

}  // namespace

void json_listing_file(const char* name, const LISTING_FIGURES& figures) {
    // The writer is shared between calls, so what the previous object left is cleared first.
    writer.clear();
    writer.begin_object();
    json_path_member(writer, name);
    writer.member("format", figures.format);
    // A sub-format with no type name becomes JSON null.
    if (const char* subformat = fm_type_name(figures.id)) {
        writer.member("subformat", subformat);
    } else {
        writer.member("subformat", nullptr);
    }
    writer.member("flags", std::string_view(figures.flags));
    writer.member("length", figures.length);
    writer.member("width", figures.width);
    writer.member("height", figures.height);
    // Only one of the two is written: bits_per_pixel when set, otherwise colors, which is null
    // when neither is known.
    if (figures.bits_per_pixel) {
        writer.member("bits_per_pixel", *figures.bits_per_pixel);
    } else if (figures.colors) {
        writer.member("colors", *figures.colors);
    } else {
        writer.member("colors", nullptr);
    }
    writer.member("compression_percent", figures.compression_percent);
    writer.begin_object("fields");
    // The format's own fields go inside a nested "fields" object.
    figures.fields.write(writer);
    writer.end_object();
    writer.end_object();
    json_write_line(stdout, writer);
}

void json_listing_error(const char* name, const char* source, std::optional<std::int64_t> code,
                        const char* text) {
    writer.clear();
    writer.begin_object();
    json_path_member(writer, name);
    // The error details sit in a nested object beside the path.
    writer.begin_object("error");
    writer.member("source", source);
    writer.member("code", code);
    writer.member("text", text);
    writer.end_object();
    writer.end_object();
    json_write_line(stdout, writer);
}
