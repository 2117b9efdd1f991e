/*
 * Checks how status_text turns a status code into one report line. For modules that picprobe
 * links, the line is a severity word plus that module's message. For any other module, or when bit
 * 26 is set, the line is the severity word plus the code as eight hex digits.
 */
#include <gtest/gtest.h>

#include "checker/picprobe_status_text.h"
#include "common/status.h"

namespace {

struct TEXT_CASE {
    const char* what;
    STATUS code;
    const char* line;
};

// picprobe links FB, GIF and GLD: their codes read as text, every other module's as hex.
TEST(PicprobeStatusText, LinkedModulesOnly) {
    // Each case's module sits in the upper half of the code and its message number in the lower
    // half.
    const TEXT_CASE cases[] = {
        {"decoder bug", 0x0004000B, "FATAL ERROR: Internal error. Should never happen."},
        {"informational decoder code", 0x00040004, "SUCCESS: End of Information code found."},
        {"file buffer", 0x00010005, "WARNING: End of file."},
        {"reader", 0x0002000E, "ERROR: File is not a GIF format file."},
        {"memory file is not linked", 0x00030006, "ERROR: 00030006"},
        {"bit 26 hides the text", 0x0402000E, "ERROR: 0402000E"},
        {"plain success", 0, "SUCCESS: 00000000"},
    };
    // The linked module list must be registered before status_text is called, since it decides
    // which codes read as text.
    status_link(picprobe_status_modules);
    for (const auto& c : cases) EXPECT_STREQ(status_text(c.code), c.line) << c.what;
}

}  // namespace
