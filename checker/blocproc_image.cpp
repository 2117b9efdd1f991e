/*
 * Checks one image block of a GIF. It prints and validates the image descriptor, reads any local
 * colour table, picks the table the image uses, then walks the image's data sub-blocks, handing
 * them to the decompressor when decompression is on, and ends with totals, pixel counts and
 * ratios. The data loop reads whole sub-blocks in place from the handle's buffer as one run, and
 * otherwise reads one sub-block through the reader. Both paths share take_decoded and count_block,
 * which keep the block count, byte total, end block and decoding flag. check_state supplies the
 * screen size and global table, and the pending transparency index, which this check consumes.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "checker/blocproc.h"
#include "checker/blocproc_util.h"
#include "checker/check_record.h"
#include "checker/check_record_blocks.h"
#include "checker/gld.h"
#include "checker/report.h"

namespace {

// Value of the screen version that means GIF89a; any other version is handled as GIF87a.
constexpr int VERSION_89A = 2;
// Characters the spinner cycles through, picked by position % 4.
constexpr char SPINNER[] = "|/-\\";
// Written before the next spinner character so only one stays on screen.
constexpr char BACKSPACE = 0x08;

// The decompressor's block: the code table followed by the holding buffer.
constexpr std::size_t DECODER_ENTRIES =
    (GLD_TABLE_BYTES + GLD_HOLDING_BYTES + sizeof(GLD_ENTRY) - 1) / sizeof(GLD_ENTRY);

// The statistics the report prints: the decompressor's, or zeros when it never ran.
GLD_STATS current_stats() {
    // Zeroed so that with decompression off the report shows zeros, not stale decompressor
    // figures.
    GLD_STATS stats{};
    if (check_settings.decompress) stats = gld_stats;
    return stats;
}

// One statistics line: lead ("" or "\n"), the codes and pixels, then the lines
// and the share of the image the pixels fill. Figures are worked out in 64 bits,
// and one whose divisor is 0 shows as "--" (see decisions: image figures).
void print_statistics(const char* lead, std::uint16_t width, std::uint16_t height) {
    std::FILE* out = check_settings.out_stream;
    const GLD_STATS stats = current_stats();
    page_printf(out, "%s   %ld good codes found yielding %lu pixels ", lead,
                static_cast<long>(stats.codes), static_cast<unsigned long>(stats.pixels));
    if (width == 0) {
        page_printf(out, " (--");
    } else {
        // Whole lines are pixels / width, with a '+' for a partial line: 250 pixels at width 100
        // show as "2+".
        page_printf(out, " (%lu", static_cast<unsigned long>(stats.pixels / width));
        if (stats.pixels % width != 0) page_putc('+', out);
    }
    // Both the area and the percentage are computed in 64 bits, since 65535 x 65535 pixels times
    // 100 overflows 32 bits.
    const std::uint64_t area = std::uint64_t{width} * height;
    if (area == 0) {
        page_printf(out, " lines, --%% of image)\n");
    } else {
        page_printf(out, " lines, %lu%% of image)\n",
                    static_cast<unsigned long>(std::uint64_t{stats.pixels} * 100 / area));
    }
}

// The spinner shows progress through the data, only on the console.
struct SPINNER_STATE {
    // Decided once when the state is built, so output that is not a console never gets spinner
    // characters or backspaces.
    bool on = check_settings.stdout_is_console;
    unsigned position = 0;

    void start() {
        if (on) page_putc(SPINNER[position++ % 4], check_settings.out_stream);
    }
    void erase() {
        if (on) page_putc(BACKSPACE, check_settings.out_stream);
    }
    // Backspace then the next character keeps exactly one spinner character on the line per
    // sub-block.
    void step() {
        erase();
        start();
    }
};

}  // namespace

// Returns CHECK_OK, CHECK_ERROR or CHECK_EARLY_EOF for read and decode problems, or CHECK_FAILED
// whenever report_finding returns true for a finding.
int check_image(FB_HANDLE* handle, const GIF_IMAGE* image, int number, int screen_version,
                int screen_bits) {
    record_image_descriptor(*image);
    const CHECK_SETTINGS& s = check_settings;
    CHECK_FILE_STATE& state = check_state;
    std::FILE* out = s.out_stream;
    std::FILE* err = s.err_stream;
    const bool is89a = screen_version == VERSION_89A;
    const unsigned width = image->width;
    const unsigned height = image->height;

    const char* storage = image->interlaced ? "interlaced" : "sequentially";
    if (s.verbose) {
        page_printf(out, "   image size (pixels, width x height): %5u x %5u\n", width, height);
        page_printf(out, "   image upper left corner (column, row): %5u, %5u\n",
                    unsigned{image->left}, unsigned{image->top});
        page_printf(out, "   image is stored %s\n", storage);
    } else {
        page_printf(out, "   size %5u x %5u   corner %5u, %5u   %s\n", width, height,
                    unsigned{image->left}, unsigned{image->top}, storage);
    }
    // Mask 0x18 picks bits 3 and 4 of the packed byte, which the message requires to be 0.
    if ((image->packed & 0x18) != 0) {
        report_finding(FINDING_NITPICK,
                       "\nNITPICK: bits 3 and 4, byte 9 of image descriptor should be 0\n");
    }
    // Sums in 32 bits: an image at column 65535 does not wrap back onto the
    // screen (see decisions: placement on the logical screen).
    if (std::uint32_t{image->left} + width > state.screen_width ||
        std::uint32_t{image->top} + height > state.screen_height) {
        if (report_finding(FINDING_VIOLATION,
                           "\nVIOLATION: image does not fit on logical screen\n")) {
            return CHECK_FAILED;
        }
    }

    std::vector<std::uint8_t> local_table;
    const bool has_local = image->has_local_table != 0;
    if (has_local) {
        page_printf(out, "   This image has a local color table.\n");
    } else {
        page_printf(out, "   This image uses the global color table (no local color table).\n");
        // Neither a local nor a global table applies to this image.
        if (state.global_table.empty() &&
            report_finding(FINDING_FASCINATING,
                           "\nFASCINATING: this file does not contain a global color table\n")) {
            return CHECK_FAILED;
        }
    }

    int local_colors = 0;
    if (has_local) {
        // The table has 2^bits entries: 3 bits give 8 colours.
        local_colors = 1 << image->local_bits;
        page_printf(out, "   LOCAL COLOR TABLE FOR IMAGE %d:\n", number);
        blocproc_print_table_size(int{image->local_bits}, local_colors);
        if (image->local_sorted) {
            if (is89a) {
                page_printf(out, "%s",
                            s.verbose
                                ? "   The local color table is sorted by decreasing importance.\n"
                                : "   sorted\n");
            } else {
                report_finding(
                    FINDING_NITPICK,
                    "\nNITPICK: bit 5, byte 9 of image descriptor should be 0 for GIF87A\n");
            }
        } else if (is89a) {
            page_printf(out, "%s",
                        s.verbose ? "   The local color table is not sorted.\n" : "   unsorted\n");
        }
        const STATUS status = gif_read_local_table(handle, &local_table, local_colors);
        if (status != 0) return blocproc_read_failed(status);
        std::uint32_t unique = 0;
        std::uint32_t total = 0;
        if (!blocproc_count_colors(local_table.data(), local_colors, nullptr, "", &unique,
                                   &total)) {
            return CHECK_ERROR;
        }
        page_printf(out, BLOCPROC_UNIQUE_COLORS, static_cast<long>(unique));
        if (s.color_dump) dump_colors(local_table.data(), static_cast<std::size_t>(local_colors));
    } else if ((image->packed & 7) != 0) {
        report_finding(FINDING_NITPICK, "\nNITPICK: local color table size is nonzero.\n");
    }

    // Table, entry count and bits the image uses; with no table at all, table_colors is
    // state.global_colors, which is 0.
    const std::uint8_t* table = has_local ? local_table.data() : state.global_table.data();
    const int table_colors = has_local ? local_colors : state.global_colors;
    const int table_bits = has_local ? int{image->local_bits} : state.global_bits;

    // An index equal to the table size names no colour either
    // (see decisions: transparency index range).
    const int transparency = state.transparency_index;
    // Cleared before the check, so a transparency index read earlier applies to this image alone,
    // even when the check then fails.
    state.transparency_index = -1;
    // With 4 colours, valid indices are 0 to 3, so an index of 4 is reported.
    if (transparency != -1 && transparency >= table_colors &&
        report_finding(FINDING_VIOLATION, BLOCPROC_BAD_TRANSPARENCY, transparency)) {
        return CHECK_FAILED;
    }

    // The byte holding the LZW minimum code size; a read failure at end of file is a cut file,
    // anything else an error.
    const int code_size = fb_getc(handle);
    if (fb_last_status != 0) {
        const STATUS status = fb_last_status;
        blocproc_report_status(status);
        return status == FB_EOF ? CHECK_EARLY_EOF : CHECK_ERROR;
    }
    page_printf(out, "   IMAGE DATA FOR IMAGE %d:\n", number);
    page_printf(out, "   code size %d bits\n", code_size);

    std::unique_ptr<GLD_ENTRY[]> decoder;
    if (s.decompress) {
        // Allocated without throwing so failure prints an error; the unique_ptr frees it on every
        // return.
        decoder.reset(new (std::nothrow) GLD_ENTRY[DECODER_ENTRIES]);
        if (!decoder) {
            page_printf(err, "ERROR: Cannot allocate memory for decompressor table.\n");
            return CHECK_ERROR;
        }
        // The decompressor gets the local table's bits, or the screen's global bits when the image
        // has no local table.
        const STATUS status = gld_init(code_size, has_local ? int{image->local_bits} : screen_bits,
                                       decoder.get(), GLD_HOLDING_BYTES);
        if (status != 0) {
            blocproc_report_status(status);
            return CHECK_ERROR;
        }
    }

    // Counted in 32 bits: a large image can hold more than 65535 sub-blocks
    // (see decisions: image figures).
    std::uint32_t blocks = 0;
    std::uint32_t total_bytes = 0;
    bool decoding = true;
    // Index of the sub-block where the codes ended, compared later with the last block to count
    // extra blocks.
    std::int64_t end_block = 0;
    SPINNER_STATE spinner;
    spinner.start();
    // What the decompressor's answer for the current sub-block, whose data
    // starts at data_offset in the file, means for the check: false when the
    // image ends here with an error.
    const auto take_decoded = [&](STATUS decoded, std::int64_t data_offset) {
        // End of codes: later sub-blocks are still counted but no longer decoded.
        if (decoded == GLD_END) {
            spinner.erase();
            page_printf(out, "   Reached end of codes in block %u\n",
                        static_cast<unsigned>(blocks));
            // Set before count_block increments blocks, so it is the zero-based index of the
            // sub-block where the codes ended.
            end_block = blocks;
            decoding = false;
        } else if (decoded != 0) {
            spinner.erase();
            char anomaly[96];
            std::snprintf(anomaly, sizeof anomaly,
                          "ANOMALY: decompression error in block %u at offset %ld",
                          static_cast<unsigned>(blocks), static_cast<long>(data_offset));
            page_printf(err, "\n%s\n", anomaly);
            check_record_finding(FINDING_ANOMALY, anomaly);
            print_statistics("", image->width, image->height);
            return false;
        }
        return true;
    };
    const auto count_block = [&](std::size_t size) {
        spinner.step();
        total_bytes += static_cast<std::uint32_t>(size);
        ++blocks;
    };
    std::vector<std::uint8_t> sub_block;
    for (;;) {
        // The whole sub-blocks in the handle's buffer are read in place and
        // decoded as one run (see decisions: image data read in place).
        const std::uint8_t* buffered = nullptr;
        const auto available =
            static_cast<std::size_t>(std::max(fb_buffered(handle, &buffered), 0));
        std::size_t run = 0;
        // Each buffered byte at run is a sub-block length; the sub-block joins the run only when
        // its length byte and data lie inside the buffer (length < available - run). With 10 bytes
        // starting 3,a,b,c,4, run goes 0, 4, 9 and stops. A zero terminator also stops the scan
        // and is left to the reader.
        while (run < available && buffered[run] != 0 && buffered[run] < available - run) {
            run += 1 + std::size_t{buffered[run]};
        }
        if (run > 0) {
            const std::int64_t run_offset = fb_tell(handle);
            STATUS decoded = 0;
            std::size_t decoded_blocks = 0;
            // The decompressor's answer is tied to sub-block number decoded_blocks (counting from
            // 1); the other sub-blocks of the run are only counted.
            if (s.decompress && decoding) decoded = gld_decode_run(run, buffered, &decoded_blocks);
            std::size_t at = 0;
            for (std::size_t k = 1; at < run; ++k) {
                const std::size_t size = buffered[at];
                // run_offset + at + 1 is the file offset of this sub-block's first data byte, just
                // past its length byte.
                if (k == decoded_blocks && !take_decoded(decoded, run_offset + at + 1)) {
                    return CHECK_ERROR;
                }
                count_block(size);
                at += 1 + size;
            }
            // The run was read in place, so the handle is moved past it explicitly; without this
            // the same bytes would be scanned again.
            if (const STATUS moved = fb_seek(handle, static_cast<std::int32_t>(run_offset + run));
                moved != 0) {
                spinner.erase();
                blocproc_report_status(moved);
                return CHECK_ERROR;
            }
            continue;
        }
        // One sub-block through the reader: the terminator, a sub-block that
        // crosses the end of the buffer, or an empty buffer.
        const STATUS status = gif_read_sub_block(handle, &sub_block);
        if (status != 0) {
            spinner.erase();
            blocproc_report_status(status);
            print_statistics("\n", image->width, image->height);
            return status == GIF_EARLY_EOF ? CHECK_EARLY_EOF : CHECK_ERROR;
        }
        if (sub_block.empty()) {
            spinner.erase();
            break;
        }
        if (s.decompress && decoding) {
            const STATUS decoded =
                gld_decode(sub_block.size(), sub_block.data(), nullptr, nullptr, no_progress);
            // After the read the handle stands past the data, so subtracting its size gives the
            // offset where the data started.
            if (!take_decoded(decoded,
                              fb_tell(handle) - static_cast<std::int64_t>(sub_block.size()))) {
                return CHECK_ERROR;
            }
        }
        count_block(sub_block.size());
    }

    // Decoding never stopped, so the codes ran out without an end code; end_block becomes the last
    // block so no extra blocks are reported.
    if (decoding) {
        if (s.decompress) {
            const char* const anomaly = "ANOMALY: end of data reached before end of codes";
            page_printf(err, "\n%s\n", anomaly);
            check_record_finding(FINDING_ANOMALY, anomaly);
            print_statistics("", image->width, image->height);
        }
        end_block = std::int64_t{blocks} - 1;
    }
    // With 10 blocks and codes ending in block 7, blocks 8 and 9 are reported as 2 extra blocks.
    if (std::int64_t{blocks} - 1 != end_block &&
        report_finding(FINDING_FASCINATING, "\n   FASCINATING: %u extra blocks on end of image\n",
                       static_cast<unsigned>(std::int64_t{blocks} - 1 - end_block))) {
        return CHECK_FAILED;
    }
    // Frees the decoder table before the totals.
    decoder.reset();

    const GLD_STATS stats = current_stats();
    record_image_totals(stats, total_bytes, blocks, width, height, table_bits);
    page_printf(out, "   totals: ");
    if (s.decompress) page_printf(out, "%ld codes packed into ", static_cast<long>(stats.codes));
    page_printf(out, "%lu bytes in %u blocks\n", static_cast<unsigned long>(total_bytes),
                static_cast<unsigned>(blocks));

    if (s.decompress) {
        const unsigned long pixels = stats.pixels;
        page_printf(out, "        %lu pixels extracted\n", pixels);
        // Computed in 64 bits so a 65535 x 65535 image does not overflow.
        const std::uint64_t expected = std::uint64_t{width} * height;
        if (pixels < expected) {
            // expected > 0 here, so width is not 0.
            std::string text =
                "\nFASCINATING: too few pixels extracted (" + std::to_string(pixels / width);
            if (pixels % width != 0) text += '+';
            text += " lines found, " + std::to_string(expected - pixels) + " pixels missing)\n";
            if (report_finding(FINDING_FASCINATING, "%s", text.c_str())) {
                return CHECK_FAILED;
            }
        } else if (pixels > expected &&
                   report_finding(FINDING_FASCINATING,
                                  "\nFASCINATING: too many pixels extracted  (%lu extra)\n",
                                  static_cast<unsigned long>(pixels - expected))) {
            return CHECK_FAILED;
        }
    }
    if (stats.clears >= 1) {
        page_printf(out, "        code table cleared %d times\n", int{stats.clears});
    } else if (s.decompress &&
               report_finding(FINDING_FASCINATING, "\nFASCINATING: code table never cleared\n")) {
        return CHECK_FAILED;
    }

    const std::uint64_t uncompressed_bits =
        std::uint64_t{width} * height * static_cast<unsigned>(table_bits);
    if (uncompressed_bits == 0) {
        page_printf(out, "        compressed data is --%% of the size of uncompressed image\n");
    } else {
        page_printf(out, "        compressed data is %ld%% of the size of uncompressed image\n",
                    static_cast<long>(std::uint64_t{total_bytes} * 800 / uncompressed_bits));
    }

    if (s.decompress) {
        page_printf(out, "        %d colors referenced ", int{stats.colors_referenced});
        if (table_colors == 0) {
            // No colour table applies, so the indices name no colours
            // (see decisions: image figures).
            page_printf(out, "(-- unique)\n");
            check_record_block_fields().none("unique_colors");
        } else {
            std::uint32_t unique = 0;
            std::uint32_t total = 0;
            // Only entries the decompressor flagged as referenced are counted; the referenced
            // total must match the decompressor's own count.
            if (!blocproc_count_colors(table, table_colors, gld_stats.referenced, "\n", &unique,
                                       &total)) {
                return CHECK_ERROR;
            }
            if (total != stats.colors_referenced) {
                page_printf(
                    err,
                    "\nERROR: Unique color count returned by decomp does not match index count.\n");
                return CHECK_ERROR;
            }
            check_record_block_fields().number("unique_colors", unique);
            page_printf(out, "(%ld unique)\n", static_cast<long>(unique));
        }
    }
    return CHECK_OK;
}
