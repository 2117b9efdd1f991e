// The search language over any text: the check and the evaluation, which must
// agree on validity whatever the file's values are.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lister/comsrch.h"
#include "lister/format_id.h"

namespace {

struct VALUES {
    std::uint32_t height, width, colors;
    FORMAT_ID id;
    std::uint32_t length;
};

constexpr VALUES VALUE_SETS[] = {
    {0, 0, 0, 0, 0},
    {480, 640, 256, GIF89A, 123456},
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, OS2BMP20, 0xFFFFFFFFu},
    {1, 1, 2, PBM_RAW, 7},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The text arrives as a C string: it ends at the first NUL byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* expression = text.c_str();

    const bool valid = comsrch_check(expression);
    if (comsrch_error == valid) fuzz_fail("comsrch_check and its error flag disagree");
    for (const VALUES& v : VALUE_SETS) {
        const int result =
            comsrch_evaluate(v.height, v.width, v.colors, v.id, v.length, expression);
        if (result != 0 && result != 1) fuzz_fail("comsrch_evaluate is neither 0 nor 1");
        if (comsrch_error == valid) fuzz_fail("validity depends on the file's values");
        if (!valid && result != 1) fuzz_fail("an invalid search did not select the file");
    }
    return 0;
}
