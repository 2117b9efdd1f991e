#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "lister/disp.h"
#include "lister/xbm.h"

void disp_xbm_line(const XBM_INFO* info, const char* name, std::int32_t length) {
    disp_print_type(XBM, "XBM");
    std::printf("     %6" PRId32 " %4" PRId32 " x %4" PRId32 " @ 2     ", length, info->width,
                info->height);
    // A NUL byte inside the name ends it, as for every other text of the line.
    const char* image_name = info->name.c_str();
    std::printf("'%s' ", image_name);
    disp_print_name(name, static_cast<int>(std::strlen(image_name)) + 4);
}
