// GIF files made by the builder that stand for the corpus: every block kind,
// junk in each place, local tables, interlacing, animation and odd LZW data.
#pragma once

#include <string>
#include <vector>

struct GIF_FIXTURE {
    std::string name;  // ends in .gif
    std::string bytes;
};

std::vector<GIF_FIXTURE> gif_builder_fixtures();
