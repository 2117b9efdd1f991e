/*
 * Turns colour figures and flag columns into the values the JSON listing shows.
 */
#include "lister/listing_figures.h"

#include <bit>

void LISTING_FIGURES::colors_from_count(std::uint64_t count) {
    // For example, 131072 (2 to the 17th) gives 17 bits, while 65536 stays as colours.
    if (count > 99999 && std::has_single_bit(count)) {
        bits_per_pixel = std::countr_zero(count);
    } else {
        colors = count;
    }
}

void LISTING_FIGURES::colors_from_depth(std::int64_t depth) {
    if (depth < 20) {
        // For example, depth 8 gives 256 colours and a negative depth gives 0.
        colors = depth < 0 ? 0 : std::uint64_t{1} << depth;
    } else {
        bits_per_pixel = depth;
    }
}

std::string listing_flags(std::string_view letters) {
    // "AB  " becomes "AB"; all blanks become "".
    const std::size_t end = letters.find_last_not_of(' ');
    return std::string(letters.substr(0, end == std::string_view::npos ? 0 : end + 1));
}
