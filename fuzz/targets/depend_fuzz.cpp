// Target expansion: any text after the path of a small fixed directory, as a
// file name, a wildcard pattern or a directory. Texts that climb out of that
// directory ("..") are skipped, so that the expansion lists only what the
// target made.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/depend.h"
#include "fuzz_support.h"

namespace {

constexpr const char* FILES[] = {"A.GIF",   "b.gif",   "PIC01.GIF", "pic08.gif",
                                 ".hidden", "[x].gif", "x*y",       "SUB/inner.gif"};

const std::string& populated_dir() {
    static const std::string* const directory = [] {
        std::error_code error;
        std::filesystem::create_directory(fuzz_temp_dir() + "/SUB", error);
        if (error) fuzz_fail("cannot make the subdirectory");
        for (const char* leaf : FILES) fuzz_write_file(leaf, nullptr, 0);
        return new std::string(fuzz_temp_dir() + "/");
    }();
    return *directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A target is a C string: it ends at the first NUL byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string target = populated_dir() + text.c_str();
    if (target.find("..") != std::string::npos) return 0;
    const std::optional<TARGET_LIST> names = depend_expand_target(target);
    if (names) {
        for (const std::string& name : *names) {
            if (name.empty()) fuzz_fail("an empty name in a target list");
        }
    }
    return 0;
}
