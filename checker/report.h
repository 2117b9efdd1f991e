// The checker's report layer and the state every block check shares: the
// settings chosen on the command line, the per-file state, block kinds and the
// succession rule, finding categories with their levels, check results, and the
// paging printers and dumps through which every report line is written.
// Library: picprobe_report (links zarvel_posix for the screen rows and the key).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Settings: given their values by the driver before the first file.
struct CHECK_SETTINGS {
    bool check_leading_junk = true;  // scan for the signature past leading junk
    bool decompress = true;          // off: only the block formatting is checked
    bool color_dump = false;         // dump every colour table after its summary
    int display_level = 1;           // 0..2: which findings are shown
    int exit_level = 1;              // 0..2: which findings stop the file
    bool verbose = false;            // one fact per line instead of compact lines
    bool hex_dump = false;           // texts as character-and-hex dumps
    bool paging = true;              // pause at each full screen
    std::FILE* out_stream = stdout;  // report lines and findings
    std::FILE* err_stream = stdout;  // status texts and "ERROR: " lines
    bool stdout_is_console = false;  // set by the driver at start
    std::int32_t page_length = 23;   // lines per page before a pause
    std::int64_t line_count = 0;     // newlines written since the last pause
};

extern CHECK_SETTINGS check_settings;

enum BLOCK_KIND : int {
    BLOCK_SCREEN = 0,
    BLOCK_GCE = 1,
    BLOCK_IMAGE = 2,
    BLOCK_PLAINTEXT = 3,
    BLOCK_GENERIC = 4,
    BLOCK_COMMENT = 5,
    BLOCK_APPLICATION = 6,
    BLOCK_TERMINATOR = 7,
};

// Per-file state shared by the block checks; check_state_reset starts a file.
struct CHECK_FILE_STATE {
    std::vector<std::uint8_t> global_table;  // RGB triples; empty when the file has none
    int global_colors = 0;                   // entries of the global table, 0 without one
    int global_bits = 0;                     // bits per index of the global table, 0 without one
    std::uint16_t screen_width = 0;
    std::uint16_t screen_height = 0;
    int transparency_index = -1;               // announced by a GCE and not yet consumed; -1 none
    BLOCK_KIND previous_block = BLOCK_SCREEN;  // last block accepted by check_block_order
};

extern CHECK_FILE_STATE check_state;

// Empties the per-file state and releases the global table: called before each
// file and after it.
void check_state_reset();

enum CHECK_RESULT : int {
    CHECK_OK = 0,
    CHECK_FAILED = 1,
    CHECK_EARLY_EOF = 2,
    CHECK_ERROR = 3,
    CHECK_TRAILING_JUNK = 4,
    CHECK_LEADING_JUNK = 5,
};

enum FINDING : int {
    FINDING_NITPICK = 0,
    FINDING_FASCINATING = 1,
    FINDING_VIOLATION = 2,
    FINDING_ANOMALY = 3,
};

// Whether the display level shows a finding of this category.
bool finding_shown(FINDING category);

// Whether the exit level makes a finding of this category stop the file.
bool finding_stops(FINDING category);

// Writes a finding (its whole text, category word included) on out_stream when
// it is shown, and tells whether it stops the file.
bool report_finding(FINDING category, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// printf to stream, counting the newlines written and pausing when the page is full.
int page_printf(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// putc to stream, counting a newline and pausing when the page is full.
int page_putc(int character, std::FILE* stream);

// The "---more---" prompt, only when standard output is the console and paging
// is on; Ctrl-C at the prompt ends the program as an interrupted program.
void page_pause();

// Page length for a terminal of the given rows (-1: unknown): rows - 2, and 23
// when that is outside 23..58.
std::int32_t page_length_for_rows(int rows);

// Sets page_length from the terminal on standard output; called once at start.
void page_setup();

// The key source of the pause; platform_wait_key unless a test replaces it.
extern int (*page_wait_key)();

// Character-and-hex dump of n bytes on out_stream, eight bytes per line.
void dump_hex(const std::uint8_t* bytes, std::size_t n);

// n RGB triples on out_stream, five per line.
void dump_colors(const std::uint8_t* table, std::size_t n);

// Bytes that are neither printable ASCII (0x20..0x7E) nor CR nor LF.
std::uint32_t count_unprintable(const std::uint8_t* text, std::size_t n);

// The name of a block kind as the succession message shows it.
const char* block_kind_name(BLOCK_KIND kind);

// 0 when kind may follow previous_block (which becomes kind); otherwise writes
// the succession ANOMALY on out_stream and returns 1, previous_block unchanged.
// An extension between a graphic control extension and its image is a
// VIOLATION instead: 1 only when the exit level stops for it, previous_block
// unchanged either way so the control still applies to the next image.
int check_block_order(BLOCK_KIND kind);
