#include "lister/listing_figures.h"

#include <bit>

void LISTING_FIGURES::number(std::string_view name, std::int64_t value) {
    fields.push_back({name, LISTING_FIELD::KIND::NUMBER, value, {}});
}

void LISTING_FIGURES::text(std::string_view name, std::string value) {
    fields.push_back({name, LISTING_FIELD::KIND::TEXT, 0, std::move(value)});
}

void LISTING_FIGURES::boolean(std::string_view name, bool value) {
    fields.push_back({name, LISTING_FIELD::KIND::BOOLEAN, value ? 1 : 0, {}});
}

void LISTING_FIGURES::none(std::string_view name) {
    fields.push_back({name, LISTING_FIELD::KIND::NONE, 0, {}});
}

void LISTING_FIGURES::colors_from_count(std::uint64_t count) {
    if (count > 99999 && std::has_single_bit(count)) {
        bits_per_pixel = std::countr_zero(count);
    } else {
        colors = count;
    }
}

void LISTING_FIGURES::colors_from_depth(int depth) {
    if (depth < 20) {
        colors = depth < 0 ? 0 : std::uint64_t{1} << depth;
    } else {
        bits_per_pixel = depth;
    }
}

std::string listing_flags(std::string_view letters) {
    const std::size_t end = letters.find_last_not_of(' ');
    return std::string(letters.substr(0, end == std::string_view::npos ? 0 : end + 1));
}
