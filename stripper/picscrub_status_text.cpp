#include "common/fb.h"
#include "common/gif.h"
#include "common/status.h"
#include "stripper/mf.h"

namespace {
constexpr LINKED_MODULE picscrub_modules[] = {
    {MODULE_FB, fb_message},
    {MODULE_GIF, gif_message},
    {MODULE_MF, mf_message},
};
}  // namespace

const char* status_text(STATUS code) {
    return status_format(code, picscrub_modules);
}
