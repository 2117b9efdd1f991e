// What the listing engine knows of one format family: its row of the dispatch
// table. The engine dispatches through rows and knows nothing else of a format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/fb.h"
#include "common/status.h"
#include "lister/format_id.h"
#include "lister/listing_figures.h"

// The header record of one file of a family, with its reader, search values and
// listing line. Whatever the record owns is released with it.
class FORMAT_RECORD {
  public:
    virtual ~FORMAT_RECORD() = default;

    // True for formats whose reader works on an FB handle (JFIF); the engine then
    // calls read_fb instead of read.
    virtual bool reads_through_fb() const { return false; }
    virtual STATUS read(std::FILE* stream) = 0;
    virtual STATUS read_fb(FB_HANDLE*) { return 0; }

    // The identifier the reader filled in (or the family's single identifier).
    virtual FORMAT_ID id() const = 0;

    // Height, width and colours for the search; false when the identifier has no
    // formulas (the engine then reports an internal error).
    virtual bool search_values(std::uint32_t* height, std::uint32_t* width,
                               std::uint32_t* colors) const = 0;

    // Prints the listing line on standard output. stream is the open file (the
    // GIF line reads the file's last byte from it).
    virtual void print_line(std::FILE* stream, const char* name, std::int32_t length) const = 0;

    // The same line's figures as plain values, for --json; stream as above.
    // A new format writes a figures_<format> function (lister/listing_figures.h).
    virtual void figures(std::FILE* stream, std::int32_t length, LISTING_FIGURES* out) const = 0;
};

struct FORMAT_ROW {
    const char* type_name;    // the registry's type name for the extension list
    bool tried_without_list;  // GIF and SUNRAS are tried on every file without a list
    STATUS (*identify)(const char* name, FORMAT_ID* id, const char* const* extensions);
    std::unique_ptr<FORMAT_RECORD> (*make_record)(FORMAT_ID id);
};

// The identification steps in order (lister/format_steps.cpp, built into the
// engine's library with the identification that walks them).
inline constexpr int FORMAT_STEPS = 14;
extern const FORMAT_ROW* const format_steps[FORMAT_STEPS];
