// GIF files made by the builder that stand for the corpus: every block kind,
// junk in each place, local tables, interlacing, animation and odd LZW data.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct GIF_FIXTURE {
    std::string name;  // ends in .gif
    std::string bytes;
};

std::vector<GIF_FIXTURE> gif_builder_fixtures();

// A side x side picture of 256 colours with a comment, junk bytes of 'J'
// between the comment and the image and junk of 'T' after the trailer, so that
// every run of picscrub rebuilds it.
std::string junk_laden_gif(int side, std::size_t junk);
