#include <cinttypes>
#include <cstring>

#include "lister/disp.h"
#include "lister/line_out.h"
#include "lister/xbm.h"

void disp_xbm_line(const XBM_INFO* info, const char* name, std::int32_t length) {
    disp_print_type(XBM, "XBM");
    const LINE_OUT out;
    out.text("     ");  // "     %6" PRId32 " %4" PRId32 " x %4" PRId32 " @ 2     "
    out.number(length, 6);
    out.ch(' ');
    out.number(info->width, 4);
    out.text(" x ");
    out.number(info->height, 4);
    out.text(" @ 2     ");
    // A NUL byte inside the name ends it, as for every other text of the line.
    const char* image_name = info->name.c_str();
    out.ch('\'');  // "'%s' "
    out.text(image_name);
    out.text("' ");
    disp_print_name(name, static_cast<int>(std::strlen(image_name)) + 4);
}
