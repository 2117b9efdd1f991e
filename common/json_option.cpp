/*
 * Strips the shared option from argv in place, keeping argv[0] and the order of every other
 * argument.
 */
#include "common/json_option.h"

#include <cstring>

bool json_option_take(int* argc, char** argv) {
    bool found = false;
    int kept = 1;
    bool options_over = false;
    for (int i = 1; i < *argc; ++i) {
        // The "--" itself is kept, and any "--json" after it passes through as an ordinary word.
        if (!options_over && std::strcmp(argv[i], "--") == 0) options_over = true;
        if (!options_over && std::strcmp(argv[i], "--json") == 0) {
            found = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    // Restores the null terminator at the new end; when nothing was removed, the original one
    // stays.
    if (kept < *argc) argv[kept] = nullptr;
    *argc = kept;
    return found;
}
