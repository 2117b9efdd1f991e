// Listing lines of IMG, JFIF, Sun raster and Targa files, checked column by
// column by running the built zarls on fixture files.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "run_program.h"
