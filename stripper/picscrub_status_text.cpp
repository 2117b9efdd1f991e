#include "stripper/picscrub_status_text.h"

#include "common/fb.h"
#include "common/gif.h"
#include "stripper/mf.h"

namespace {
// picscrub links FB, GIF and MF: only their codes have texts.
constexpr LINKED_MODULE linked[] = {
    {MODULE_FB, fb_message}, {MODULE_GIF, gif_message}, {MODULE_MF, mf_message}};
}  // namespace

constinit const std::span<const LINKED_MODULE> picscrub_status_modules = linked;
