/*
 * Checks the logical screen descriptor and the global colour table, printing them in verbose or
 * compact form. It stores the screen size, the global table, its entry count and its bits in
 * check_state, which the image checks read later. Without a global table these are cleared and the
 * check ends early. report_aspect prints the aspect byte as a reduced fraction for GIF89a and
 * reports a nonzero aspect byte as a nitpick for GIF87a.
 */
#include <cstdint>

#include "checker/blocproc.h"
#include "checker/blocproc_util.h"
#include "checker/check_record.h"
#include "checker/report.h"

namespace {

// Value of the screen version that means GIF89a; any other version is handled as GIF87a.
constexpr int VERSION_89A = 2;

void report_aspect(const GIF_SCREEN& screen, bool is89a) {
    const CHECK_SETTINGS& s = check_settings;
    if (screen.aspect != 0) {
        if (is89a) {
            // Reduce the fraction byte/64 while both terms are even, so that 128
            // shows as 2/1 (see decisions: aspect ratio reduction).
            std::int16_t numerator = screen.aspect;
            std::int16_t denominator = 64;
            // Halves both terms while both are even: 128/64 becomes 2/1 and 96/64 becomes 3/2,
            // while an odd byte such as 49 stays 49/64.
            while ((numerator & 1) == 0 && (denominator & 1) == 0) {
                numerator = static_cast<std::int16_t>(numerator >> 1);
                denominator = static_cast<std::int16_t>(denominator >> 1);
            }
            page_printf(s.out_stream, "%s%3d/%2d\n",
                        s.verbose ? "   logical screen aspect ratio: " : "   aspect ", numerator,
                        denominator);
        } else {
            report_finding(
                FINDING_NITPICK,
                "\nNITPICK: byte 6 of logical screen descriptor should be 0 for GIF87A\n");
            // In compact mode the "logical screen" line was printed without a newline; it is ended
            // here unless the nitpick line was shown.
            if (!s.verbose && !finding_shown(FINDING_NITPICK)) page_printf(s.out_stream, "\n");
        }
    } else if (is89a) {
        page_printf(s.out_stream, "%s",
                    s.verbose ? "   logical screen aspect ratio not given.\n" : "   aspect ---\n");
    } else if (!s.verbose) {
        // Ends the compact "logical screen" line for GIF87a, which has no aspect text.
        page_printf(s.out_stream, "\n");
    }
}

}  // namespace

int check_screen(FB_HANDLE* handle, const char* name, const GIF_SCREEN* screen,
                 std::int32_t file_size) {
    const CHECK_SETTINGS& s = check_settings;
    std::FILE* out = s.out_stream;
    const bool is89a = screen->version == VERSION_89A;
    const char* version = is89a ? "89a" : "87a";

    page_printf(out, "FILE %s", name);
    if (s.verbose) {
        page_printf(out, " is GIF version GIF%s:\n", version);
        page_printf(out, "   file size (bytes): %8ld\n", static_cast<long>(file_size));
        page_printf(out, "   logical screen size (pixels, width x height): %5u x %5u\n",
                    unsigned{screen->screen_width}, unsigned{screen->screen_height});
    } else {
        page_printf(out, "   GIF%s   %8ld bytes\n", version, static_cast<long>(file_size));
        page_printf(out, "   logical screen:  %5u x %5u", unsigned{screen->screen_width},
                    unsigned{screen->screen_height});
    }
    report_aspect(*screen, is89a);
    page_printf(out, "   %d bits per color available on source\n", int{screen->color_resolution});
    if (s.verbose) {
        page_printf(out, screen->has_global_table
                             ? "   This file has a global color table.\n"
                             : "   This file does not have a global color table.\n");
    }

    CHECK_FILE_STATE& state = check_state;
    // Saved for the image checks, which test that each image fits on the screen.
    state.screen_width = screen->screen_width;
    state.screen_height = screen->screen_height;
    // No global table: the entry count, bits and table are cleared so the image checks see no
    // global table. The ignored size field is printed anyway.
    if (!screen->has_global_table) {
        page_printf(out, "   No global color table, table size field has value %d.\n",
                    screen->packed & 7);
        state.global_colors = 0;
        state.global_bits = 0;
        state.global_table.clear();
        return CHECK_OK;
    }

    page_printf(out, "GLOBAL COLOR TABLE:\n");
    const int bits = screen->global_bits;
    // The table has 2^bits entries: 7 bits give 128 colours.
    const int colors = 1 << bits;
    state.global_colors = colors;
    state.global_bits = bits;
    blocproc_print_table_size(bits, colors);
    if (screen->global_sorted) {
        if (is89a) {
            page_printf(out, "%s",
                        s.verbose
                            ? "   The global color table is sorted by decreasing importance.\n"
                            : "   sorted  ");
        } else {
            report_finding(
                FINDING_NITPICK,
                "\nNITPICK: bit 3, byte 4 of logical screen descriptor should be 0 for GIF87A\n");
        }
    } else if (is89a) {
        page_printf(out, "%s",
                    s.verbose ? "   The global color table is not sorted.\n" : "   unsorted");
    }

    const STATUS status = gif_read_global_table(handle, &state.global_table, colors);
    if (status != 0) return blocproc_read_failed(status);

    const int background = screen->background;
    // The index must name an entry and the table must hold 3 bytes per entry, so rgb[2] stays
    // inside the data.
    if (background >= 0 && background < colors &&
        state.global_table.size() >= static_cast<std::size_t>(3 * colors)) {
        const std::uint8_t* rgb = state.global_table.data() + 3 * background;
        page_printf(out,
                    s.verbose ? "   background index %d, RGB value %03d/%03d/%03d\n"
                              : "   bg index %d (%03d/%03d/%03d)\n",
                    background, rgb[0], rgb[1], rgb[2]);
    } else {
        // The index names no entry of the table: no colour to show
        // (see decisions: background index off the global table).
        page_printf(out,
                    s.verbose ? "   background index %d, RGB value ---/---/---\n"
                              : "   bg index %d (---/---/---)\n",
                    background);
    }

    std::uint32_t unique = 0;
    std::uint32_t total = 0;
    if (!blocproc_count_colors(state.global_table.data(), colors, nullptr, "", &unique, &total)) {
        return CHECK_ERROR;
    }
    page_printf(out, BLOCPROC_UNIQUE_COLORS, static_cast<long>(unique));
    if (check_record.active) check_record.global_table.number("unique_colors", unique);
    if (s.color_dump) dump_colors(state.global_table.data(), static_cast<std::size_t>(colors));
    return CHECK_OK;
}
