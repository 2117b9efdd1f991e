/*
 * Pins the result codes of match_full and checks that match_name is true exactly when match_full
 * gives MATCH_SUCCESS. It also checks the fault codes of match_validate and which characters
 * match_has_wildcards looks for. Matching is case-sensitive, and sets take ranges either way
 * round, negation by ! or ^, and backslash escapes.
 */
#include "common/match.h"

#include <gtest/gtest.h>

namespace {

struct MATCH_CASE {
    const char* pattern;
    const char* name;
    int result;
};

// The code tells where matching stopped: MATCH_TEXT_SHORT when the name ran out first,
// MATCH_TEXT_LEFT when the pattern did, and MATCH_SET_FAIL or MATCH_CHAR_FAIL at a mismatch.
// "[!].GIF" gives MATCH_BAD_PATTERN here, although match_validate below accepts it.
TEST(MatchFull, ResultCodes) {
    const MATCH_CASE cases[] = {
        {"A*", "A", MATCH_SUCCESS},  // a trailing star matches nothing
        {"A*B", "A", MATCH_TEXT_SHORT},
        {"AB", "ABC", MATCH_TEXT_LEFT},
        {"ABC", "AB", MATCH_TEXT_SHORT},
        {"[Z-A]", "Q", MATCH_SUCCESS},  // a range may be written backwards
        {"[A-C]", "D", MATCH_SET_FAIL},
        {"[!A-C]", "B", MATCH_SET_FAIL},
        {"[^A-C]X", "DX", MATCH_SUCCESS},
        {"AB", "AC", MATCH_CHAR_FAIL},
        {"a", "A", MATCH_CHAR_FAIL},  // case matters to MATCH itself
        {"[!].GIF", "A.GIF", MATCH_BAD_PATTERN},
        {"[A", "A", MATCH_BAD_PATTERN},
        {"[A-", "A", MATCH_BAD_PATTERN},
        {"\\*X", "*X", MATCH_SUCCESS},  // escape outside a set
        {"\\*X", "AX", MATCH_CHAR_FAIL},
        {"[\\]]", "]", MATCH_SUCCESS},  // escape inside a set
        {"[A\\-C]", "-", MATCH_SUCCESS},
        {"[A\\-C]", "B", MATCH_SET_FAIL},
        {"*.*", "NOEXT", MATCH_TEXT_SHORT},  // "*.*" needs a dot
        {"*.GIF", "A.B.GIF", MATCH_SUCCESS},
        {"*?", "", MATCH_TEXT_SHORT},
        {"?*", "A", MATCH_SUCCESS},
        {"*[0-9]", "PIC7", MATCH_SUCCESS},
        {"PIC0[1-5].GIF", "PIC03.GIF", MATCH_SUCCESS},
        {"PIC0[1-5].GIF", "PIC08.GIF", MATCH_SET_FAIL},
        {"PIC0[^1-5].GIF", "PIC08.GIF", MATCH_SUCCESS},
        {"", "", MATCH_SUCCESS},
        {"", "A", MATCH_TEXT_LEFT},
        {"*", "", MATCH_SUCCESS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(match_full(c.pattern, c.name), c.result) << c.pattern << " vs " << c.name;
        EXPECT_EQ(match_name(c.pattern, c.name), c.result == MATCH_SUCCESS) << c.pattern;
    }
}

TEST(MatchFull, HighBytesLieBelowAscii) {
    // Bytes 0x80-0xFF compare as negative numbers: [A-\xFF] is the range -1..65.
    EXPECT_EQ(match_full("[\x80-A]", "\xE9"), MATCH_SUCCESS);
    EXPECT_EQ(match_full("[A-\xFF]", "\xFF"), MATCH_SUCCESS);
    // '0' is 48, inside the range -1..65.
    EXPECT_EQ(match_full("[A-\xFF]", "0"), MATCH_SUCCESS);
    // 0xE9 compares as -23, below the lower end of -1.
    EXPECT_EQ(match_full("[A-\xFF]", "\xE9"), MATCH_SET_FAIL);
    // 'B' is 66, one above 'A' at 65.
    EXPECT_EQ(match_full("[A-\xFF]", "B"), MATCH_SET_FAIL);
}

struct PATTERN_CASE {
    const char* pattern;
    int code;
};

TEST(MatchValidate, PatternErrors) {
    const PATTERN_CASE cases[] = {
        {"*.GIF", MATCH_PAT_OK},    {"[!].GIF", MATCH_PAT_OK},  {"[A-Z]?", MATCH_PAT_OK},
        {"AB\\", MATCH_PAT_ESCAPE}, {"[A\\", MATCH_PAT_ESCAPE}, {"[A-\\", MATCH_PAT_ESCAPE},
        {"[A-]", MATCH_PAT_RANGE},  {"[A-", MATCH_PAT_RANGE},   {"[ABC", MATCH_PAT_OPEN},
        {"[", MATCH_PAT_OPEN},      {"[]X", MATCH_PAT_EMPTY},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that match_validate writes a code even for a valid pattern. Its
        // return is true only together with MATCH_PAT_OK.
        int code = 99;
        EXPECT_EQ(match_validate(c.pattern, &code), c.code == MATCH_PAT_OK) << c.pattern;
        EXPECT_EQ(code, c.code) << c.pattern;
    }
}

TEST(MatchHasWildcards, AnyOfTheFourCharacters) {
    EXPECT_FALSE(match_has_wildcards("plain.gif"));
    for (const char* text : {"a*", "a?", "[a]", "a\\b"})
        EXPECT_TRUE(match_has_wildcards(text)) << text;
}

}  // namespace
