/*
 * Matches glob-style patterns against whole names. match_full walks the pattern and text together
 * and, at the first *, hands off to match_star_tail. That function tries each place the rest of
 * the pattern could start and calls match_full back for it. Results are graded codes rather than a
 * bool. match_validate checks set and escape syntax up front with its own codes, while match_full
 * reports faults only as it reaches them.
 */
#include "common/match.h"

#include <cstddef>

namespace {

// Sets compare characters by their signed 8-bit values, so bytes 0x80-0xFF lie
// below every ASCII character.
bool in_range(char c, char a, char b) {
    // For example, a char holding 0xE9 has value -23, which falls in no ASCII range such as [a-z].
    auto value = static_cast<signed char>(c);
    auto low = static_cast<signed char>(a);
    auto high = static_cast<signed char>(b);
    // Reversed ranges are swapped, so [z-a] matches like [a-z].
    if (low > high) {
        auto swap = low;
        low = high;
        high = swap;
    }
    return low <= value && value <= high;
}

}  // namespace

// True for *, ?, [ or a backslash; ']' alone does not count.
bool match_has_wildcards(std::string_view text) {
    return text.find_first_of("*?[\\") != std::string_view::npos;
}

// Only escapes and sets are checked, so * and ? always pass. code gets MATCH_PAT_OK on success, or
// the first fault found scanning left to right: "a[b" gives MATCH_PAT_OPEN and "[]" gives
// MATCH_PAT_EMPTY.
bool match_validate(std::string_view pattern, int* code) {
    auto fail = [code](int why) {
        *code = why;
        return false;
    };
    std::size_t i = 0;
    const std::size_t n = pattern.size();
    while (i < n) {
        char c = pattern[i];
        if (c == '\\') {
            if (i + 1 >= n) return fail(MATCH_PAT_ESCAPE);
            i += 2;
            continue;
        }
        if (c != '[') {
            ++i;
            continue;
        }
        ++i;
        if (i >= n) return fail(MATCH_PAT_OPEN);
        // A ']' straight after '[' makes an empty set, not a literal member.
        if (pattern[i] == ']') return fail(MATCH_PAT_EMPTY);
        for (;;) {
            if (i >= n) return fail(MATCH_PAT_OPEN);
            char s = pattern[i];
            if (s == ']') {
                ++i;
                break;
            }
            if (s == '\\') {
                if (i + 1 >= n) return fail(MATCH_PAT_ESCAPE);
                i += 2;
            } else if (s == '-') {
                // The character after '-' is the range's end and may itself be escaped; a '-' just
                // before ']', as in "[a-]", is rejected.
                if (i + 1 >= n || pattern[i + 1] == ']') return fail(MATCH_PAT_RANGE);
                if (pattern[i + 1] == '\\') {
                    if (i + 2 >= n) return fail(MATCH_PAT_ESCAPE);
                    i += 3;
                } else {
                    i += 2;
                }
            } else {
                ++i;
            }
        }
    }
    *code = MATCH_PAT_OK;
    return true;
}

// The whole text must be used: pattern left over with text exhausted gives MATCH_TEXT_SHORT unless
// what remains is exactly "*". For example, "ab?" against "ab" gives MATCH_TEXT_SHORT, against
// "abc" MATCH_SUCCESS, and against "abcd" MATCH_TEXT_LEFT. An empty pattern matches only an empty
// text.
int match_full(std::string_view p, std::string_view t) {
    std::size_t i = 0, j = 0;
    while (i < p.size()) {
        if (j >= t.size()) return p.substr(i) == "*" ? MATCH_SUCCESS : MATCH_TEXT_SHORT;
        char c = p[i];
        if (c == '?') {
            ++i;
            ++j;
            continue;
        }
        if (c == '*') return match_star_tail(p.substr(i), t.substr(j));
        if (c == '[') {
            ++i;
            bool complement = false;
            // A '!' or '^' straight after '[' makes the set a complement.
            if (i < p.size() && (p[i] == '!' || p[i] == '^')) {
                complement = true;
                ++i;
            }
            if (i < p.size() && p[i] == ']') return MATCH_BAD_PATTERN;
            bool member = false;
            for (;;) {
                if (i >= p.size()) return MATCH_BAD_PATTERN;
                if (p[i] == ']') break;
                if (p[i] == '\\' && ++i >= p.size()) return MATCH_BAD_PATTERN;
                char low = p[i++];
                char high = low;
                if (i < p.size() && p[i] == '-') {
                    ++i;
                    if (i >= p.size() || p[i] == ']') return MATCH_BAD_PATTERN;
                    if (p[i] == '\\' && ++i >= p.size()) return MATCH_BAD_PATTERN;
                    high = p[i++];
                }
                // The first member that matches ends the scan, leaving i inside the set; the loop
                // below skips on to the set's ']'.
                if (in_range(t[j], low, high)) {
                    member = true;
                    break;
                }
            }
            // Fails when the character is in a complemented set or missing from a plain one.
            if (complement == member) return MATCH_SET_FAIL;
            // Skip the rest of the set; a backslash skips one character.
            for (;;) {
                if (i >= p.size()) return MATCH_BAD_PATTERN;
                if (p[i] == ']') break;
                if (p[i] == '\\') ++i;
                ++i;
            }
            ++i;
            ++j;
            continue;
        }
        // A backslash makes the next pattern character literal, so an escaped * matches only '*'.
        if (c == '\\') {
            if (++i >= p.size()) return MATCH_BAD_PATTERN;
            c = p[i];
        }
        if (c != t[j]) return MATCH_CHAR_FAIL;
        ++i;
        ++j;
    }
    return j >= t.size() ? MATCH_SUCCESS : MATCH_TEXT_LEFT;
}

// p starts at a run of * and ?; each ? in the run uses up one text character and each * none, so
// "*?*" needs at least one. A run that ends the pattern matches whatever text remains.
int match_star_tail(std::string_view p, std::string_view t) {
    std::size_t i = 0, j = 0;
    while (i < p.size() && (p[i] == '*' || p[i] == '?')) {
        if (p[i] == '?') {
            if (j >= t.size()) return MATCH_TEXT_SHORT;
            ++j;
        }
        ++i;
    }
    if (i >= p.size()) return MATCH_SUCCESS;
    char c = p[i];
    // The literal that follows the run, taken after any escape, is used to pick the start
    // positions worth trying.
    if (c == '\\') {
        if (i + 1 >= p.size()) return MATCH_BAD_PATTERN;
        c = p[i + 1];
    }
    for (;; ++j) {
        if (j >= t.size()) return MATCH_TEXT_SHORT;
        // A set can match anywhere, so every position is tried for it. For example, "*.gif"
        // against "a.b.gif" calls match_full only at the two dots: the first gives MATCH_CHAR_FAIL
        // and the second gives MATCH_SUCCESS.
        if (t[j] != c && c != '[') continue;
        int result = match_full(p.substr(i), t.substr(j));
        // MATCH_TEXT_LEFT, MATCH_SET_FAIL and MATCH_CHAR_FAIL mean only this start failed, so the
        // scan moves on; the other codes end it.
        if (result == MATCH_SUCCESS || result == MATCH_TEXT_SHORT || result == MATCH_BAD_PATTERN) {
            return result;
        }
    }
}

// Every other result, including a bad pattern, gives false.
bool match_name(std::string_view pattern, std::string_view name) {
    return match_full(pattern, name) == MATCH_SUCCESS;
}
