// zarls --json: one JSON object per listed file, or per file that failed, on
// standard output. See docs/json.md.
#pragma once

#include <cstdint>
#include <optional>

#include "lister/listing_figures.h"

// The object of a listed file.
void json_listing_file(const char* name, const LISTING_FIGURES& figures);

// The object of a file that could not be listed: source names where code comes
// from ("status": a status code, "system": an errno value, "lister": no code).
void json_listing_error(const char* name, const char* source, std::optional<std::int64_t> code,
                        const char* text);
