// The body shared by the fuzz targets of single header readers (PNG, TIFF,
// WebP): the input is written as a file, identified by its row, read by the
// module's reader straight from a stream, checked against the record's
// invariants and listed to the null device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/fb.h"
#include "fuzz_support.h"
#include "lister/format_row.h"
#include "lister/options.h"

template <typename RECORD>
void fuzz_one_header(const std::uint8_t* data, std::size_t size, const char* leaf,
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
    const std::string name = fuzz_write_file(leaf, data, size);

    FORMAT_ID id = 0;
    if (row.identify(name.c_str(), &id, extensions) != 0 || id == 0) return;
    std::FILE* stream = std::fopen(name.c_str(), "rb");
    if (stream == nullptr) return;
    RECORD record{};
    const STATUS status = read(stream, &record);
    std::fclose(stream);
    if (!sound(record, status)) fuzz_fail("the reader broke an invariant of its record");
    if (status == 0) line(&record, name.c_str(), static_cast<std::int32_t>(size));
    std::fflush(stdout);
}
