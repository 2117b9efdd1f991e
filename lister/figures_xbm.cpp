#include <cstring>

#include "lister/listing_figures.h"
#include "lister/xbm.h"

void figures_xbm(const XBM_INFO* info, std::int32_t length, LISTING_FIGURES* out) {
    out->format = "XBM";
    out->id = XBM;
    out->length = length;
    out->width = info->width;
    out->height = info->height;
    out->colors = 2;
    // A NUL byte inside the name ends it, as on the line.
    out->text("name", std::string(info->name.c_str(), std::strlen(info->name.c_str())));
}
