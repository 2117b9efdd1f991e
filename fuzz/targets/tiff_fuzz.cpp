// The TIFF module: identification, the first directory, the count of the
// directory chain (loops, offsets outside the file), and the line.
// Input: the file.
#include "header_fuzz.h"
#include "lister/tiff.h"

namespace {

bool sound(const TIFF_INFO& info, STATUS status) {
    if (status != 0) return true;
    // A chain holds at most one directory per 6 bytes of file, and never
    // more than the walk's bound.
    return info.width != 0 && info.height != 0 && info.images >= 1 && info.images <= 65535 &&
           (info.id == TIFF_II || info.id == TIFF_MM || info.id == BTIFF_II || info.id == BTIFF_MM);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_one_header<TIFF_INFO>(data, size, "dir/fuzz.tif", tiff_row, tiff_read_header, sound,
                               disp_tiff_line);
    return 0;
}
