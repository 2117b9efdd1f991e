#include "lister/bmp.h"
#include "lister/format_row.h"
#include "lister/gif_row.h"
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

// The identification order: a row comes where its signature cannot be mistaken
// for that of a row after it.
const FORMAT_ROW* const format_steps[FORMAT_STEPS] = {
    &gif_row,   // 1, tried on every file without an extension list
    &img_row,   // 2
    &jfif_row,  // 3
    &sr_row,    // 4, tried on every file without an extension list
    &tga_row,   // 5
    &pbm_row,   // 6
    &pgm_row,   // 7
    &ppm_row,   // 8
    &xbm_row,   // 9
    &bmp_row,   // 10
    &pcx_row,   // 11
    &png_row,   // 12
    &tiff_row,  // 13
    &webp_row,  // 14
};
