/*
 * Splits GIF bytes at their block boundaries by following the format's layout. It checks the
 * signature, then skips the 13-byte header and screen descriptor and any global colour table. It
 * then steps through extensions ('!'), images (',') and the trailer (';'), reading each data run
 * as length-prefixed sub-blocks. It stops at the first unknown byte or truncation.
 */
#include "gif_walk.h"

#include <algorithm>

namespace {

std::size_t table_bytes(unsigned char packed) {
    // Bit 7 flags a colour table of 3·2^(n+1) bytes, where n is the low three bits; n=7 gives 3<<8
    // = 768.
    return (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0;
}

}  // namespace

GIF_WALK walk_gif(const std::string& bytes) {
    GIF_WALK walk;
    const std::size_t size = bytes.size();
    auto at = [&](std::size_t pos) { return static_cast<unsigned char>(bytes[pos]); };
    auto mark = [&](std::size_t pos) {
        // Offsets 0 and at or past the end are never boundaries.
        if (pos > 0 && pos < size) walk.boundaries.push_back(pos);
    };
    if (size < 13 || bytes.compare(0, 3, "GIF") != 0) return walk;
    mark(6);
    mark(13);
    // Offset 10 is the screen descriptor's packed byte.
    std::size_t pos = 13 + table_bytes(at(10));
    mark(pos);

    auto sub_blocks = [&]() {
        while (pos < size) {
            std::size_t length = at(pos);
            pos += 1 + length;
            mark(pos);
            if (length == 0) return true;
        }
        // The bytes ran out before a zero-length terminator.
        return false;
    };

    while (pos < size) {
        const unsigned char introducer = at(pos);
        walk.block_starts.push_back(pos);
        mark(pos);
        if (introducer == ';') {
            walk.complete = pos + 1 == size;
            mark(pos + 1);
            break;
        }
        if (introducer == '!') {
            pos += 2;
            mark(pos);
        } else if (introducer == ',') {
            if (pos + 10 > size) break;
            pos += 10;
            mark(pos);
            // The descriptor's last byte holds its local table flag.
            pos += table_bytes(at(pos - 1));
            mark(pos);
            pos += 1;  // LZW minimum code size
            mark(pos);
        } else {
            break;
        }
        if (!sub_blocks()) break;
    }
    // The same offset is often marked twice, such as a terminator's end and the next block's
    // start.
    std::sort(walk.boundaries.begin(), walk.boundaries.end());
    walk.boundaries.erase(std::unique(walk.boundaries.begin(), walk.boundaries.end()),
                          walk.boundaries.end());
    return walk;
}
