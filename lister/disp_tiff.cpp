/*
 * Prints the TIFF listing line. tiff_flags derives four letters: one from the compression code,
 * one from the photometric interpretation, one for whether there are more samples than colour
 * samples, and one for a broken directory chain. disp_tiff_line prints those letters and the size.
 * The colour bits are the colour samples times the bits per sample. Then come the sample field and
 * the optional palette and image counts, whose return values add to the tail passed to
 * disp_print_name.
 */
#include "lister/color_depth.h"
#include "lister/disp.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/tiff.h"

namespace {

// Several codes share a letter: 2 to 4 give 'F', 6 and 7 give 'J', and 8 and 32946 give 'Z'. Any
// other code gives '?'.
char compression_letter(std::uint16_t compression) {
    switch (compression) {
        case 1:
            return '-';
        case 2:  // modified Huffman run lengths
        case 3:  // fax group 3
        case 4:  // fax group 4
            return 'F';
        case 5:
            return 'L';
        case 6:
        case 7:
            return 'J';
        case 8:
        case 32946:
            return 'Z';
        case 32773:
            return 'P';
        default:
            return '?';
    }
}

// Value 7, and any value not listed, gives '?'.
char photometric_letter(std::uint16_t photometric) {
    switch (photometric) {
        case 0:
            return 'W';
        case 1:
            return 'B';
        case 2:
            return 'R';
        case 3:
            return 'P';
        case 4:
            return 'M';
        case 5:
            return 'S';
        case 6:
            return 'Y';
        case 8:
        case 9:
        case 10:
            return 'L';
        case TIFF_NO_PHOTOMETRIC:
            return '-';
        default:
            return '?';
    }
}

}  // namespace

// Compression, photometric interpretation, extra (alpha) samples and a broken
// chain of image directories.
void tiff_flags(const TIFF_INFO& info, char letters[5]) {
    letters[0] = compression_letter(info.compression);
    letters[1] = photometric_letter(info.photometric);
    // For example, 4 samples against 3 colour samples gives 'A'.
    letters[2] = info.samples > tiff_color_samples(info) ? 'A' : '-';
    letters[3] = info.chain_broken ? 'B' : '-';
    letters[4] = '\0';
}

void disp_tiff_line(const TIFF_INFO* info, const char* name, std::int32_t length) {
    disp_print_type(info->id, "TIFF");
    char letters[5];
    tiff_flags(*info, letters);
    const LINE_OUT out;
    out.text(letters);  // "%s "
    out.ch(' ');
    disp_print_size(length, info->width, info->height);
    // Extra samples are left out: 3 colour samples of 8 bits give 24 even when a fourth sample is
    // present.
    disp_print_color_bits(tiff_color_samples(*info) * info->bits);

    int tail = 1;
    // Each field's return value grows tail, so the name column accounts for whichever fields were
    // printed.
    tail += disp_print_samples(info->samples, info->bits);
    if (info->color_map_entries != 0) {
        tail += disp_print_tail_count("PL=", info->color_map_entries, 3);
    }
    // A single-image file shows no IM= count.
    if (info->images > 1) {
        tail += disp_print_tail_count("IM=", info->images, 4);
    }
    disp_print_name(name, tail);
}
