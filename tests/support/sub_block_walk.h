// The plain walk of a sub-block chain, one length byte at a time, that the
// map's walk in picscrub is held to by its unit test and its fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stripper/input_map.h"

// The chain whose first length byte is at offset in the first size bytes:
// false when it does not end among them.
inline bool walk_sub_blocks_one_by_one(const std::uint8_t* bytes, std::size_t size,
                                       std::uint32_t offset, SUB_BLOCK_CHAIN* chain) {
    std::size_t at = offset;
    SUB_BLOCK_CHAIN walked;
    for (;;) {
        if (at >= size) return false;
        const std::uint8_t length = bytes[at++];
        if (length == 0) break;
        at += length;
        walked.bytes += length;
        ++walked.blocks;
    }
    walked.end = static_cast<std::uint32_t>(at);
    *chain = walked;
    return true;
}
