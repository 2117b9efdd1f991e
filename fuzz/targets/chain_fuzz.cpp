// picscrub's walk of a sub-block chain in a map of a large input: over any
// bytes it must end where, and count what, a walk one length byte at a time
// ends and counts; with the file cut under the map it must neither crash (the
// pages past the cut raise SIGBUS) nor yield a chain.
// Input: the chain's offset (two bytes, little-endian, taken modulo the file's
// size plus one), the cut (one byte: 0 for none, else that many 256ths of the
// file are kept), then the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "stripper/input_map.h"
#include "sub_block_walk.h"

namespace {

// One memory file for every input, rewritten each time.
int memory_file() {
    static const int fd = memfd_create("chain", MFD_CLOEXEC);
    if (fd < 0) fuzz_fail("memfd_create failed");
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t* file = data + 3;
    const std::size_t file_size = size - 3;
    const auto offset = static_cast<std::uint32_t>((data[0] | data[1] << 8) % (file_size + 1));
    const std::size_t kept = data[2] == 0 ? file_size : data[2] * file_size / 256;

    const int fd = memory_file();
    if (ftruncate(fd, 0) != 0 ||
        pwrite(fd, file, file_size, 0) != static_cast<ssize_t>(file_size)) {
        fuzz_fail("cannot write the memory file");
    }
    INPUT_MAP map;
    map.open(fd, static_cast<std::uint32_t>(file_size));
    if (kept < file_size && ftruncate(fd, static_cast<off_t>(kept)) != 0) {
        fuzz_fail("cannot cut the memory file");
    }
    SUB_BLOCK_CHAIN got;
    const bool whole = map.walk_chain(offset, &got);
    map.close();

    if (kept < file_size) {
        if (whole) fuzz_fail("a chain from a file cut under the map");
        return 0;
    }
    SUB_BLOCK_CHAIN expected;
    const bool expected_whole = walk_sub_blocks_one_by_one(file, file_size, offset, &expected);
    if (whole != expected_whole) fuzz_fail("the map and the bytes disagree on a whole chain");
    if (whole &&
        (got.end != expected.end || got.bytes != expected.bytes || got.blocks != expected.blocks)) {
        fuzz_fail("the map and the bytes disagree on a chain's end or counts");
    }
    return 0;
}
