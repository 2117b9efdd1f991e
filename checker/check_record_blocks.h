// The fields of each kind of block for picprobe --json, taken from what the
// block checks read; each call adds to the block opened last and does nothing
// unless the record is active.
#pragma once

#include <cstdint>
#include <vector>

#include "checker/gld.h"
#include "common/gif.h"

void record_image_descriptor(const GIF_IMAGE& image);
// The totals line: sub-block bytes and count, and the decoder's figures when
// decompression is on; the compression figure as the line computes it.
void record_image_totals(const GLD_STATS& stats, std::uint32_t bytes, std::uint32_t blocks,
                         unsigned width, unsigned height, int table_bits);
void record_gce(const GIF_GCE& gce);
void record_plaintext(const GIF_PLAINTEXT& text);
void record_comment(const std::vector<std::uint8_t>& text);
void record_application(const GIF_APPEXT& appext);
void record_generic_totals(std::uint32_t bytes, unsigned blocks);
