/*
 * Pairs each module code with the function that returns that module's message text. The three PNM
 * codes each get their own entry.
 */
#include "lister/zarls_status_text.h"

#include "common/fb.h"
#include "common/gif.h"
#include "lister/bmp.h"
#include "lister/fm.h"
#include "lister/img.h"
#include "lister/jfif.h"
#include "lister/pcx.h"
#include "lister/png.h"
#include "lister/pnm.h"
#include "lister/sr.h"
#include "lister/tga.h"
#include "lister/tiff.h"
#include "lister/webp.h"
#include "lister/xbm.h"

namespace {

// Exactly the modules linked into zarls, one line each.
constexpr LINKED_MODULE zarls_modules[] = {
    // clang-format off
    {MODULE_FB, fb_message},
    {MODULE_GIF, gif_message},
    {MODULE_IMG, img_message},
    {MODULE_JFIF, jfif_message},
    {MODULE_FM, fm_message},
    {MODULE_SR, sr_message},
    {MODULE_TGA, tga_message},
    {MODULE_PBM, pbm_message},
    {MODULE_PGM, pgm_message},
    {MODULE_PPM, ppm_message},
    {MODULE_XBM, xbm_message},
    {MODULE_BMP, bmp_message},
    {MODULE_PCX, pcx_message},
    {MODULE_PNG, png_message},
    {MODULE_TIFF, tiff_message},
    {MODULE_WEBP, webp_message},
    // clang-format on
};

}  // namespace

// The span takes its length from the array, so adding or removing a row needs no count kept in
// step. constinit makes the span ready before any dynamic initialisation runs.
constinit const std::span<const LINKED_MODULE> zarls_status_modules = zarls_modules;
