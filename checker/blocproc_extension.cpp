/*
 * Checks the plain-text, graphic control, comment and application extensions, and any other label
 * as a generic extension. Each check prints its heading, applies the block succession rule through
 * check_block_order, reads the block with the GIF reader, records it with the matching record_
 * call, then prints and judges its fields. report_finding returns true when the file must stop,
 * and the check then returns CHECK_FAILED; a read failure gives CHECK_ERROR, or CHECK_EARLY_EOF
 * from check_generic for a file cut short. check_gce sets check_state.transparency_index, and
 * check_plaintext takes it and resets it to -1.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "checker/blocproc.h"
#include "checker/blocproc_util.h"
#include "checker/check_record_blocks.h"
#include "checker/report.h"
#include "common/console_text.h"

namespace {

// The frame around a shown text.
constexpr const char* start_text = "   START TEXT (%u characters):\n";
// start_text is a format that takes the text's length; end_text is printed through "%s".
constexpr const char* end_text = "   END TEXT.\n";

// Opening shared by the extension checks: the succession rule, then the reader.
// Returns CHECK_OK, or the result that stops the file.
int refuse_order(BLOCK_KIND kind) {
    // Any non-zero answer from the succession rule stops the file with CHECK_FAILED.
    return check_block_order(kind) != 0 ? CHECK_FAILED : CHECK_OK;
}

// Unlike blocproc_read_failed, this gives CHECK_ERROR for every status, an early end of file
// included.
int read_failed(STATUS status) {
    blocproc_report_status(status);
    return CHECK_ERROR;
}

// A grid figure, or "--" when the cell size that divides it is 0
// (see decisions: plain text with empty cells).
struct GRID_FIGURE {
    char text[8];
    GRID_FIGURE(unsigned grid, unsigned cell) {
        if (cell == 0) {
            // snprintf keeps the figure within the 8 bytes of text.
            std::snprintf(text, sizeof text, "%3s", "--");
        } else {
            // The quotient drops any remainder, e.g. a grid of 100 with cells of 8 shows " 12";
            // the nitpicks in check_plaintext flag the remainder.
            std::snprintf(text, sizeof text, "%3u", grid / cell);
        }
    }
};

// Writes "(RGB r/g/b)" for a plain-text colour index, or the anomaly when the
// index lies past the global table; true when the file must stop.
bool report_text_color(int index, const char* anomaly) {
    const CHECK_FILE_STATE& state = check_state;
    // Without a global table nothing is printed and nothing found here; check_plaintext has
    // already reported the missing table.
    if (state.global_table.empty()) return false;
    // An index equal to global_colors is already past the end, e.g. index 16 in a 16-colour table.
    if (index >= state.global_colors) return report_finding(FINDING_ANOMALY, "%s", anomaly);
    const std::uint8_t* rgb = state.global_table.data() + 3 * index;
    page_printf(check_settings.out_stream, "(RGB %03d/%03d/%03d)", rgb[0], rgb[1], rgb[2]);
    return false;
}

void print_plain_text(const std::vector<std::uint8_t>& text, unsigned columns) {
    std::FILE* out = check_settings.out_stream;
    const std::size_t length = text.size();
    // A grid without whole columns cannot cut the text: it stays one line
    // (see decisions: plain text with empty cells).
    const std::size_t line = columns == 0 ? length : columns;
    if (check_settings.hex_dump) {
        unsigned number = 1;
        // One LINE per grid row; the last may be shorter, e.g. 10 bytes in 4 columns give lines of
        // 4, 4 and 2.
        for (std::size_t start = 0; start < length; start += line, ++number) {
            page_printf(out, "   LINE %u:\n", number);
            dump_hex(text.data() + start, std::min(line, length - start));
        }
        return;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t c = text[i];
        // An unprintable byte shows as a space, so the characters keep their grid columns.
        page_putc(c >= 0x20 && c <= 0x7E ? c : ' ', out);
        if ((i + 1) % line == 0) page_putc('\n', out);
    }
    // Closes a partial last row; a full last row already ended in the loop, and an empty text
    // prints nothing.
    if (length != 0 && length % line != 0) page_putc('\n', out);
}

}  // namespace

int check_plaintext(FB_HANDLE* handle, int number) {
    const CHECK_SETTINGS& s = check_settings;
    CHECK_FILE_STATE& state = check_state;
    std::FILE* out = s.out_stream;

    page_printf(out, "PLAIN TEXT EXTENSION BLOCK %d:\n", number);
    if (const int refused = refuse_order(BLOCK_PLAINTEXT)) return refused;
    GIF_PLAINTEXT text{};
    if (const STATUS status = gif_read_plaintext(handle, &text); status != 0) {
        return read_failed(status);
    }
    // The block is recorded before any finding, so it is recorded even when a later finding stops
    // the file.
    record_plaintext(text);

    if (state.global_table.empty() &&
        report_finding(
            FINDING_FASCINATING,
            "\nFASCINATING: this file has no Global Color Table (GCT is used by PTE)\n")) {
        return CHECK_FAILED;
    }

    // The cell sizes are taken as unsigned 16-bit values.
    const unsigned cell_width = static_cast<std::uint16_t>(text.cell_width);
    const unsigned cell_height = static_cast<std::uint16_t>(text.cell_height);
    // A cell size of 0 gives 0 columns or rows instead of a division by zero.
    const unsigned columns = cell_width == 0 ? 0 : text.width / cell_width;
    const unsigned rows = cell_height == 0 ? 0 : text.height / cell_height;
    const GRID_FIGURE columns_text(text.width, cell_width);
    const GRID_FIGURE rows_text(text.height, cell_height);
    if (s.verbose) {
        page_printf(out, "   Character cell grid upper left corner (column, row): %5u, %5u\n",
                    unsigned{text.left}, unsigned{text.top});
        page_printf(out, "   Character cell size (pixels, width x height): %3u x %3u\n", cell_width,
                    cell_height);
        page_printf(out, "   Character grid size (pixels, width x height): %3u x %3u\n",
                    unsigned{text.width}, unsigned{text.height});
        page_printf(out, "   Character grid size (chars, width x height): %s x %s\n",
                    columns_text.text, rows_text.text);
    } else {
        page_printf(out, "   char cell %3u x %3u, grid %3u(%s) x %3u(%s) at %5u, %5u\n", cell_width,
                    cell_height, unsigned{text.width}, columns_text.text, unsigned{text.height},
                    rows_text.text, unsigned{text.left}, unsigned{text.top});
    }

    // Sums in 32 bits (see decisions: placement on the logical screen).
    if ((std::uint32_t{text.left} + text.width > state.screen_width ||
         std::uint32_t{text.top} + text.height > state.screen_height) &&
        report_finding(FINDING_VIOLATION,
                       "\nVIOLATION: character grid does not fit on logical screen\n")) {
        return CHECK_FAILED;
    }
    // report_finding's result is not looked at here, so these nitpicks never stop the check.
    if (cell_width != 0 && text.width % cell_width != 0) {
        report_finding(
            FINDING_NITPICK,
            "\nNITPICK: character grid not an integral number of character cells wide\n");
    }
    if (cell_height != 0 && text.height % cell_height != 0) {
        report_finding(
            FINDING_NITPICK,
            "\nNITPICK: character grid not an integral number of character cells high\n");
    }

    const int foreground = text.foreground;
    const int background = text.background;
    page_printf(out, "   Foreground color index %d ", foreground);
    if (report_text_color(foreground,
                          "\nANOMALY: foreground color index off end of global color table.\n")) {
        return CHECK_FAILED;
    }
    page_printf(out, "\n   Background color index %d ", background);
    if (report_text_color(background,
                          "\nANOMALY: background color index off end of global color table.\n")) {
        return CHECK_FAILED;
    }
    page_printf(out, "\n");

    // The transparency of a preceding GCE is taken once and cleared, so it applies to this block
    // only.
    const int transparency = state.transparency_index;
    state.transparency_index = -1;
    if (transparency != -1) {
        // An index equal to the table size names no colour either
        // (see decisions: transparency index range).
        if (transparency >= state.global_colors &&
            report_finding(FINDING_VIOLATION, BLOCPROC_BAD_TRANSPARENCY, transparency)) {
            return CHECK_FAILED;
        }
        // A transparency index is expected to match one of the two text colours.
        if (transparency != foreground && transparency != background &&
            report_finding(FINDING_FASCINATING,
                           "\nFASCINATING: transparency index does not match either foreground or "
                           "background\n")) {
            return CHECK_FAILED;
        }
    }

    // Counted before the text is printed; the nitpick follows the END TEXT line.
    const std::uint32_t unprintable = count_unprintable(text.text.data(), text.text.size());
    page_printf(out, start_text, static_cast<unsigned>(text.text.size()));
    print_plain_text(text.text, columns);
    page_printf(out, "%s", end_text);
    if (unprintable != 0) {
        report_finding(FINDING_NITPICK, "\nNITPICK: %d unprintable characters in text\n",
                       static_cast<int>(unprintable));
    }
    // The grid's capacity in 32 bits: 256 x 256 cells must not wrap to 0
    // (see decisions: plain text with empty cells).
    if (std::uint32_t{columns} * rows < text.text.size() &&
        report_finding(FINDING_VIOLATION,
                       "VIOLATION: text is too long to fit into character grid\n")) {
        return CHECK_FAILED;
    }
    return CHECK_OK;
}

int check_gce(FB_HANDLE* handle, int number) {
    CHECK_FILE_STATE& state = check_state;
    std::FILE* out = check_settings.out_stream;
    static constexpr const char* DISPOSAL_NAMES[] = {
        "none", "leave in place", "restore to background", "restore to previous"};

    page_printf(out, "GRAPHIC CONTROL EXTENSION BLOCK %d:\n", number);
    if (const int refused = refuse_order(BLOCK_GCE)) return refused;
    GIF_GCE gce{};
    if (const STATUS status = gif_read_gce(handle, &gce); status != 0) return read_failed(status);
    record_gce(gce);

    // The top three bits of the packed byte are reserved.
    if ((gce.packed & 0xE0) != 0) {
        report_finding(FINDING_NITPICK,
                       "NITPICK: bits 5-7, byte 1 of graphic control extension should be 0\n");
    }
    // Disposal is bits 2 to 4, e.g. a packed byte of 0x09 gives (9 >> 2) & 7 = 2, restore to
    // background.
    const int disposal = (gce.packed >> 2) & 7;
    if (disposal > 3) {
        report_finding(FINDING_ANOMALY, "ANOMALY: an undefined disposal method (%d) is given\n",
                       disposal);
        // A disposal above 3 stops the file whatever report_finding returns, so DISPOSAL_NAMES is
        // indexed only with 0 to 3.
        return CHECK_FAILED;
    }
    page_printf(out, "   Disposal method: %d (%s)\n", disposal, DISPOSAL_NAMES[disposal]);
    page_printf(out, "   User input is %sexpected\n", gce.user_input ? "" : "not ");
    if (gce.has_transparency) {
        // The mask keeps the index within 0 to 255.
        const int index = gce.transparent_index & 0xFF;
        page_printf(out, "   Transparency enabled (index %d)\n", index);
        state.transparency_index = index;
    } else {
        page_printf(out, "   Transparency disabled\n");
        state.transparency_index = -1;
    }
    // The delay is an unsigned 16-bit count of hundredths.
    const unsigned delay = static_cast<std::uint16_t>(gce.delay);
    if (delay == 0) {
        page_printf(out, "   No delay time specified\n");
    } else {
        // E.g. a delay of 250 prints "2.50 seconds".
        page_printf(out, "   Delay time %u.%02u seconds\n", delay / 100, delay % 100);
    }
    return CHECK_OK;
}

int check_comment(FB_HANDLE* handle, int number) {
    std::FILE* out = check_settings.out_stream;

    page_printf(out, "COMMENT EXTENSION BLOCK %d:\n", number);
    if (const int refused = refuse_order(BLOCK_COMMENT)) return refused;
    std::vector<std::uint8_t> text;
    if (const STATUS status = gif_read_comment(handle, &text); status != 0)
        return read_failed(status);
    record_comment(text);

    page_printf(out, start_text, static_cast<unsigned>(text.size()));
    const std::uint32_t unprintable = count_unprintable(text.data(), text.size());
    if (check_settings.hex_dump) {
        dump_hex(text.data(), text.size());
    } else {
        int last =
            '\n';  // an empty text leaves the START line closed (see decisions: empty comment)
        // On a terminal a control byte (a carriage return above all, which
        // moves the cursor back over the text) shows as '?'; a carriage return
        // goes through only into a pipe or a file (see decisions: control
        // bytes on a terminal).
        const bool terminal = console_text_on_terminal(out);
        for (const std::uint8_t c : text) {
            // Printable bytes, carriage returns and line feeds pass; every other byte becomes a
            // space.
            last = (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' ? c : ' ';
            // On a terminal, control bytes other than tab and line feed, a carriage return
            // included, become '?'.
            if (terminal && console_text_is_control(c) && c != '\t' && c != '\n') last = '?';
            page_putc(last, out);
        }
        // Closes the last line unless the text already ended with a line feed or carriage return.
        if (last != '\r' && last != '\n') page_putc('\n', out);
    }
    page_printf(out, "%s", end_text);
    // The unprintable count is always printed, 0 included, unlike the plain-text nitpick.
    page_printf(out, "   %u unprintable characters.\n", static_cast<unsigned>(unprintable));
    return CHECK_OK;
}

int check_application(FB_HANDLE* handle, int number) {
    std::FILE* out = check_settings.out_stream;

    page_printf(out, "APPLICATION EXTENSION BLOCK %d:\n", number);
    if (const int refused = refuse_order(BLOCK_APPLICATION)) return refused;
    GIF_APPEXT appext{};
    if (const STATUS status = gif_read_appext(handle, &appext); status != 0)
        return read_failed(status);
    record_application(appext);

    page_printf(out, "   application identifier:\n");
    // The identifier and authentication code are dumped at their fixed field sizes.
    dump_hex(appext.identifier, sizeof appext.identifier);
    page_printf(out, "   application authentication code:\n");
    dump_hex(appext.auth_code, sizeof appext.auth_code);
    page_printf(out, "   %d bytes of application data.\n", static_cast<int>(appext.data.size()));
    dump_hex(appext.data.data(), appext.data.size());
    return CHECK_OK;
}

int check_generic(FB_HANDLE* handle, int label, int number) {
    std::FILE* out = check_settings.out_stream;

    page_printf(out, "GENERIC EXTENSION BLOCK %d:\n", number);
    // The heading and the label are printed before the succession rule can stop the file.
    page_printf(out, "   extension block type %d\n", label);
    if (const int refused = refuse_order(BLOCK_GENERIC)) return refused;

    unsigned index = 0;
    std::uint32_t total = 0;
    std::vector<std::uint8_t> sub_block;
    for (;;) {
        // Sub-blocks are read until the empty one; through blocproc_read_failed an early end of
        // file gives CHECK_EARLY_EOF.
        if (const STATUS status = gif_read_sub_block(handle, &sub_block); status != 0) {
            return blocproc_read_failed(status);
        }
        if (sub_block.empty()) break;
        page_printf(out, "   BLOCK %u (%u bytes):\n", index,
                    static_cast<unsigned>(sub_block.size()));
        dump_hex(sub_block.data(), sub_block.size());
        // index counts only non-empty sub-blocks, e.g. 255, 255 and 10 bytes give "520 bytes of
        // data in 3 blocks".
        total += static_cast<std::uint32_t>(sub_block.size());
        ++index;
    }
    record_generic_totals(total, index);
    page_printf(out, "   totals: %lu bytes of data in %u blocks\n",
                static_cast<unsigned long>(total), index);
    return CHECK_OK;
}
