// Helpers shared by the file buffer tests.
#pragma once

#include <cstdint>
#include <string>

#include "common/fb.h"

// n bytes that differ from their neighbours and from another seed's bytes at
// the same offset, so a byte read from the wrong place or the wrong version of
// a file shows.
inline std::string fb_pattern(std::size_t n, unsigned seed = 0) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251 + seed * 101) & 0xFF);
    }
    return bytes;
}

inline int byte_at(const std::string& bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// Closes a handle at the end of a test scope unless the test closed it.
struct HANDLE_GUARD {
    FB_HANDLE* handle;
    ~HANDLE_GUARD() {
        if (handle != nullptr) fb_close(handle);
    }
    FB_HANDLE* release() {
        FB_HANDLE* h = handle;
        handle = nullptr;
        return h;
    }
};
