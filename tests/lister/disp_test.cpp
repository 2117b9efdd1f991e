/*
 * Tests disp_print_name, which prints a listing's name column to stdout. name_column sets the
 * three globals the printer reads (output_width, list_flags, width_option_given) and captures what
 * it prints. The cases cover LIST_STRIP_DIRS, which keeps only the part after the last '/', '\\'
 * or ':' and pads it to 12 columns, and full names, which are right-justified. A name that fills
 * the field goes on its own line, unless the output is not a terminal and no -w was given. A
 * newline inside a name prints as '?'.
 */
#include "lister/disp.h"

#include <gtest/gtest.h>

#include <string>

#include "lister/options.h"

namespace {

// The globals keep their values between calls, so each call sets all three. The fflush makes sure
// buffered output reaches the capture before it is read back.
std::string name_column(const char* name, int tail_width, std::int16_t width, std::uint16_t flags,
                        bool width_given = true) {
    output_width = width;
    list_flags = flags;
    width_option_given = width_given;
    testing::internal::CaptureStdout();
    disp_print_name(name, tail_width);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(DispTest, NameColumn) {
    struct CASE {
        const char* what;
        const char* name;
        int tail;
        std::int16_t width;
        std::uint16_t flags;
        std::string expected;
    };
    const std::string name33(33, 'n');
    // Both kinds of name end at column 33: in the first case 21 spaces plus the 12-column name, in
    // the third 26 spaces plus "./a.gif".
    const CASE cases[] = {
        {"stripped: pads to the 12-column name", "dir/sub\\C:X.GIF", 6, 80, LIST_STRIP_DIRS,
         std::string(21, ' ') + "X.GIF       \n"},
        {"stripped, tail past the column", "a/b.gif", 30, 80, LIST_STRIP_DIRS, "b.gif       \n"},
        {"full name right-justified", "./a.gif", 6, 80, 0, std::string(26, ' ') + "./a.gif\n"},
        {"full name of the field's width", name33.c_str(), 6, 80, 0,
         "\n     " + std::string(41, ' ') + name33 + "\n"},
        {"tail wider than the line's rest", "./a.gif", 45, 80, 0, "./a.gif\n"},
        {"tail exactly as wide", "./a.gif", 39, 80, 0, "./a.gif\n"},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(name_column(c.name, c.tail, c.width, c.flags), c.expected) << c.what;
    }
    // Captured output is no terminal: without -w a long name stays on the line.
    EXPECT_EQ(name_column(name33.c_str(), 6, 80, 0, false), " " + name33 + "\n");
    EXPECT_EQ(name_column("./a.gif", 6, 80, 0, false), std::string(26, ' ') + "./a.gif\n");
    // A newline in a name would split the record.
    EXPECT_EQ(name_column("./x\ny.gif", 6, 80, 0, false), std::string(24, ' ') + "./x?y.gif\n");
}

}  // namespace
