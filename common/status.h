// Status codes shared by every module: module x 65536 + message number x 4 + severity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

using STATUS = std::uint32_t;

enum : std::uint32_t { SEV_SUCCESS = 0, SEV_WARNING = 1, SEV_ERROR = 2, SEV_FATAL = 3 };

enum : std::uint32_t {
    MODULE_FB = 1,
    MODULE_GIF = 2,
    MODULE_MF = 3,
    MODULE_GLD = 4,
    MODULE_IMG = 5,
    MODULE_JFIF = 6,
    MODULE_FM = 7,
    MODULE_SR = 8,
    MODULE_TGA = 9,
    MODULE_PBM = 10,
    MODULE_PGM = 11,
    MODULE_PPM = 12,
    MODULE_XBM = 13,
    MODULE_BMP = 14,
    MODULE_PCX = 15,
    MODULE_PNG = 16,
    MODULE_TIFF = 17,
    MODULE_WEBP = 18,
};

constexpr STATUS status_make(std::uint32_t module, std::uint32_t number, std::uint32_t severity) {
    return module * 65536u + number * 4u + severity;
}
constexpr std::uint32_t status_severity(STATUS code) {
    return code & 3u;
}
constexpr std::uint32_t status_module(STATUS code) {
    return (code >> 16) & 0x3FFu;
}

// One row of a module's message table; tables are ordered by ascending code.
struct MESSAGE_ENTRY {
    STATUS code;
    const char* text;
};

// Whether a module's table is fit for status_lookup: every code is the module's,
// the codes ascend (so none is listed twice) and every row has a text. Each
// module checks its table with a static_assert.
constexpr bool status_table_valid(std::uint32_t module, std::span<const MESSAGE_ENTRY> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (status_module(table[i].code) != module || table[i].text == nullptr) return false;
        if (i > 0 && table[i - 1].code >= table[i].code) return false;
    }
    return true;
}

// The body of every module's message function: the text of code in table, or
// nullptr when code belongs to another module or is not in the table.
const char* status_lookup(std::uint32_t module, std::span<const MESSAGE_ENTRY> table, STATUS code);

using MESSAGE_FUNCTION = const char* (*)(STATUS);

// A module linked into a program, with its message function.
struct LINKED_MODULE {
    std::uint32_t module;
    MESSAGE_FUNCTION message;
};

// "SUCCESS", "WARNING", "ERROR" or "FATAL ERROR".
const char* status_severity_word(STATUS code);

// Formats "%s: %s" (severity word, text) or "%s: %08lX" when none of the linked
// modules knows the code. The result lives in a static buffer that the next call
// overwrites.
const char* status_format(STATUS code, std::span<const LINKED_MODULE> linked);

// The modules whose texts status_text knows: each program passes its own table
// once at start, before the first status is printed. The table must live as
// long as the program. See decisions: status texts of the linked modules.
void status_link(std::span<const LINKED_MODULE> linked);

// status_format over the modules given to status_link; with none given, every
// code shows in hex.
const char* status_text(STATUS code);
