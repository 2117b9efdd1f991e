// MATCH: wildcard patterns with *, ?, sets, ranges, complements and a backslash escape.
#pragma once

#include <string_view>

// Results of match_full and match_star_tail: only MATCH_SUCCESS is a match, and the others tell
// how it failed.
enum : int {
    MATCH_SUCCESS = 1,
    MATCH_TEXT_LEFT = 2,
    MATCH_TEXT_SHORT = 3,
    MATCH_SET_FAIL = 4,
    MATCH_CHAR_FAIL = 5,
    MATCH_BAD_PATTERN = 6,
};

// Codes written by match_validate: zero for an accepted pattern, negative for the first fault
// found.
enum : int {
    MATCH_PAT_OK = 0,
    MATCH_PAT_ESCAPE = -1,
    MATCH_PAT_RANGE = -2,
    MATCH_PAT_OPEN = -3,
    MATCH_PAT_EMPTY = -4,
};

bool match_has_wildcards(std::string_view text);
bool match_validate(std::string_view pattern, int* code);
int match_full(std::string_view pattern, std::string_view name);
int match_star_tail(std::string_view pattern, std::string_view name);
bool match_name(std::string_view pattern, std::string_view name);
