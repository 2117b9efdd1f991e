// Target lists read from redirected standard input: any bytes, any line ends,
// any line length. The list is read from a stream over the input in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/stdinarg.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> targets = stdinarg_load(fuzz_memory_stream(data, size).get());
    std::size_t total = 0;
    for (const std::string& target : targets) {
        if (target.empty()) fuzz_fail("an empty line became a target");
        total += target.size();
    }
    if (total > size) fuzz_fail("more target text than input");
    return 0;
}
