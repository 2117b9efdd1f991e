#include "lister/format_row.h"
#include "lister/gif_row.h"
#include "lister/img.h"
#include "lister/jfif.h"
#include "lister/sr.h"
#include "lister/tga.h"
#include "lister/bmp.h"
#include "lister/pcx.h"
#include "lister/pnm.h"
#include "lister/xbm.h"

// The identification order; a format not built yet holds nullptr.
const FORMAT_ROW* const format_steps[FORMAT_STEPS] = {
    &gif_row,
    &img_row,
    &jfif_row,
    &sr_row,
    &tga_row,
    &pbm_row,
    &pgm_row,
    &ppm_row,
    &xbm_row,
    &bmp_row,
    &pcx_row,
};
