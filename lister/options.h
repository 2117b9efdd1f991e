// The lister's option state: filled once by the option scan, only read afterwards.
#pragma once

#include <cstdint>
#include <forward_list>

#include "lister/format_id.h"

enum : std::uint16_t {
    LIST_VERBOSE = 1,     // report files whose format is not recognised
    LIST_FRONT_END = 2,   // print bare names of selected files instead of listing lines
    LIST_STRIP_DIRS = 4,  // print only the last component of each name in listing lines
    LIST_JSON = 8,        // one JSON object per file instead of listing lines
};

// A file passes a selector when (identifier AND mask) = value.
struct TYPE_SELECTOR {
    std::uint32_t mask;
    FORMAT_ID value;
};

extern std::uint16_t list_flags;
// Newest selector first; empty passes every file.
extern std::forward_list<TYPE_SELECTOR> type_filter;
// The text after "-s", or nullptr without a search.
extern const char* search_text;
// Columns of a listing line; settled at start-up, at least 80.
extern std::int16_t output_width;
// Whether a -w option chose the layout of long names.
extern bool width_option_given;

// True when type_filter is empty or one of its selectors passes id.
bool type_filter_passes(FORMAT_ID id);
