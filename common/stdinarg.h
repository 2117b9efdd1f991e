// STDINARG: targets read from redirected standard input, one per line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/banner.h"

extern const MODULE_BANNER stdinarg_banner;

// The non-empty input lines in the order they were read. The programs walk
// them from the last line to the first (see common/target_loop.h).
std::vector<std::string> stdinarg_load(std::FILE* in = stdin);
