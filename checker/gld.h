// GLD: decodes the LZW code stream of a GIF image one data sub-block at a time
// without producing pixels, counting codes, pixels, clear codes and the colour
// indices that occur as single-pixel codes. One image at a time; module state.
// Library: zarvel_gld.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/banner.h"
#include "common/status.h"

inline constexpr STATUS GLD_END = status_make(MODULE_GLD, 1, SEV_SUCCESS);
inline constexpr STATUS GLD_NOMEM = status_make(MODULE_GLD, 1, SEV_ERROR);
inline constexpr STATUS GLD_BAD_CODE = status_make(MODULE_GLD, 1, SEV_FATAL);
inline constexpr STATUS GLD_CLEARED = status_make(MODULE_GLD, 2, SEV_SUCCESS);
inline constexpr STATUS GLD_TOO_BIG = status_make(MODULE_GLD, 2, SEV_ERROR);
inline constexpr STATUS GLD_BUG = status_make(MODULE_GLD, 2, SEV_FATAL);
inline constexpr STATUS GLD_STRING_TOO_LONG = status_make(MODULE_GLD, 3, SEV_FATAL);

// One code table entry, 6 bytes: 4096 of them fill GLD_TABLE_BYTES.
struct GLD_ENTRY {
    std::int16_t length;  // pixels; 0 unassigned, -1 clear, -2 end, -3 forbidden root
    std::uint8_t first;
    std::uint8_t reserved[2];
    std::uint8_t last;
};

inline constexpr std::size_t GLD_TABLE_ENTRIES = 4096;
inline constexpr std::size_t GLD_TABLE_BYTES = 24576;
inline constexpr std::size_t GLD_HOLDING_BYTES = 20000;  // the checker's holding buffer
static_assert(sizeof(GLD_ENTRY) * GLD_TABLE_ENTRIES == GLD_TABLE_BYTES);

struct GLD_STATS {
    std::int32_t codes;               // every code read, clear, end and failing ones included
    std::uint32_t pixels;             // string lengths of the accepted codes
    std::uint16_t clears;             // clear codes read
    std::uint16_t colors_referenced;  // distinct indices seen as single-pixel codes
    bool referenced[256];             // which indices were seen
};

extern GLD_STATS gld_stats;

extern const MODULE_BANNER gld_banner;

using GLD_PROGRESS = void (*)();

// Starts an image. memory holds the code table (GLD_TABLE_BYTES, aligned for
// GLD_ENTRY) followed by the holding buffer of holding_size bytes; the caller
// owns it and keeps it alive while decoding. Returns 0 or GLD_TOO_BIG. A minimum
// code size outside 2..11 is accepted here and makes gld_decode fail with
// GLD_BAD_CODE.
STATUS gld_init(int min_code_size, int color_bits, void* memory, std::uint32_t holding_size);

// Feeds one data sub-block: 0 when more data is needed, GLD_END at the end code
// (the rest of the sub-block is ignored), GLD_BAD_CODE or GLD_STRING_TOO_LONG on
// a bad stream. output1, output2 and progress are recorded and not used.
STATUS gld_decode(std::size_t length, const std::uint8_t* bytes, std::int32_t* output1,
                  std::int32_t* output2, GLD_PROGRESS progress);

// Feeds a run of whole data sub-blocks as they lie in the file, each a length
// byte and that many bytes, as gld_decode would one after another but with the
// state kept between them: 0 when more data is needed, else the status of the
// sub-block that stopped it (GLD_BUG for a run that ends inside a sub-block).
// *blocks is the number of sub-blocks fed, the one that stopped it included.
STATUS gld_decode_run(std::size_t length, const std::uint8_t* run, std::size_t* blocks);

// Processes one code: 0, GLD_CLEARED, GLD_END, GLD_BAD_CODE or GLD_STRING_TOO_LONG.
STATUS gld_code(std::uint16_t code);

// Empties the table after a clear code; always 0.
STATUS gld_reset();

// The progress callback that does nothing.
void no_progress();

const char* gld_message(STATUS code);
