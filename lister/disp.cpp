#include "lister/disp.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "common/console_text.h"
#include "lister/fm.h"
#include "lister/line_out.h"
#include "lister/listing_figures.h"
#include "lister/options.h"

const MODULE_BANNER zardisp_banner = ZARVEL_BANNER("ZARDISP Zarvel list program display 1.1");

void disp_print_type(FORMAT_ID id, const char* family_name) {
    const char* name = fm_type_name(id);
    const LINE_OUT out;
    out.text_left(name ? name : family_name, 8);  // "%-8s "
    out.ch(' ');
}

void disp_print_size(long length, unsigned long width, unsigned long height) {
    const LINE_OUT out;
    out.number(length, 6);  // "%6ld %4lu x %4lu"
    out.ch(' ');
    out.number(width, 4);
    out.text(" x ");
    out.number(height, 4);
}

void disp_print_name(const char* stored_name, int tail_width) {
    const int width = output_width;
    const LINE_OUT out;
    // On a terminal, control bytes in the name show as '?' (see decisions:
    // control bytes on a terminal); a newline does everywhere, so that one
    // record stays one line (see decisions: long names into a pipe).
    std::string shown = console_text_name(stdout, stored_name);
    for (char& c : shown) {
        if (c == '\n') c = '?';
    }
    const char* name = shown.c_str();
    const std::string_view name_text(name);
    if (list_flags & LIST_STRIP_DIRS) {
        const char* last = name;
        for (const char* p = name; *p != '\0'; ++p) {
            if (*p == '\\' || *p == ':' || *p == '/') last = p + 1;
        }
        const int blanks = width - 53 - tail_width;
        out.blanks(blanks);  // "%*s%-12s\n" with "" and the last part
        out.text_left(last, 12);
        out.ch('\n');
        return;
    }
    const int field = width - 41 - tail_width;
    if (field <= 0) {
        // The tail already passes the name column. See decisions: a tail wider
        // than the line.
        out.text(name_text);  // "%s\n"
        out.ch('\n');
    } else if (name_text.size() < static_cast<std::size_t>(field)) {
        out.text_right(name_text, field);  // "%*s\n"
        out.ch('\n');
    } else if (!width_option_given && !console_text_on_terminal(stdout)) {
        // Into a pipe one record is one line (see decisions: long names into
        // a pipe).
        out.ch(' ');  // " %s\n"
        out.text(name_text);
        out.ch('\n');
    } else {
        out.text("\n     ");  // "\n     %*s\n"
        out.text_right(name_text, width - 6);
        out.ch('\n');
    }
}

void gif_flags(const GIF_SCREEN* screen, int last_byte, char letters[4]) {
    const bool is_89a = screen->format == FMT_GIF && screen->version == (GIF89A & 0xFFFF);
    letters[0] = last_byte == 0x3B ? '-' : 'E';
    letters[1] = screen->has_global_table != 0 ? 'G' : '-';
    letters[2] = is_89a ? (screen->global_sorted ? 'S' : '-') : ' ';
    letters[3] = '\0';
}

std::optional<std::int64_t> gif_compression(const GIF_SCREEN* screen, std::int32_t length) {
    // Done in 64 bits: the 32-bit products overflow for large files and screens,
    // and a zero raw size has no figure. See decisions: GIF compression figure.
    const long long raw = static_cast<long long>(screen->screen_width) * screen->screen_height *
                          screen->global_bits / 8;
    if (screen->has_global_table == 0 || raw == 0) return std::nullopt;
    return static_cast<long long>(length) * 100 / raw;
}

void disp_print_compression(std::optional<std::int64_t> figure, int trailing_blanks) {
    const LINE_OUT out;
    if (figure) {
        out.text("C~");  // "C~%-3lld"
        out.number_left(static_cast<long long>(*figure), 3);
        out.blanks(trailing_blanks);
    } else {
        out.text("C~--");
        out.blanks(trailing_blanks + 1);
    }
}

void disp_gif_line(const GIF_SCREEN* screen, std::FILE* stream, const char* name,
                   std::int32_t length) {
    const FORMAT_ID id = (static_cast<FORMAT_ID>(screen->format) << 16) |
                         static_cast<std::uint16_t>(screen->version);
    disp_print_type(id, "GIF");

    const LINE_OUT out;
    int last = EOF;
    if (std::fseek(stream, -1L, SEEK_END) != 0) {
        out.text("\nERROR: Error seeking in file ");  // "\nERROR: Error seeking in file %s\n"
        out.text(name);
        out.ch('\n');
        return;
    }
    last = std::getc(stream);
    if (last == EOF) {
        out.text("\nERROR: Error reading file ");  // "\nERROR: Error reading file %s\n"
        out.text(name);
        out.ch('\n');
        return;
    }

    const bool is_89a = id == GIF89A;
    const bool global = screen->has_global_table != 0;
    char letters[4];
    gif_flags(screen, last, letters);
    out.text(letters);  // "%s"
    out.text("  ");     // "  %6ld"
    out.number(static_cast<long>(length), 6);
    out.ch(' ');  // " %4u x %4u @ "
    out.number(static_cast<unsigned>(screen->screen_width), 4);
    out.text(" x ");
    out.number(static_cast<unsigned>(screen->screen_height), 4);
    out.text(" @ ");
    if (global) {
        out.number_left(1 << screen->global_bits, 3);  // "%-3d"
    } else {
        out.text("---");
    }
    out.text("   ");

    disp_print_compression(gif_compression(screen, length), 0);
    int tail_width = 6;
    if (is_89a) {
        if (screen->aspect == 0) {
            out.text(" ASnone ");
        } else {
            out.text(" AS");  // " AS%02d/64"
            out.number_zero(static_cast<int>(screen->aspect), 2);
            out.text("/64");
        }
        tail_width = 14;
    }
    disp_print_name(name, tail_width);
}
