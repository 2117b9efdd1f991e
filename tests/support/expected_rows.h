// The tables of expected figures that the sample scripts write beside the
// samples (EXPECTED.txt): one row a line, fields separated by blanks.
#pragma once

#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

// The rows of the table at path, blank lines and lines starting with '#' left
// out; read_fields(fields, row) reads one line's fields into a ROW.
template <typename ROW, typename READ_FIELDS>
std::vector<ROW> read_expected_rows(const std::string& path, READ_FIELDS read_fields) {
    std::istringstream text(read_file(path));
    std::vector<ROW> rows;
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ROW row;
        read_fields(fields, row);
        rows.push_back(row);
    }
    return rows;
}
