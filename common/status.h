// Status codes shared by every module: module x 65536 + message number x 4 + severity.
#pragma once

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

// Each program defines this once, over exactly the modules it links.
const char* status_text(STATUS code);
