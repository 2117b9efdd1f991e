// COMSRCH: the -s search language, parsed and evaluated in one pass for every file.
#pragma once

#include <cstdint>

#include "common/banner.h"
#include "lister/format_id.h"

extern const MODULE_BANNER comsrch_banner;

// Set when the last check or evaluation met an invalid expression.
extern bool comsrch_error;

// True when text is a valid expression; validity does not depend on the values.
bool comsrch_check(const char* text);

// What is wrong with an expression: problem is nullptr for a valid one;
// otherwise a short text ("unexpected ')'") and the column (from 1) where it is.
struct COMSRCH_SYNTAX {
    const char* problem;
    int column;
};
COMSRCH_SYNTAX comsrch_diagnose(const char* text);

// 1 or 0: the truth of text for one file's height, width, colours, identifier
// and length. An invalid text sets comsrch_error and gives 1.
int comsrch_evaluate(std::uint32_t height, std::uint32_t width, std::uint32_t colors, FORMAT_ID id,
                     std::uint32_t length, const char* text);
