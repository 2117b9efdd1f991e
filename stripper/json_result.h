// picscrub --json: one JSON object per file on standard output. See docs/json.md.
#pragma once

#include <cstdio>
#include <string>

#include "stripper/strip_result.h"

// The object of one file: its exit status, its figures and the error text the
// file's report printed (empty: none).
void json_strip_result(std::FILE* stream, const char* path, int status, const STRIP_RESULT& result,
                       const std::string& error_text);
