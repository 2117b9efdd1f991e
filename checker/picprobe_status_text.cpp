#include "checker/gld.h"
#include "common/fb.h"
#include "common/gif.h"
#include "common/status.h"

// picprobe links FB, GIF and GLD: only their codes have texts here.
const char* status_text(STATUS code) {
    static constexpr LINKED_MODULE linked[] = {
        {MODULE_FB, fb_message},
        {MODULE_GIF, gif_message},
        {MODULE_GLD, gld_message},
    };
    return status_format(code, linked);
}
