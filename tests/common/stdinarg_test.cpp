/*
 * Checks that stdinarg_load turns a stream into one string per line, in input order. It drops
 * empty lines and a CR before each newline, but keeps leading and trailing blanks, option-like
 * lines and long lines whole.
 */
#include "common/stdinarg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::vector<std::string> load(const std::string& text) {
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    // Empty text reads from /dev/null instead, since fmemopen may refuse a buffer of size zero.
    if (text.empty()) in = std::fopen("/dev/null", "rb");
    auto lines = stdinarg_load(in);
    std::fclose(in);
    return lines;
}

struct STDIN_CASE {
    const char* what;
    std::string input;
    std::vector<std::string> lines;
};

TEST(StdinArg, LinesInInputOrder) {
    const std::string long_line(300, 'n');
    const STDIN_CASE cases[] = {
        {"three lines", "A.GIF\nB.GIF\nC.GIF\n", {"A.GIF", "B.GIF", "C.GIF"}},
        {"empty lines dropped", "\nA.GIF\n\n\nB.GIF\n\n", {"A.GIF", "B.GIF"}},
        {"empty input", "", {}},
        {"last line without newline", "A.GIF\nB.GIF", {"A.GIF", "B.GIF"}},
        {"carriage return dropped", "A.GIF\r\nB.GIF\r\n", {"A.GIF", "B.GIF"}},
        {"a lone CR line is empty", "\r\nA.GIF\n", {"A.GIF"}},
        {"blanks and options kept", " A.GIF \n-v\n", {" A.GIF ", "-v"}},
        {"long line kept whole", long_line + "\n", {long_line}},
    };
    for (const auto& c : cases) EXPECT_EQ(load(c.input), c.lines) << c.what;
}

}  // namespace
