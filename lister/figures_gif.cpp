/*
 * Fills the figures for a GIF file from its logical screen descriptor. It reads the file's final
 * byte to build the flag letters and the terminator flag. It then sets the size, the global
 * table's colour count and the compression, plus sort and aspect keys for 89a. A failed seek or
 * read sets error and returns with only format and id filled.
 */
#include <cstdio>

#include "common/gif.h"
#include "lister/listing_figures.h"

void figures_gif(const GIF_SCREEN* screen, std::FILE* stream, std::int32_t length,
                 LISTING_FIGURES* out) {
    out->format = "GIF";
    // The format goes in the high 16 bits and the version in the low 16 bits, each first cut to 16
    // unsigned bits.
    out->id = (static_cast<FORMAT_ID>(static_cast<std::uint16_t>(screen->format)) << 16) |
              static_cast<std::uint16_t>(screen->version);
    // The flags tell whether the last byte is the terminator.
    if (std::fseek(stream, -1L, SEEK_END) != 0) {
        out->error = "Error seeking in file";
        return;
    }
    const int last = std::getc(stream);
    if (last == EOF) {
        out->error = "Error reading file";
        return;
    }
    char letters[4];
    gif_flags(screen, last, letters);
    out->flags = listing_flags(letters);
    out->length = length;
    out->width = screen->screen_width;
    out->height = screen->screen_height;
    const bool global = screen->has_global_table != 0;
    // For example, global_bits 7 gives 128 colours; without a global table colors stays unset.
    if (global) out->colors = std::uint64_t{1} << screen->global_bits;
    out->compression_percent = gif_compression(screen, length);
    out->boolean("ends_with_terminator", last == GIF_TRAILER);
    out->boolean("global_table", global);
    if (out->id == GIF89A) {
        out->boolean("global_table_sorted", screen->global_sorted != 0);
        if (screen->aspect == 0) {
            out->none("aspect");
        } else {
            char aspect[16];
            // The aspect byte is printed over 64, so 49 gives "49/64".
            std::snprintf(aspect, sizeof aspect, "%d/64", screen->aspect);
            out->text("aspect", aspect);
        }
    }
}
