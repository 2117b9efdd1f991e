// Wildcard patterns against names: validation, the detailed match and the
// yes/no match, which must agree with each other and with plain comparison.
//
// Input: one byte n, then a pattern of n bytes (fewer when the input is
// shorter), then the name. Patterns stay below 256 bytes and names are cut at
// 256, about twice the longest DOS path, so that the match's backtracking is
// measured on sizes it can really meet.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/match.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t NAME_LIMIT = 256;

bool is_result(int code) {
    return code >= MATCH_SUCCESS && code <= MATCH_BAD_PATTERN;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t rest = size - 1;
    const std::size_t pattern_size = data[0] < rest ? data[0] : rest;
    const std::string_view pattern(text, pattern_size);
    std::string_view name(text + pattern_size, rest - pattern_size);
    if (name.size() > NAME_LIMIT) name = name.substr(0, NAME_LIMIT);

    int code = 1;
    const bool valid = match_validate(pattern, &code);
    if (valid != (code == MATCH_PAT_OK)) fuzz_fail("match_validate and its code disagree");
    if (!valid && (code < MATCH_PAT_EMPTY || code > MATCH_PAT_ESCAPE)) {
        fuzz_fail("match_validate gave an unknown code");
    }

    const int result = match_full(pattern, name);
    if (!is_result(result)) fuzz_fail("match_full gave an unknown result");
    if (match_name(pattern, name) != (result == MATCH_SUCCESS)) {
        fuzz_fail("match_name and match_full disagree");
    }
    if (!match_has_wildcards(pattern) && (result == MATCH_SUCCESS) != (pattern == name)) {
        fuzz_fail("a pattern without wildcards does not compare as plain text");
    }
    if (!pattern.empty() && pattern.front() == '*') {
        if (!is_result(match_star_tail(pattern, name)))
            fuzz_fail("match_star_tail gave an unknown result");
    }
    return 0;
}
