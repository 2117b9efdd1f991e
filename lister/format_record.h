// The record of a format whose reader fills one plain header struct from the
// open stream: the format names its reader, its identifier, its search values,
// its listing line and its figures as functions of that struct, and
// HEADER_RECORD makes the FORMAT_RECORD the engine asks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <type_traits>

#include "common/status.h"
#include "lister/format_id.h"
#include "lister/format_row.h"
#include "lister/listing_figures.h"

// Height, width and colours for the search.
struct SEARCH_VALUES {
    std::uint32_t height;
    std::uint32_t width;
    std::uint32_t colors;
};

template <typename HEADER>
struct HEADER_FORMAT {
    using HEADER_TYPE = HEADER;
    STATUS (*read)(std::FILE* stream, HEADER* header);
    FORMAT_ID (*id)(const HEADER& header);
    // Empty when the header has no formulas (the engine then reports an
    // internal error).
    std::optional<SEARCH_VALUES> (*search_values)(const HEADER& header);
    void (*print_line)(const HEADER* header, const char* name, std::int32_t length);
    void (*figures)(const HEADER* header, std::int32_t length, LISTING_FIGURES* out);
};

// The identifier a reader wrote into the header.
template <typename HEADER>
FORMAT_ID id_from_header(const HEADER& header) {
    return header.id;
}

// The single identifier of a family whose header names none.
template <FORMAT_ID ID, typename HEADER>
FORMAT_ID fixed_id(const HEADER&) {
    return ID;
}

template <const auto& FORMAT>
class HEADER_RECORD final : public FORMAT_RECORD {
    using HEADER = typename std::remove_cvref_t<decltype(FORMAT)>::HEADER_TYPE;

  public:
    STATUS read(std::FILE* stream) override { return FORMAT.read(stream, &header_); }
    FORMAT_ID id() const override { return FORMAT.id(header_); }

    bool search_values(std::uint32_t* height, std::uint32_t* width,
                       std::uint32_t* colors) const override {
        const std::optional<SEARCH_VALUES> values = FORMAT.search_values(header_);
        if (!values) return false;
        *height = values->height;
        *width = values->width;
        *colors = values->colors;
        return true;
    }

    void print_line(std::FILE*, const char* name, std::int32_t length) const override {
        FORMAT.print_line(&header_, name, length);
    }
    void figures(std::FILE*, std::int32_t length, LISTING_FIGURES* out) const override {
        FORMAT.figures(&header_, length, out);
    }

  private:
    HEADER header_{};
};

// A FORMAT_ROW's make_record for such a format.
template <const auto& FORMAT>
std::unique_ptr<FORMAT_RECORD> make_header_record(FORMAT_ID) {
    return std::make_unique<HEADER_RECORD<FORMAT>>();
}
