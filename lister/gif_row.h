// GIF's row of the dispatch table: identification and the screen descriptor
// come from the common GIF module, the line from ZARDISP.
#pragma once

#include "lister/format_row.h"

extern const FORMAT_ROW gif_row;
