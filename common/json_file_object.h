// The frame of the --json object the GIF programs write for each file: it opens
// with the file's name, its status and the status's name, and closes with the
// error text the file's report printed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/json_writer.h"

// Begins writer's object with "path" (or "path_bytes"), "status" and
// "status_name".
void json_file_object_begin(JSON_WRITER& writer, std::string_view path, int status,
                            const char* status_name);

// Adds "error" (null when error_text is empty), ends the object and writes it as
// one line to stream.
void json_file_object_end(std::FILE* stream, JSON_WRITER& writer, const std::string& error_text);
