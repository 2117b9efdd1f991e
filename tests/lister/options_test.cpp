/*
 * Checks lister_settle_width against a table: a requested width of 80 or more is kept, while 0 or
 * 79 takes the terminal's columns when they lie in 80 to 132, and 80 otherwise.
 */
#include <gtest/gtest.h>

#include "lister/driver.h"

namespace {

TEST(OptionsTest, WidthFromOptionAndTerminal) {
    struct CASE {
        std::int16_t requested;
        int columns;
        std::int16_t expected;
    };
    const CASE cases[] = {
        {0, 90, 90},   {0, 80, 80},    {0, 132, 132},  {0, 133, 80},
        {0, 160, 80},  {0, 40, 80},    {0, -1, 80},    {79, 100, 100},
        {80, 100, 80}, {100, 40, 100}, {200, 90, 200}, {32767, 90, 32767},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(lister_settle_width(c.requested, c.columns), c.expected)
            << "-w" << c.requested << " on " << c.columns << " columns";
    }
}

}  // namespace
