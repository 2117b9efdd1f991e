/*
 * Evaluates a search expression against one file's height, width, colour count, format id and
 * length in a single pass, building no tree. read_token scans the text, and parse pushes each
 * term's truth as 0 or 1 on a fixed stack, combining the top two once an operator's right side has
 * been parsed. '+' and ',' have equal precedence and group to the right, so A+B,C is A+(B,C). All
 * state is file-scope and reset by comsrch_evaluate, so calls cannot overlap, and comsrch_diagnose
 * reads the problem left by the comsrch_check it has just made.
 */
#include "lister/comsrch.h"

#include <cctype>
#include <cstring>

#include "lister/fm.h"

const MODULE_BANNER comsrch_banner = ZARVEL_BANNER("COMSRCH Complex search string parser 1.3");

// Set by each comsrch_evaluate call. On a syntax error the return value is also 1, so callers must
// test this flag to tell an error from a match.
bool comsrch_error = false;

namespace {

// LT, GT, LE and GE come from '{', '}', '{=' and '}='; NUMBER is a literal or one of H, W, C, F,
// whose value is already looked up.
enum class TOKEN { END, OPEN, CLOSE, AND, OR, EQ, LT, GT, LE, GE, NUMBER, FORMAT, BAD };

// Terms wait on the stack until the chain to their right is done, so in A+B+C+... the 25th term is
// refused.
constexpr int max_stack = 24;
// Each '(' is one level of recursion; deeper nesting is refused. See decisions:
// search nesting and numbers.
constexpr int max_depth = 100;
// Fifteen decimal digits stay below 10^15, so the 64-bit accumulator cannot wrap before the 32-bit
// check.
constexpr int max_digits = 15;

// The file in hand and the parse state: fixed storage, nothing is allocated.
std::uint32_t value_h, value_w, value_c, value_f;
FORMAT_ID value_id;
const char* cursor;
std::uint16_t stack[max_stack];
int stack_size;
std::uint32_t token_number;
const FORMAT_NAME_ENTRY* token_format;

// Where the text went wrong: the first problem met and its column (from 1).
// See decisions: search expression errors.
const char* text_start;
const char* problem;
int problem_column;
// Columns of the '(' not yet closed, innermost last.
int open_columns[max_depth + 2];
// Counts every '(' even past the array, so balance is still checked when columns are no longer
// stored.
int open_count;
// Column where the term on each stack slot began.
int term_columns[max_stack];
int token_column;

int column_of(const char* at) {
    return static_cast<int>(at - text_start) + 1;
}

// Keeps only the first problem, since later failures are side effects of it; always returns false
// so callers can return it directly.
bool fail(const char* what, int column) {
    if (problem == nullptr) {
        problem = what;
        problem_column = column;
    }
    return false;
}

bool is_alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool starts_with_no_case(const char* text, const char* prefix) {
    for (; *prefix != '\0'; ++prefix, ++text) {
        if (std::toupper(static_cast<unsigned char>(*text)) !=
            std::toupper(static_cast<unsigned char>(*prefix))) {
            return false;
        }
    }
    return true;
}

// The longest table name that the text begins with, without regard to case;
// the first of equal length in table order.
const FORMAT_NAME_ENTRY* longest_format_prefix(const char* text) {
    const FORMAT_NAME_ENTRY* best = nullptr;
    std::size_t best_length = 0;
    // The table ends at an entry with an empty name. The strict '>' keeps the earlier of two names
    // of equal length.
    for (const FORMAT_NAME_ENTRY* entry = format_name_table; entry->name[0] != '\0'; ++entry) {
        const std::size_t length = std::strlen(entry->name);
        if (length > best_length && starts_with_no_case(text, entry->name)) {
            best = entry;
            best_length = length;
        }
    }
    return best;
}

// Parentheses must pair up: a ')' with no '(' open, or the end with one
// still open, is an error token.
TOKEN read_token() {
    const char c = *cursor;
    token_column = column_of(cursor);
    switch (c) {
        case '\0':
            if (open_count > 0) {
                // Opens beyond the array were counted but not stored, so the last stored slot is
                // reported instead.
                const int innermost = open_count < max_depth + 2 ? open_count - 1 : max_depth + 1;
                fail("unclosed '('", open_columns[innermost]);
                return TOKEN::BAD;
            }
            return TOKEN::END;
        case '(':
            if (open_count < max_depth + 2) open_columns[open_count] = token_column;
            ++open_count;
            ++cursor;
            return TOKEN::OPEN;
        case ')':
            if (open_count == 0) {
                fail("unexpected ')'", token_column);
                return TOKEN::BAD;
            }
            --open_count;
            ++cursor;
            return TOKEN::CLOSE;
        case '+':
            ++cursor;
            return TOKEN::AND;
        case ',':
            ++cursor;
            return TOKEN::OR;
        case '=':
            ++cursor;
            return TOKEN::EQ;
        case '{':
        case '}': {
            ++cursor;
            const bool or_equal = *cursor == '=';
            if (or_equal) ++cursor;
            if (c == '{') return or_equal ? TOKEN::LE : TOKEN::LT;
            return or_equal ? TOKEN::GE : TOKEN::GT;
        }
        default:
            break;
    }
    // Only the uppercase letters name values, and only when no letter or digit follows; otherwise
    // the word goes to the format-name lookup.
    if ((c == 'H' || c == 'W' || c == 'C' || c == 'F') && !is_alnum(cursor[1])) {
        ++cursor;
        token_number = c == 'H' ? value_h : c == 'W' ? value_w : c == 'C' ? value_c : value_f;
        return TOKEN::NUMBER;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
        // Numbers beyond 15 digits or 32 bits are refused rather than wrapped.
        // See decisions: search nesting and numbers.
        std::uint64_t value = 0;
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(*cursor))) {
            // The loop stops at the 16th digit without consuming it, since the number is refused
            // anyway.
            if (++digits > max_digits) break;
            value = value * 10 + static_cast<std::uint64_t>(*cursor - '0');
            ++cursor;
        }
        if (digits > max_digits || value > UINT32_MAX) {
            fail("number too large", token_column);
            return TOKEN::BAD;
        }
        token_number = static_cast<std::uint32_t>(value);
        return TOKEN::NUMBER;
    }
    if (const FORMAT_NAME_ENTRY* entry = longest_format_prefix(cursor)) {
        cursor += std::strlen(entry->name);
        token_format = entry;
        return TOKEN::FORMAT;
    }
    fail("unknown word or character", token_column);
    return TOKEN::BAD;
}

// column: where the term began.
bool push(bool value, int column) {
    // The column is the start of the refused term, which is the start of the text when its left
    // side is a format name.
    if (stack_size == max_stack) return fail("too many terms waiting for '+' or ','", column);
    term_columns[stack_size] = column;
    stack[stack_size++] = value ? 1 : 0;
    return true;
}

bool pop(std::uint16_t* value) {
    if (stack_size == 0) return false;
    *value = stack[--stack_size];
    return true;
}

// parse accepts only the five comparison tokens, so the default case is LE.
bool compare(std::uint32_t x, TOKEN op, std::uint32_t y) {
    switch (op) {
        case TOKEN::GT:
            return x > y;
        case TOKEN::LT:
            return x < y;
        case TOKEN::EQ:
            return x == y;
        case TOKEN::GE:
            return x >= y;
        default:
            return x <= y;
    }
}

// One level of the parse; false on a syntax error, which ends the whole parse.
bool parse(int depth) {
    // Both '(' and each operator recurse one level, so long chains of either reach this limit.
    if (depth > max_depth) return fail("expression nested too deeply", token_column);
    for (;;) {
        const TOKEN token = read_token();
        const int column = token_column;
        switch (token) {
            case TOKEN::END:
                return true;
            case TOKEN::CLOSE:
                // The ')' of a group that an operator's term already ended: the
                // text goes on after it (see decisions: search expression errors).
                if (depth == 0) break;
                return true;
            case TOKEN::OPEN:
                // At depth 0 the loop goes on after the group, so (A+B),C reads the ',' next;
                // deeper, the group ends this level's term.
                if (!parse(depth + 1)) return false;
                if (depth > 0) return true;
                break;
            case TOKEN::AND:
            case TOKEN::OR: {
                const bool is_and = token == TOKEN::AND;
                if (!parse(depth + 1)) return false;
                std::uint16_t b, a;
                // A leading operator fails here. In +A, the inner parse pushes A, but no left term
                // is left to pop.
                if (!pop(&b) || !pop(&a)) {
                    return fail(
                        is_and ? "'+' needs a term on each side" : "',' needs a term on each side",
                        column);
                }
                // After two pops, stack_size indexes the left term's slot, so the combined term
                // reports where its left side began.
                const int term_column = term_columns[stack_size];
                if (!push(is_and ? (a != 0 && b != 0) : (a != 0 || b != 0), term_column))
                    return false;
                if (depth > 0) return true;
                break;
            }
            case TOKEN::FORMAT:
                if (!push((value_id & token_format->mask) == token_format->value, column))
                    return false;
                break;
            case TOKEN::NUMBER: {
                const std::uint32_t x = token_number;
                // Both operands are read straight through, so H=W and 5}C compare two values with
                // no term between them.
                const TOKEN op = read_token();
                if (op != TOKEN::GT && op != TOKEN::LT && op != TOKEN::EQ && op != TOKEN::GE &&
                    op != TOKEN::LE) {
                    return fail("expected =, {, }, {= or }=", token_column);
                }
                if (read_token() != TOKEN::NUMBER) {
                    return fail("expected a number or H, W, C, F", token_column);
                }
                if (!push(compare(x, op, token_number), column)) return false;
                break;
            }
            default:
                return fail("unexpected operator", column);
        }
    }
}

}  // namespace

// Returns 1 when the expression holds and 0 when it does not. On an error it sets comsrch_error
// and returns 1.
int comsrch_evaluate(std::uint32_t height, std::uint32_t width, std::uint32_t colors, FORMAT_ID id,
                     std::uint32_t length, const char* text) {
    comsrch_error = false;
    value_h = height;
    value_w = width;
    value_c = colors;
    value_id = id;
    value_f = length;
    cursor = text;
    text_start = text;
    problem = nullptr;
    problem_column = 0;
    open_count = 0;
    stack_size = 0;
    bool valid = parse(0);
    // For example, "()" parses with no term pushed and is refused here at column 1.
    if (valid && stack_size == 0) valid = fail("empty expression", 1);
    // Two terms with no operator stay side by side. In H=1W=2 the second term begins at W, so
    // column 4 is reported.
    if (valid && stack_size > 1) valid = fail("missing '+' or ',' before a term", term_columns[1]);
    if (!valid) {
        comsrch_error = true;
        return 1;
    }
    return stack[0] != 0 ? 1 : 0;
}

bool comsrch_check(const char* text) {
    // The values are placeholders, because only the syntax is wanted and the result is discarded.
    comsrch_evaluate(1, 1, 1, 0, 0, text);
    return !comsrch_error;
}

COMSRCH_SYNTAX comsrch_diagnose(const char* text) {
    if (comsrch_check(text)) return COMSRCH_SYNTAX{nullptr, 0};
    // The fallback text is used when the failed parse left no recorded problem.
    return COMSRCH_SYNTAX{problem != nullptr ? problem : "syntax error", problem_column};
}
