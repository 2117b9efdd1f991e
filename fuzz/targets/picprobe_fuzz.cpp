// The checker's whole walk over one file in memory: signature, blocks, LZW decoding and
// colour counting, with the report and the --json object thrown away.
//
// Input: one option byte, then the file.
//   bit 0 verbose, bit 1 hex dumps, bit 2 colour dumps, bit 3 no leading-junk
//   scan, bits 5-6 display level (3 counts as 2), bit 7 / bit 4 exit level
//   2 / 1 (0 when neither is set, so that the walk goes on past most findings).
#include <cstddef>
#include <cstdint>

#include "checker/check_file.h"
#include "checker/check_record.h"
#include "checker/json_report.h"
#include "checker/picprobe_status_text.h"
#include "checker/report.h"
#include "common/fb.h"
#include "fuzz_support.h"

namespace {

// The buffer size picprobe settles on for its five handles.
constexpr std::int16_t BUFFER_SIZE = 20208;

void start_once() {
    static const bool started = [] {
        status_link(picprobe_status_modules);
        if (fb_init(5, BUFFER_SIZE) != 0) fuzz_fail("fb_init failed");
        return true;
    }();
    (void)started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    start_once();
    const std::uint8_t options = data[0];

    CHECK_SETTINGS& s = check_settings;
    s = CHECK_SETTINGS{};
    s.out_stream = fuzz_null_stream();
    s.err_stream = fuzz_null_stream();
    s.paging = false;
    s.stdout_is_console = false;
    s.verbose = (options & 0x01) != 0;
    s.hex_dump = (options & 0x02) != 0;
    s.color_dump = (options & 0x04) != 0;
    s.check_leading_junk = (options & 0x08) == 0;
    const int display = (options >> 5) & 3;
    s.display_level = display > 2 ? 2 : display;
    s.exit_level = (options & 0x80) ? 2 : (options & 0x10) ? 1 : 0;

    // The input is read where it lies (fb_attach_memory): no file is written.
    const char* const name = "probe.gif";
    check_state_reset();
    // The record for --json is always kept: it never changes the walk.
    check_record.active = true;
    const int result = check_memory(name, data + 1, static_cast<std::int32_t>(size - 1));
    json_check_report(s.out_stream, name, result, "");
    check_state_reset();
    if (result < CHECK_OK || result > CHECK_LEADING_JUNK)
        fuzz_fail("check_file result out of range");
    return 0;
}
