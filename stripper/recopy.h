// Copies the rebuilt stream from the memory file back over the old file, safely
// through a temporary file beside it, or by overwriting in place.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "stripper/strip.h"
#include "stripper/xattrs.h"

// What the new file takes over from the old one: permission bits, owner and
// group, the access and modification times at full precision, and (for a safe
// recopy) the extended attributes.
struct FILE_META {
    struct stat info;
    std::vector<XATTR> xattrs;
    bool through_link = false;  // the path named a symbolic link when it was opened
};

class REBUILT_RANGES;

// A rebuilt file kept as ranges of the unchanged input (safe recopy only): the
// input's descriptor, and the pieces. See decisions: picscrub-input-ranges.
struct RECOPY_SOURCE {
    int input_fd;
    const REBUILT_RANGES* ranges;
};

// Writes the new_size bytes of the rewound memory file, or of source when it
// is given, to path and closes the memory file; returns the file's exit
// status. Prints every message itself.
int recopy_output(const char* path, std::uint32_t new_size, const FILE_META& meta,
                  const STRIP_SETTINGS& settings, const RECOPY_SOURCE* source = nullptr);
