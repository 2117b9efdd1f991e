/*
 * Checks how status codes become report lines: status_format over an explicit module list,
 * status_text over the list installed by status_link, the table check behind each module's
 * static_assert, and status_lookup within one module. A two-row table for MODULE_GIF serves as the
 * linked module. The banner date helpers are tested here too.
 */
#include "common/status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/banner.h"

namespace {

constexpr MESSAGE_ENTRY demo_table[] = {
    {0x00020006, "Cannot find named file."},
    {0x0002000E, "File is not a GIF format file."},
};
// status_lookup is told the module, so it finds only codes of MODULE_GIF in the table.
const char* demo_message(STATUS code) {
    return status_lookup(MODULE_GIF, demo_table, code);
}
constexpr LINKED_MODULE demo_linked[] = {{MODULE_GIF, demo_message}};

struct FORMAT_CASE {
    const char* what;
    STATUS code;
    const char* line;
};

// Zero prints SUCCESS with its hex digits. Any code whose text is not found prints its eight hex
// digits after the severity word.
TEST(StatusFormat, LinesForKnownUnknownAndForeignCodes) {
    const FORMAT_CASE cases[] = {
        {"zero has no text", 0, "SUCCESS: 00000000"},
        {"known code", 0x0002000E, "ERROR: File is not a GIF format file."},
        {"number 0 of a linked module", 0x00020003, "FATAL ERROR: 00020003"},
        {"module not linked", 0x0004000B, "FATAL ERROR: 0004000B"},
        {"bit 26 set hides the text", 0x0402000E, "ERROR: 0402000E"},
    };
    for (const auto& c : cases) EXPECT_STREQ(status_format(c.code, demo_linked), c.line) << c.what;
}

// status_text knows only what the program linked: nothing before status_link.
TEST(StatusText, FormatsOverTheLinkedModules) {
    // Linking an empty list first keeps a link made by an earlier test from reaching the first
    // check.
    status_link({});
    EXPECT_STREQ(status_text(0x0002000E), "ERROR: 0002000E");
    status_link(demo_linked);
    EXPECT_STREQ(status_text(0x0002000E), "ERROR: File is not a GIF format file.");
    EXPECT_STREQ(status_text(0x0001000E), "ERROR: 0001000E");
}

struct TABLE_CASE {
    const char* what;
    std::vector<MESSAGE_ENTRY> rows;
    bool valid;
};

// The check behind each module's static_assert must refuse every way a table can
// mislead status_lookup.
TEST(StatusTable, RefusesForeignDuplicateUnorderedAndEmptyRows) {
    // A table passes only if every row has a text, belongs to the module and has a greater code
    // than the row before it. An empty table passes.
    const TABLE_CASE cases[] = {
        {"ordered rows of the module", {{0x00020006, "a"}, {0x0002000E, "b"}}, true},
        {"no rows", {}, true},
        {"a row of another module", {{0x00020006, "a"}, {0x0003000E, "b"}}, false},
        {"the same code twice", {{0x00020006, "a"}, {0x00020006, "b"}}, false},
        {"descending codes", {{0x0002000E, "a"}, {0x00020006, "b"}}, false},
        {"a row without a text", {{0x00020006, nullptr}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status_table_valid(MODULE_GIF, c.rows), c.valid) << c.what;
}

TEST(StatusLookup, SameLowBitsOfAnotherModuleFindNothing) {
    EXPECT_STREQ(demo_message(0x00020006), "Cannot find named file.");
    EXPECT_EQ(demo_message(0x00010006), nullptr);
}

TEST(Banner, DatesTakeTwoDigitDays) {
    // The buffers hold "Mmm DD YYYY" and "MM/DD/YY" with their terminators: 12 and 9 bytes.
    char date[12];
    banner_date("Dec  2 2026", date);
    EXPECT_STREQ(date, "Dec 02 2026");
    char numeric[9];
    banner_date_numeric("Dec  2 2026", numeric);
    EXPECT_STREQ(numeric, "12/02/26");
    banner_date_numeric("Jan 31 2027", numeric);
    EXPECT_STREQ(numeric, "01/31/27");
}

}  // namespace
