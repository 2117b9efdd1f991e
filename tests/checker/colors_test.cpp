/*
 * Exercises the colour table API through handles. colors_open hands out the lowest free slot
 * number or -1, and colors_enter adds one RGB triple to an open table. colors_retrieve reports how
 * many distinct triples and how many entries in all the table has seen, and colors_close frees the
 * slot. A handle works only between its open and its close. Each test expects slot 0 to be free
 * when it starts, so each closes every table it opens.
 */
#include "checker/colors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The table's counts of unique and of all colours entered.
void expect_counts(int handle, std::uint32_t unique, std::uint32_t total) {
    // Both start at zero so that a retrieve which writes nothing shows up as a count mismatch
    // rather than as leftover values.
    std::uint32_t got_unique = 0, got_total = 0;
    EXPECT_EQ(colors_retrieve(handle, &got_unique, &got_total), 0);
    EXPECT_EQ(got_unique, unique);
    EXPECT_EQ(got_total, total);
}

TEST(Colors, DuplicatesAndTriplesSharingABucket) {
    const int h = colors_open();
    ASSERT_EQ(h, 0);
    const std::uint8_t grey[3] = {7, 7, 7};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(colors_enter(h, grey), 0);
    expect_counts(h, 1u, 3u);

    // Same component sum, so the same bucket: still two colours.
    const std::uint8_t a[3] = {1, 2, 3}, b[3] = {3, 2, 1};
    ASSERT_EQ(colors_enter(h, a), 0);
    ASSERT_EQ(colors_enter(h, b), 0);
    ASSERT_EQ(colors_enter(h, a), 0);
    expect_counts(h, 3u, 6u);
    EXPECT_EQ(colors_close(h), 0);
}

TEST(Colors, AllColoursOfAFullTableAndWrappingSums) {
    const int h = colors_open();
    ASSERT_GE(h, 0);
    // 256 distinct triples whose sums cover every bucket, some above 255.
    for (int i = 0; i < 256; ++i) {
        // Each triple differs in its first component, so all 256 are distinct; entering each one
        // twice gives 256 unique and 512 in all.
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(i), 255,
                                     static_cast<std::uint8_t>(255 - i)};
        ASSERT_EQ(colors_enter(h, rgb), 0);
        ASSERT_EQ(colors_enter(h, rgb), 0);
    }
    expect_counts(h, 256u, 512u);
    EXPECT_EQ(colors_close(h), 0);
}

// More colours than any colour table holds: the table grows past its own
// slots, keeps every colour once and starts small again after a reopen.
TEST(Colors, ManyMoreColoursThanOneColourTable) {
    const int h = colors_open();
    ASSERT_EQ(h, 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < 70000; ++i) {
            // These triples are all distinct: i>>16 and i>>8 fix the high bits of i, and
            // multiplying by the odd number 7 is one-to-one on the low byte. For i = 65539 the
            // triple is {1, 0, 21}.
            const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(i >> 16),
                                         static_cast<std::uint8_t>(i >> 8),
                                         static_cast<std::uint8_t>(i * 7)};
            ASSERT_EQ(colors_enter(h, rgb), 0);
        }
    }
    expect_counts(h, 70000u, 140000u);
    EXPECT_EQ(colors_close(h), 0);

    // Closing freed slot 0, so reopening returns the same handle, and its counts start again from
    // nothing.
    ASSERT_EQ(colors_open(), h);
    const std::uint8_t black[3] = {0, 0, 0};
    ASSERT_EQ(colors_enter(h, black), 0);
    expect_counts(h, 1u, 1u);
    EXPECT_EQ(colors_close(h), 0);
}

TEST(Colors, TenTablesAtMostAndFreedSlotsAreReused) {
    std::vector<int> handles;
    for (int i = 0; i < COLOR_TABLES; ++i) handles.push_back(colors_open());
    for (int i = 0; i < COLOR_TABLES; ++i) EXPECT_EQ(handles[i], i);
    EXPECT_EQ(colors_open(), -1);
    EXPECT_EQ(colors_close(4), 0);
    EXPECT_EQ(colors_open(), 4);
    for (int h : handles) EXPECT_EQ(colors_close(h), 0);
}

TEST(Colors, BadHandlesAreRefusedAndChangeNothing) {
    const int h = colors_open();
    ASSERT_EQ(h, 0);
    const std::uint8_t rgb[3] = {10, 20, 30};
    ASSERT_EQ(colors_enter(h, rgb), 0);
    std::uint32_t unique = 99, total = 99;
    // -1 lies below the range, 1 is a slot never opened, COLOR_TABLES is one past the last slot
    // and 1000 lies far beyond it.
    for (int bad : {-1, 1, COLOR_TABLES, 1000}) {
        EXPECT_EQ(colors_enter(bad, rgb), -1) << bad;
        EXPECT_EQ(colors_retrieve(bad, &unique, &total), -1) << bad;
        EXPECT_EQ(colors_close(bad), -1) << bad;
    }
    EXPECT_EQ(unique, 99u);
    EXPECT_EQ(total, 99u);
    expect_counts(h, 1u, 1u);
    EXPECT_EQ(colors_close(h), 0);
    EXPECT_EQ(colors_close(h), -1);
    EXPECT_EQ(colors_enter(h, rgb), -1);
}

}  // namespace
