#include "stripper/picscrub_status_text.h"

#include "common/fb.h"
#include "common/gif.h"
#include "stripper/mf.h"

namespace {
constexpr LINKED_MODULE picscrub_modules[] = {
    {MODULE_FB, fb_message},
    {MODULE_GIF, gif_message},
    {MODULE_MF, mf_message},
};
}  // namespace

std::span<const LINKED_MODULE> picscrub_status_modules() {
    return picscrub_modules;
}
