// The limits of the EMS and XMS row copies, checked the same way for both:
// each case is one call and the result and error byte it must give.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

struct ROW_CASE {
    const char* what;
    std::uint32_t rows;
    std::uint16_t length;
    std::uint16_t source_skip;
    std::uint16_t destination_skip;
    int result;
    std::uint8_t error;
};

// copy(c) makes the tier's row call with the case's arguments; last_error is
// the tier's error byte.
template <typename COPY>
void expect_row_cases(std::initializer_list<ROW_CASE> cases, COPY copy,
                      const std::uint8_t& last_error) {
    for (const ROW_CASE& c : cases) {
        EXPECT_EQ(copy(c), c.result) << c.what;
        EXPECT_EQ(last_error, c.error) << c.what;
    }
}
