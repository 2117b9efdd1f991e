// The GIF block reader on its own, over the input in memory: no file is
// written. The walk reads every block with the reader call that belongs to it,
// as picprobe does, and must end: every call that succeeds moves the handle on.
// Input: the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/fb.h"
#include "common/fb_owner.h"
#include "common/gif.h"
#include "fuzz_support.h"

namespace {

STATUS read_extension(FB_HANDLE* handle, int label) {
    switch (label) {
        case 0x01: {
            GIF_PLAINTEXT plaintext{};
            return gif_read_plaintext(handle, &plaintext);
        }
        case 0xF9: {
            GIF_GCE gce{};
            return gif_read_gce(handle, &gce);
        }
        case 0xFE: {
            std::vector<std::uint8_t> text;
            return gif_read_comment(handle, &text);
        }
        case 0xFF: {
            GIF_APPEXT appext{};
            return gif_read_appext(handle, &appext);
        }
        default:
            return gif_skip_data(handle);
    }
}

STATUS read_image(FB_HANDLE* handle) {
    GIF_IMAGE image{};
    if (const STATUS status = gif_read_image(handle, &image); status != 0) return status;
    if (image.has_local_table) {
        std::vector<std::uint8_t> table;
        const int entries = 1 << image.local_bits;
        if (const STATUS status = gif_read_local_table(handle, &table, entries); status != 0)
            return status;
    }
    if (fb_getc(handle) < 0) return fb_last_status;  // the LZW code size
    return gif_skip_data(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = fb_init(2, 4096) == 0;
    if (!started) fuzz_fail("cannot set up the file buffers");
    FB_OWNER handle(fb_attach_memory(data, static_cast<std::int32_t>(size)));
    if (!handle) fuzz_fail("cannot attach the input");

    GIF_SCREEN screen{};
    std::int32_t skipped = 0;
    if (gif_find_header(handle.get(), &screen, &skipped) != 0) return 0;
    if (screen.has_global_table) {
        std::vector<std::uint8_t> table;
        if (gif_read_global_table(handle.get(), &table, 1 << screen.global_bits) != 0) return 0;
    }
    int introducer = 0;
    while (introducer != GIF_TRAILER) {
        const std::int32_t before = fb_tell(handle.get());
        int label = 0;
        if (gif_next_block(handle.get(), &introducer, &skipped, &label) != 0) return 0;
        STATUS status = 0;
        if (introducer == GIF_IMAGE_SEP) {
            status = read_image(handle.get());
        } else if (introducer == GIF_EXTENSION) {
            status = read_extension(handle.get(), label);
        }
        if (status != 0) return 0;
        if (introducer != GIF_TRAILER && fb_tell(handle.get()) <= before)
            fuzz_fail("a block was read without moving on");
    }
    return 0;
}
