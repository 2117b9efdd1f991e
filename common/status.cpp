/*
 * Turns status codes into printable lines. A program registers its linked modules once, and
 * status_text then finds the module of a code, asks that module's message function for its text
 * and adds the severity word. Every call writes into the one static buffer.
 */
#include "common/status.h"

#include <cstdio>

namespace {
constexpr const char* severity_words[] = {"SUCCESS", "WARNING", "ERROR", "FATAL ERROR"};
char status_line[96];
std::span<const LINKED_MODULE> linked_modules;
}  // namespace

// The table is scanned from start to end, so its ascending order does not matter here.
const char* status_lookup(std::uint32_t module, std::span<const MESSAGE_ENTRY> table, STATUS code) {
    if (status_module(code) != module) return nullptr;
    // The whole code takes part, so bits 26-31 make any code unknown.
    for (const MESSAGE_ENTRY& entry : table) {
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

const char* status_severity_word(STATUS code) {
    // The low two bits always give 0 to 3, which stays inside the four words.
    return severity_words[status_severity(code)];
}

const char* status_format(STATUS code, std::span<const LINKED_MODULE> linked) {
    const char* text = nullptr;
    // The first entry for the code's module wins; later entries for the same module are never
    // asked.
    for (const LINKED_MODULE& entry : linked) {
        if (entry.module == status_module(code)) {
            text = entry.message(code);
            break;
        }
    }
    if (text != nullptr) {
        std::snprintf(status_line, sizeof status_line, "%s: %s", status_severity_word(code), text);
    } else {
        // Unknown codes show as eight hex digits: module 2, number 1 and severity 2 make 131078,
        // shown as "ERROR: 00020006".
        std::snprintf(status_line, sizeof status_line, "%s: %08lX", status_severity_word(code),
                      static_cast<unsigned long>(code));
    }
    return status_line;
}

// Only the span is stored, not a copy of the modules it views.
void status_link(std::span<const LINKED_MODULE> linked) {
    linked_modules = linked;
}

const char* status_text(STATUS code) {
    return status_format(code, linked_modules);
}
