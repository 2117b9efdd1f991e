/*
 * Formats version-listing lines: a module's banner text, then its compile date and time. The date
 * can be shown with a zero-padded day or as numeric month/day/two-digit year. The date helpers
 * fill buffers that the print functions keep on their own stack.
 */
#include "common/banner.h"

#include <cstring>

// The build gives the project's version; a build of the folders on their own
// (the fuzz targets) has none.
#ifndef ZARVEL_VERSION
#define ZARVEL_VERSION "(unversioned build)"
#endif

namespace {
constexpr const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Compares the first three characters of a compiler date with each month abbreviation and returns
// 1 to 12, or 0 when none match, which prints as month "00".
int month_number(const char* compiler_date) {
    for (int m = 0; m < 12; ++m) {
        if (std::strncmp(compiler_date, month_names[m], 3) == 0) return m + 1;
    }
    return 0;
}
}  // namespace

void banner_date(const char* compiler_date, char out[12]) {
    std::memcpy(out, compiler_date, 11);
    out[11] = '\0';
    // A one-digit day is padded with a space at index 4; writing '0' there keeps the field two
    // digits wide.
    if (out[4] == ' ') out[4] = '0';
}

void banner_date_numeric(const char* compiler_date, char out[9]) {
    // The month number is split into digits, tens first in the output: 12 gives '1' then '2', and
    // 3 gives '0' then '3'.
    const char month = static_cast<char>('0' + month_number(compiler_date) % 10);
    const char decade = static_cast<char>('0' + month_number(compiler_date) / 10);
    const char numeric[9] = {decade,
                             month,
                             '/',
                             compiler_date[4] == ' ' ? '0' : compiler_date[4],
                             compiler_date[5],
                             '/',
                             compiler_date[9],
                             compiler_date[10],
                             '\0'};
    std::memcpy(out, numeric, sizeof numeric);
}

void banner_print(std::FILE* out, const MODULE_BANNER& banner) {
    char date[12];
    banner_date(banner.date, date);
    std::fprintf(out, "%s, %s %s\n", banner.banner, date, banner.time);
}

void banner_print_package(std::FILE* out) {
    std::fprintf(out, "Zarvel image tools %s\n", ZARVEL_VERSION);
}

void banner_print_numeric(std::FILE* out, const MODULE_BANNER& banner) {
    char date[9];
    banner_date_numeric(banner.date, date);
    std::fprintf(out, "%s, %s %s\n", banner.banner, date, banner.time);
}
