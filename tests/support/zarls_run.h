// Runs the built zarls inside a test's directory, where that directory's own
// ZARLS.CFG is found first and ZARHOME plays no part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_program.h"

RUN_RESULT run_zarls(const TEMP_DIR& dir, const std::vector<std::string>& args);

// A file of length bytes (its header, then a hole) and the listing line zarls
// prints for it.
struct LARGE_CASE {
    const char* name;
    std::string header;
    std::uintmax_t length;
    std::string line;
};

// Lists each case's sparse file alone in dir and expects exactly its line, no
// error and status 0; each file is removed after its run.
void expect_large_file_lines(const TEMP_DIR& dir, const std::vector<LARGE_CASE>& cases);
