// STDINARG: targets read from redirected standard input, one per line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/banner.h"

extern const MODULE_BANNER stdinarg_banner;

// Slot 0 is left empty for the program name; slots 1 .. size()-1 hold the
// non-empty input lines in reverse order of input (slot 1 is the last line).
std::vector<std::string> stdinarg_load(std::FILE* in = stdin);
