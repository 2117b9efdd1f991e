#include "lister/comsrch.h"

#include <gtest/gtest.h>

namespace {

struct FILE_VALUES {
    std::uint32_t h, w, c;
    FORMAT_ID id;
    std::uint32_t f;
};

constexpr FILE_VALUES bmp_640x480{480, 640, 256, WIN3BMP, 1000};
constexpr FILE_VALUES gif_320x200_256{200, 320, 256, GIF89A, 1000};
constexpr FILE_VALUES gif_320x200_16{200, 320, 16, GIF87A, 1000};

struct TRUTH_CASE {
    const char* text;
    FILE_VALUES file;
    int expected;
};

int evaluate(const char* text, const FILE_VALUES& v) {
    return comsrch_evaluate(v.h, v.w, v.c, v.id, v.f, text);
}

TEST(ComsrchTest, EvaluatesValidExpressions) {
    const char* const example = "(W}=640+H}=480),(GIF+C=256)";
    const TRUTH_CASE cases[] = {
        {example, bmp_640x480, 1},
        {example, gif_320x200_256, 1},
        {example, gif_320x200_16, 0},
        // Format keywords: family, exact sub-format, any case, longest prefix.
        {"GIF87A", gif_320x200_16, 1},
        {"GIF87A", gif_320x200_256, 0},
        {"GIF", gif_320x200_256, 1},
        {"gif", gif_320x200_16, 1},
        {"GIF89A", gif_320x200_16, 0},
        {"WIN3BMP", bmp_640x480, 1},
        {"BMP+W=640", bmp_640x480, 1},
        // Either order of keyword and number; two values of the file; constants.
        {"640{=W", bmp_640x480, 1},
        {"W=H", {7, 7, 2, GIF87A, 0}, 1},
        {"5=5", gif_320x200_16, 1},
        {"H{200", gif_320x200_16, 0},
        {"H{=200", gif_320x200_16, 1},
        {"H}200", gif_320x200_16, 0},
        // '+' and ',' share one precedence and group to the right.
        {"W=1+H=1,C=1", {0, 0, 1, 0, 0}, 0},  // A AND (B OR C), A false
        {"W=0,H=1+C=1", {0, 0, 0, 0, 0}, 1},  // A OR (B AND C), A true
        {"W=1+H=1+C=1+F=1", {1, 1, 1, 0, 0}, 0},
        // A group opening a right operand ends it: (A AND B) OR C.
        {"W=0+(H=0),C=1", {1, 1, 1, 0, 0}, 1},
        {"(W=0+H=0),C=1", {1, 1, 1, 0, 0}, 1},
        // A group's ')' met after an operator's term ended it: the text goes
        // on, (A AND B) AND C.
        {"(W=1+(H=1))+C=1", {1, 1, 1, 0, 0}, 1},
        {"(W=1+(H=1))+C=1", {1, 1, 0, 0, 0}, 0},
        {"((W=1))", {1, 1, 1, 0, 0}, 1},
        // Unsigned 32-bit comparisons, also of the all-ones colour count.
        {"F}4000000000", {0, 0, 0, 0, 4000000001u}, 1},
        {"F{2147483648", {0, 0, 0, 0, 0x80000000u}, 0},
        {"C}4294967294", {0, 0, 0xFFFFFFFFu, 0, 0}, 1},
        {"F=4294967295", {0, 0, 0, 0, 0xFFFFFFFFu}, 1},
        {"F=000000000000005", {0, 0, 0, 0, 5}, 1},
    };
    for (const TRUTH_CASE& c : cases) {
        EXPECT_EQ(evaluate(c.text, c.file), c.expected) << c.text;
        EXPECT_FALSE(comsrch_error) << c.text;
        EXPECT_TRUE(comsrch_check(c.text)) << c.text;
    }
}

TEST(ComsrchTest, RejectsInvalidExpressions) {
    const char* const invalid[] = {
        "",     // nothing on the stack
        "640",  // a number without a comparison
        "+",
        ",",
        "=",
        "}=",                  // lone operators
        "()",                  // an empty group
        "W}=",                 // comparison without its second number
        "W}=640H}=480",        // two values left on the stack
        "C = 256",             // blanks are not skipped
        "c=256",               // keywords are upper case only
        "W}H}5",               // a comparison where a term should stand
        "GIF+",                // right operand missing
        "WIN4BMP",             // W followed by a letter is no keyword
        "F}1234567890123456",  // more than 15 digits
        "F}4294967296",        // beyond 32 bits
        "W}5)XYZ",             // an unmatched ')' ...
        "W}1)+F{1",            // ... also before valid text
        "(W}5",                // an unclosed '('
    };
    for (const char* text : invalid) {
        EXPECT_FALSE(comsrch_check(text)) << text;
        EXPECT_EQ(evaluate(text, gif_320x200_16), 1) << text;
        EXPECT_TRUE(comsrch_error) << text;
    }
}

TEST(ComsrchTest, BoundsTheValueStackAndTheNesting) {
    std::string chain = "C=1";
    for (int terms = 2; terms <= 24; ++terms) chain += "+C=1";
    EXPECT_TRUE(comsrch_check(chain.c_str())) << "24 pending values fit";
    chain += "+C=1";
    EXPECT_FALSE(comsrch_check(chain.c_str())) << "a 25th pending value does not";

    // Parentheses keep the stack short: a long chain in groups is fine.
    std::string grouped = "(C=1+C=1)";
    for (int i = 0; i < 40; ++i) grouped = "(" + grouped + "+C=1)";
    EXPECT_TRUE(comsrch_check(grouped.c_str()));

    EXPECT_TRUE(comsrch_check((std::string(50, '(') + "W=1" + std::string(50, ')')).c_str()));
    EXPECT_FALSE(
        comsrch_check((std::string(100000, '(') + "W=1" + std::string(100000, ')')).c_str()))
        << "deep nesting is refused, not a stack overflow";
}

// Each syntax error names its problem and the column where it stands.
TEST(ComsrchTest, DiagnosesTheProblemAndItsColumn) {
    struct CASE {
        const char* text;
        const char* problem;
        int column;
    };
    const CASE cases[] = {
        {"W}1)+F{1", "unexpected ')'", 4},
        {"(W}1+(H}1)", "unclosed '('", 1},
        {"((W}1)+(H}1", "unclosed '('", 8},
        {"W}1 ", "unknown word or character", 4},
        {"c=256", "unknown word or character", 1},
        {"640", "expected =, {, }, {= or }=", 4},
        {"W}=+", "expected a number or H, W, C, F", 4},
        {"+W=1", "'+' needs a term on each side", 1},
        {"W=1,", "',' needs a term on each side", 4},
        {"=5", "unexpected operator", 1},
        {"", "empty expression", 1},
        {"()", "empty expression", 1},
        {"W=1H=1", "missing '+' or ',' before a term", 4},
        {"F}4294967296", "number too large", 3},
        {"(W=1+H=1),(GIF+C=256)", nullptr, 0},
    };
    for (const CASE& c : cases) {
        const COMSRCH_SYNTAX syntax = comsrch_diagnose(c.text);
        if (c.problem == nullptr) {
            EXPECT_EQ(syntax.problem, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(syntax.problem, nullptr) << c.text;
        EXPECT_STREQ(syntax.problem, c.problem) << c.text;
        EXPECT_EQ(syntax.column, c.column) << c.text;
    }
}

}  // namespace
