/*
 * Keeps one global record of the file being checked. check_record_start empties it between files
 * but keeps the active switch. check_record_block appends a block, and later fields and findings
 * attach to the block appended last. While the record is inactive every call returns at once, and
 * field writes go to a throwaway set.
 */
#include "checker/check_record.h"

#include "checker/report.h"

CHECK_RECORD check_record;

namespace {

JSON_FIELDS discarded;

const char* grade_name(int category) {
    static const char* const names[] = {"NITPICK", "FASCINATING", "VIOLATION", "ANOMALY"};
    // A category outside 0..3 takes the name at FINDING_ANOMALY rather than indexing past the
    // array.
    return names[category >= 0 && category < 4 ? category : FINDING_ANOMALY];
}

}  // namespace

void check_record_start() {
    const bool active = check_record.active;
    check_record = CHECK_RECORD{};
    check_record.active = active;
}

void check_record_block(const char* kind, int number) {
    if (!check_record.active) return;
    check_record.blocks.push_back({kind, number, {}});
}

JSON_FIELDS& check_record_block_fields() {
    if (!check_record.active || check_record.blocks.empty()) {
        // Emptied on each call, so throwaway writes never pile up from one call to the next.
        discarded = JSON_FIELDS{};
        return discarded;
    }
    return check_record.blocks.back().fields;
}

void check_record_finding(int category, const std::string& text) {
    if (!check_record.active) return;
    std::size_t first = text.find_first_not_of("\n ");
    std::size_t last = text.find_last_not_of("\n ");
    CHECK_FINDING_RECORD finding;
    finding.grade = grade_name(category);
    // Leading and trailing newlines and spaces are trimmed, so "\n  bad code\n\n" becomes "bad
    // code". A text that is all blanks becomes "".
    finding.text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    if (!check_record.blocks.empty()) finding.block_index = check_record.blocks.size() - 1;
    check_record.findings.push_back(std::move(finding));
}
