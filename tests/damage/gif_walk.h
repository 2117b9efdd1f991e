// A small, independent walk over the block structure of a GIF file: where its
// blocks and sub-blocks begin, and whether it is one complete stream that ends
// with the trailer and nothing after it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct GIF_WALK {
    std::vector<std::size_t> boundaries;    // offsets where a block or sub-block begins or ends
    std::vector<std::size_t> block_starts;  // offsets of '!', ',' and ';'
    bool complete = false;                  // ended at the trailer, which is the last byte
};

GIF_WALK walk_gif(const std::string& bytes);
