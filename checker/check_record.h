// The facts of one checked file gathered as plain values for picprobe --json:
// the screen, every block in file order with its fields, and every finding
// whatever the display level. The text report prints the same facts as it goes.
// Nothing is gathered unless check_record.active is set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_fields.h"

struct CHECK_BLOCK_RECORD {
    const char* kind;  // "image", "graphic_control", "comment", ...
    int number;        // the report's number among blocks of its kind
    JSON_FIELDS fields;
};

struct CHECK_FINDING_RECORD {
    const char* grade;                       // "NITPICK", "FASCINATING", "VIOLATION", "ANOMALY"
    std::string text;                        // the report's text without its blank lines
    std::optional<std::size_t> block_index;  // none before the first block
};

struct CHECK_RECORD {
    bool active = false;
    std::optional<int> version;  // 1: 87a, 2: 89a
    JSON_FIELDS screen;
    JSON_FIELDS global_table;
    std::vector<CHECK_BLOCK_RECORD> blocks;
    std::vector<CHECK_FINDING_RECORD> findings;
    std::int64_t leading_junk = 0;
    std::optional<std::int64_t> trailing_junk;  // known once the terminator is read
};

extern CHECK_RECORD check_record;

// Empties the record for the next file (active stays as it is).
void check_record_start();

// Opens the next block; the fields of record_block_fields go to it.
void check_record_block(const char* kind, int number);

// The fields of the block opened last (a throwaway set before any).
JSON_FIELDS& check_record_block_fields();

// A finding: its category's word and the printf-formatted text.
void check_record_finding(int category, const std::string& text);
