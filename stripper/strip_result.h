// What picscrub did to one file, as plain values for the JSON report; the text
// report prints the same facts as it goes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A header field cleared because the file's version forbids it (strict mode).
struct STRIP_CORRECTION {
    const char* what;                    // "global_table_sorted_flag", "aspect_ratio", ...
    std::optional<std::uint32_t> image;  // the image's number (1 on) for image fields
};

struct STRIP_RESULT {
    std::optional<std::uint32_t> old_size;  // known once the file is open
    std::optional<std::uint32_t> new_size;  // known once the terminator is copied
    bool changed = false;                   // the file was rewritten
    std::uint32_t leading_junk = 0;
    std::uint32_t garbage_between_blocks = 0;
    std::optional<std::uint32_t> trailing_junk;  // known once the terminator is copied
    std::vector<STRIP_CORRECTION> corrections;
};
