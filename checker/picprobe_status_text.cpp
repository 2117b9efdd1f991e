#include "checker/picprobe_status_text.h"

#include "checker/gld.h"
#include "common/fb.h"
#include "common/gif.h"

namespace {
// picprobe links FB, GIF and GLD: only their codes have texts.
constexpr LINKED_MODULE linked[] = {
    {MODULE_FB, fb_message}, {MODULE_GIF, gif_message}, {MODULE_GLD, gld_message}};
}  // namespace

constinit const std::span<const LINKED_MODULE> picprobe_status_modules = linked;
