// picprobe --json: one JSON object per checked file on standard output, from
// the check record. See docs/json.md.
#pragma once

#include <cstdio>
#include <string>

void json_check_report(std::FILE* stream, const char* path, int result,
                       const std::string& error_text);
