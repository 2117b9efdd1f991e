// The body shared by the fuzz targets of single header readers (PNG, TIFF,
// WebP): the input is held in memory as the lister's file in hand, identified
// by its row, read by the module's reader from the stream the engine gives it
// (the shared view), checked against the record's invariants and listed to the
// null device. No file is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "held_input.h"
#include "lister/format_row.h"
#include "lister/options.h"

template <typename RECORD>
void fuzz_one_header(const std::uint8_t* data, std::size_t size, const char* name,
                     const FORMAT_ROW& row, STATUS (*read)(std::FILE*, RECORD*),
                     bool (*sound)(const RECORD&, STATUS),
                     void (*line)(const RECORD*, const char*, std::int32_t)) {
    static const bool started = [] {
        fuzz_silence_stdout();
        output_width = 80;
        list_flags = LIST_STRIP_DIRS;
        return true;
    }();
    (void)started;
    static const char* const extensions[] = {"png", "tif", "webp", nullptr};
    const FUZZ_HELD_INPUT input(name, data, size);

    FORMAT_ID id = 0;
    if (row.identify(name, &id, extensions) != 0 || id == 0) return;
    std::FILE* stream = platform_held_shared_view(name);
    if (stream == nullptr) fuzz_fail("no view of the input in hand");
    RECORD record{};
    const STATUS status = read(stream, &record);
    if (!sound(record, status)) fuzz_fail("the reader broke an invariant of its record");
    if (status == 0) line(&record, name, static_cast<std::int32_t>(size));
    std::fflush(stdout);
}
