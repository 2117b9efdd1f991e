#include "lister/disp.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "common/console_text.h"
#include "lister/fm.h"
#include "lister/listing_figures.h"
#include "lister/options.h"

const MODULE_BANNER zardisp_banner = ZARVEL_BANNER("ZARDISP Zarvel list program display 1.1");

void disp_print_type(FORMAT_ID id, const char* family_name) {
    const char* name = fm_type_name(id);
    std::printf("%-8s ", name ? name : family_name);
}

void disp_print_name(const char* stored_name, int tail_width) {
    const int width = output_width;
    // On a terminal, control bytes in the name show as '?' (see decisions:
    // control bytes on a terminal); a newline does everywhere, so that one
    // record stays one line (see decisions: long names into a pipe).
    std::string shown = console_text_name(stdout, stored_name);
    for (char& c : shown) {
        if (c == '\n') c = '?';
    }
    const char* name = shown.c_str();
    if (list_flags & LIST_STRIP_DIRS) {
        const char* last = name;
        for (const char* p = name; *p != '\0'; ++p) {
            if (*p == '\\' || *p == ':' || *p == '/') last = p + 1;
        }
        const int blanks = width - 53 - tail_width;
        std::printf("%*s%-12s\n", blanks > 0 ? blanks : 0, "", last);
        return;
    }
    const int field = width - 41 - tail_width;
    if (field <= 0) {
        // The tail already passes the name column. See decisions: a tail wider
        // than the line.
        std::printf("%s\n", name);
    } else if (std::strlen(name) < static_cast<std::size_t>(field)) {
        std::printf("%*s\n", field, name);
    } else if (!width_option_given && !console_text_on_terminal(stdout)) {
        // Into a pipe one record is one line (see decisions: long names into
        // a pipe).
        std::printf(" %s\n", name);
    } else {
        std::printf("\n     %*s\n", width - 6, name);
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

void disp_gif_line(const GIF_SCREEN* screen, std::FILE* stream, const char* name,
                   std::int32_t length) {
    const FORMAT_ID id = (static_cast<FORMAT_ID>(screen->format) << 16) |
                         static_cast<std::uint16_t>(screen->version);
    disp_print_type(id, "GIF");

    int last = EOF;
    if (std::fseek(stream, -1L, SEEK_END) != 0) {
        std::printf("\nERROR: Error seeking in file %s\n", name);
        return;
    }
    last = std::getc(stream);
    if (last == EOF) {
        std::printf("\nERROR: Error reading file %s\n", name);
        return;
    }

    const bool is_89a = id == GIF89A;
    const bool global = screen->has_global_table != 0;
    char letters[4];
    gif_flags(screen, last, letters);
    std::printf("%s", letters);
    std::printf("  %6ld", static_cast<long>(length));
    std::printf(" %4u x %4u @ ", static_cast<unsigned>(screen->screen_width),
                static_cast<unsigned>(screen->screen_height));
    if (global) {
        std::printf("%-3d", 1 << screen->global_bits);
    } else {
        std::printf("---");
    }
    std::printf("   ");

    if (const auto figure = gif_compression(screen, length)) {
        std::printf("C~%-3lld", static_cast<long long>(*figure));
    } else {
        std::printf("C~-- ");
    }
    int tail_width = 6;
    if (is_89a) {
        if (screen->aspect == 0) {
            std::printf(" ASnone ");
        } else {
            std::printf(" AS%02d/64", screen->aspect);
        }
        tail_width = 14;
    }
    disp_print_name(name, tail_width);
}
