// Target lists read from redirected standard input: any bytes, any line ends,
// any line length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/stdinarg.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = fuzz_write_file("targets.txt", data, size);
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (in == nullptr) fuzz_fail("cannot reopen the target list");
    const std::vector<std::string> targets = stdinarg_load(in);
    std::fclose(in);
    std::size_t total = 0;
    for (const std::string& target : targets) {
        if (target.empty()) fuzz_fail("an empty line became a target");
        total += target.size();
    }
    if (total > size) fuzz_fail("more target text than input");
    return 0;
}
