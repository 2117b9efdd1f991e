// The input as the lister's file in hand, wholly in memory: every open of its
// name by identification and the readers (platform_open_read, probe_file_start,
// fb_open, the shared view) reads the bytes where they lie, so no file is
// written. The name need not exist; it gives the extension the rows look at,
// and a directory part, so that the listing strips it as it strips a path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/posix/held_file.h"

class FUZZ_HELD_INPUT {
  public:
    FUZZ_HELD_INPUT(const char* name, const std::uint8_t* data, std::size_t size)
        : held_{name, -1, static_cast<std::int64_t>(size), data, size} {
        platform_hold_file(&held_);
    }
    ~FUZZ_HELD_INPUT() { platform_hold_file(nullptr); }
    FUZZ_HELD_INPUT(const FUZZ_HELD_INPUT&) = delete;
    FUZZ_HELD_INPUT& operator=(const FUZZ_HELD_INPUT&) = delete;

  private:
    HELD_FILE held_;
};
