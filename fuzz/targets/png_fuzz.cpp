// The PNG module: identification, the header and chunk walk, and the line.
// Input: the file.
#include "header_fuzz.h"
#include "lister/png.h"

namespace {

bool sound(const PNG_HEADER& header, STATUS status) {
    if (status != 0) return true;
    return header.width != 0 && header.height != 0 && header.width <= 0x7FFFFFFFu &&
           header.height <= 0x7FFFFFFFu && (header.id == PNG_STD || header.id == APNG) &&
           (header.id == APNG || header.frames == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_one_header<PNG_HEADER>(data, size, "dir/fuzz.png", png_row, png_read_header, sound,
                                disp_png_line);
    return 0;
}
