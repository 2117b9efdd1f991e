// The WebP module: identification, the three kinds of first chunk, the walk
// over an animation's chunks, and the line. Input: the file.
#include "header_fuzz.h"
#include "lister/webp.h"

namespace {

bool sound(const WEBP_INFO& info, STATUS status) {
    if (status != 0) return true;
    return info.width != 0 && info.height != 0 && info.width <= (1u << 24) &&
           info.height <= (1u << 24) && (info.animated || info.frames == 0) && info.frames <= 65536;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_one_header<WEBP_INFO>(data, size, "dir/fuzz.webp", webp_row, webp_read_header, sound,
                               disp_webp_line);
    return 0;
}
