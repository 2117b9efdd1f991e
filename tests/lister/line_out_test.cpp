#include "lister/line_out.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// What the writer puts on a stream, gathered in memory.
std::string written(const std::function<void(const LINE_OUT&)>& write) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    EXPECT_NE(stream, nullptr);
    {
        const LINE_OUT out(stream);
        write(out);
    }
    std::fclose(stream);
    std::string text(data, size);
    std::free(data);
    return text;
}

// What printf gives for one conversion.
template <typename... ARGS>
std::string printed(const char* format, ARGS... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    EXPECT_GE(n, 0);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.pop_back();
    return text;
}

// Longer than the writer's line buffer.
const std::string long_text(700, 'n');

// Each field against printf with the format it stands for: the values of the
// listing's figures with their extremes, widths that the value overflows, signs.
TEST(LineOut, NumbersMatchPrintf) {
    const long long values[] = {0,     1,      -1,        7,       99,      100,       -100,
                                99999, 100000, 123456789, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN};
    for (const long long v : values) {
        for (const int width : {0, 1, 2, 3, 5, 6, 12, 25}) {
            SCOPED_TRACE(std::to_string(v) + " width " + std::to_string(width));
            EXPECT_EQ(written([&](const LINE_OUT& out) { out.number(v, width); }),
                      printed("%*lld", width, v));
            EXPECT_EQ(written([&](const LINE_OUT& out) { out.number_left(v, width); }),
                      printed("%-*lld", width, v));
            EXPECT_EQ(written([&](const LINE_OUT& out) { out.number_zero(v, width); }),
                      printed("%0*lld", width, v));
        }
    }
    // Unsigned conversions print the value, never a sign.
    const unsigned long big[] = {0ul, 4294967295ul, ULONG_MAX};
    for (const unsigned long v : big) {
        EXPECT_EQ(written([&](const LINE_OUT& out) { out.number(v, 4); }), printed("%4lu", v));
        EXPECT_EQ(written([&](const LINE_OUT& out) { out.number_left(v, 5); }),
                  printed("%-5lu", v));
    }
    EXPECT_EQ(written([](const LINE_OUT& out) { out.number(std::uint32_t{4294967295u}, 4); }),
              printed("%4u", 4294967295u));
    EXPECT_EQ(written([](const LINE_OUT& out) { out.number_zero(std::int16_t{-5}, 2); }),
              printed("%02d", -5));
}

TEST(LineOut, TextMatchesPrintf) {
    const std::string texts[] = {"", "A", "GIF89A", "WINBMPV5", "PNG_APNG_LONG", long_text};
    for (const std::string& text : texts) {
        for (const int width : {-800, -30, -1, 0, 4, 8, 12, 39, 200, 1300}) {
            SCOPED_TRACE(text + " width " + std::to_string(width));
            EXPECT_EQ(written([&](const LINE_OUT& out) { out.text_right(text, width); }),
                      printed("%*s", width, text.c_str()));
            if (width >= 0) {
                EXPECT_EQ(written([&](const LINE_OUT& out) { out.text_left(text, width); }),
                          printed("%-*s", width, text.c_str()));
                EXPECT_EQ(written([&](const LINE_OUT& out) { out.blanks(width); }),
                          printed("%*s", width, ""));
            }
        }
    }
    EXPECT_EQ(written([](const LINE_OUT& out) { out.blanks(-3); }), "");
    // Many fields past the buffer's size stay in order.
    std::string many;
    for (int i = 0; i < 200; ++i) many += printed("%-7d|", i);
    EXPECT_EQ(written([](const LINE_OUT& out) {
                  for (int i = 0; i < 200; ++i) {
                      out.number_left(i, 7);
                      out.ch('|');
                  }
              }),
              many);
    EXPECT_EQ(written([](const LINE_OUT& out) {
                  out.ch('\xE9');
                  out.ch(0);
                  out.text("'x' ");
              }),
              std::string("\xE9\0'x' ", 6));
}

// One line is written when its outermost writer ends, helpers' writers adding
// to it in order; output written directly before and after keeps its place.
TEST(LineOut, HelpersAddToTheLineOfTheOuterWriter) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&data, &size);
    ASSERT_NE(stream, nullptr);
    std::fputs("before\n", stream);
    {
        const LINE_OUT line(stream);
        line.text("GIF87A  ");
        {
            const LINE_OUT helper(stream);
            helper.number(640, 5);
        }
        std::fflush(stream);
        EXPECT_EQ(std::string(data, size), "before\n");  // nothing of the line yet
        line.text_right("a.gif", 8);
        line.ch('\n');
    }
    std::fputs("after\n", stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(data, size), "before\nGIF87A    640   a.gif\nafter\n");
    std::free(data);
}

}  // namespace
