// Version-listing lines: "%s, %s %s\n" with a module's banner and the compile
// date and time of that module's own source file.
#pragma once

#include <cstdio>

struct MODULE_BANNER {
    const char* banner;
    const char* date;  // __DATE__ of the module's source: "Mmm dd yyyy" or "Mmm  d yyyy"
    const char* time;  // __TIME__ of the module's source: "hh:mm:ss"
};

// Each module defines its banner in its own source file with this macro, so the
// date and time are that file's.
#define ZARVEL_BANNER(text)        \
    MODULE_BANNER {                \
        (text), __DATE__, __TIME__ \
    }

// "Dec  2 2026" becomes "Dec 02 2026".
void banner_date(const char* compiler_date, char out[12]);

// "Dec  2 2026" becomes "12/02/26", the form of the EMS and XMS libraries.
void banner_date_numeric(const char* compiler_date, char out[9]);

// Prints "%s, %s %s\n" with the banner, its date as "Mmm dd yyyy" and its time.
void banner_print(std::FILE* out, const MODULE_BANNER& banner);

// Prints "%s, %s %s\n" with the banner, its date as "mm/dd/yy" and its time.
void banner_print_numeric(std::FILE* out, const MODULE_BANNER& banner);

// Prints "Zarvel image tools %s\n" with the package version, the first line of
// every program's version listing. See decisions: project version.
void banner_print_package(std::FILE* out);
