#include "platform/posix/name_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The names laid out as a directory's block of text holds them: one after the
// other, each ended by a NUL.
struct BLOCK {
    explicit BLOCK(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            starts.push_back(text.size());
            text += name;
            text += '\0';
        }
    }
    const char* name(std::size_t i) const { return text.data() + starts[i]; }
    const char* end() const { return text.data() + text.size(); }
    std::string text;
    std::vector<std::size_t> starts;
};

int sign(int v) {
    return (v > 0) - (v < 0);
}

// -1, 0 or 1 as strcmp's sign, from the one comparison.
int order(const char* a, const char* b, const char* end) {
    if (name_order_less(a, b, end)) return -1;
    return name_order_less(b, a, end) ? 1 : 0;
}

// Every ordered pair against strcmp, so the bytes that follow a name in the
// block (the next name) never decide, and the names near the block's end are
// read within it.
void expect_strcmp_order(const std::vector<std::string>& names) {
    const BLOCK block(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = 0; j < names.size(); ++j) {
            const char* a = block.name(i);
            const char* b = block.name(j);
            SCOPED_TRACE(names[i] + " | " + names[j]);
            EXPECT_EQ(name_order_less(a, b, block.end()), std::strcmp(a, b) < 0);
            EXPECT_EQ(order(a, b, block.end()), sign(std::strcmp(a, b)));
        }
    }
}

TEST(NameOrder, AgreesWithStrcmp) {
    expect_strcmp_order({"",
                         "a",
                         "b",
                         "ab",
                         "abc",
                         "abcdefg",
                         "abcdefgh",
                         "abcdefghi",
                         "abcdefgh0",
                         "abcdefgi",
                         "abcdefghijklmnop",
                         "abcdefghijklmnoq",
                         "abcdefghijklmno",
                         "f000123.gif",
                         "f000124.gif",
                         "f000123.gif.bak",
                         "F000123.GIF",
                         "\x7f",
                         "\x80",
                         "\xff\xfe",
                         "\xe9t\xe9.png",
                         "a\x01",
                         "a\x01\x01\x01\x01\x01\x01\x01\x01",
                         "a b",
                         "~",
                         ".hidden"});
}

TEST(NameOrder, AgreesWithStrcmpOnRandomNames) {
    // Few letters and short lengths, so that long common prefixes come up.
    std::mt19937 random(15);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string name(random() % 20, 'x');
        for (char& c : name) {
            const char letters[] = {'a', 'b', '\x01', '\x7f', '\x80', '\xff'};
            c = letters[random() % sizeof letters];
        }
        names.push_back(name);
    }
    expect_strcmp_order(names);
}

}  // namespace
