/*
 * Unit tests for the checker's report helpers: hex and colour dumps, unprintable counting,
 * block-order rules, finding levels and console paging. The helpers write through the global
 * check_settings, so CAPTURE redirects both streams to one temporary file and restores every
 * setting when it goes out of scope. FAKE_KEYS sets up 3-line paging and replaces the key wait
 * with a counter. It is declared after CAPTURE, so CAPTURE's restore undoes its settings. Each
 * case builds fresh objects so that no state leaks between cases.
 */
#include "checker/report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Points out_stream at a temporary file for the life of the object and gives
// back what was written; restores the settings afterwards.
class CAPTURE {
  public:
    // The whole settings struct is copied before redirection, so the destructor can undo every
    // field a test changes. line_count is zeroed so that page counting starts at the top of a
    // page.
    CAPTURE() : saved_(check_settings), file_(std::tmpfile()) {
        check_settings.out_stream = file_;
        check_settings.err_stream = file_;
        check_settings.line_count = 0;
    }
    // The file is closed first, then every setting is restored, including display_level,
    // exit_level and the paging fields.
    ~CAPTURE() {
        std::fclose(file_);
        check_settings = saved_;
    }
    // Output is flushed before rewinding so that buffered writes are in the file. The text is then
    // read from the start to EOF.
    std::string text() {
        std::fflush(file_);
        std::string out;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) out.push_back(static_cast<char>(c));
        return out;
    }

  private:
    CHECK_SETTINGS saved_;
    std::FILE* file_;
};

// Counts calls so paging tests can check how many prompts waited for a key.
int keys_pressed = 0;
int fake_key() {
    ++keys_pressed;
    return ' ';
}

// Paging of 3-line pages as set, with every key press counted, for the life of
// the object.
class FAKE_KEYS {
  public:
    // Uses a page length of 3 so a few lines fill a page. The key counter is reset for each
    // object.
    FAKE_KEYS(bool console, bool paging) {
        check_settings.stdout_is_console = console;
        check_settings.paging = paging;
        check_settings.page_length = 3;
        page_wait_key = fake_key;
        keys_pressed = 0;
    }
    // Only the key hook is cleared here. The settings are restored by CAPTURE.
    ~FAKE_KEYS() { page_wait_key = nullptr; }
    FAKE_KEYS(const FAKE_KEYS&) = delete;
    FAKE_KEYS& operator=(const FAKE_KEYS&) = delete;
};

// Backspaces over the 10-character "---more---" prompt, blanks it, then backspaces again, so the
// next output starts where the prompt was.
const std::string erase = std::string(10, '\b') + std::string(10, ' ') + std::string(10, '\b');

// Each byte takes 8 columns: its character (or a blank), a space, two hex digits and four spaces.
// Lines hold eight bytes, and only 0x21 to 0x7E show as characters.
TEST(DumpHex, CharactersAndHexEightPerLine) {
    const struct {
        const char* what;
        std::basic_string<std::uint8_t> bytes;
        std::string expected;
    } cases[] = {
        {"blank, space and DEL shown as blanks", {0x41, 0x20, 0x7F}, "A 41      20      7F    \n"},
        {"nothing for no bytes", {}, ""},
        {"a full line ends once",
         {'0', '1', '2', '3', '4', '5', '6', '7'},
         "0 30    1 31    2 32    3 33    4 34    5 35    6 36    7 37    \n"},
        {"a ninth byte opens a second line",
         {'!', '"', '#', '$', '%', '&', '\'', '(', 0xFF},
         "! 21    \" 22    # 23    $ 24    % 25    & 26    ' 27    ( 28    \n  FF    \n"},
        {"control bytes and 0x21, 0x7E limits",
         {0x00, 0x21, 0x7E, 0x0A},
         "  00    ! 21    ~ 7E      0A    \n"},
    };
    for (const auto& c : cases) {
        CAPTURE capture;
        dump_hex(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(capture.text(), c.expected) << c.what;
    }
}

// The table holds 6 triplets of values 0, 15, ..., 255. The count is given in triplets, so 6 wraps
// the sixth triplet onto a second line and 0 writes nothing.
TEST(DumpColors, FiveTriplesPerLine) {
    std::uint8_t table[3 * 6];
    for (int i = 0; i < 18; ++i) table[i] = static_cast<std::uint8_t>(i * 15);
    const std::string five =
        "   000/015/030   045/060/075   090/105/120   135/150/165   180/195/210\n";
    {
        CAPTURE capture;
        dump_colors(table, 5);
        EXPECT_EQ(capture.text(), five);
    }
    {
        CAPTURE capture;
        dump_colors(table, 6);
        EXPECT_EQ(capture.text(), five + "   225/240/255\n");
    }
    {
        CAPTURE capture;
        dump_colors(table, 0);
        EXPECT_EQ(capture.text(), "");
    }
}

// The first 5 bytes contain tab and 0xE9, giving 2. All 10 bytes add 0x7F, 0x1F and 0x00, giving
// 5. Space and '~' pass, as do CR and LF.
TEST(CountUnprintable, OnlyPrintableAsciiCrAndLfPass) {
    const std::uint8_t text[] = {'a', '\t', '\r', '\n', 0xE9, ' ', '~', 0x7F, 0x1F, 0x00};
    EXPECT_EQ(count_unprintable(text, 5), 2);
    EXPECT_EQ(count_unprintable(text, sizeof text), 5);
    EXPECT_EQ(count_unprintable(text, 0), 0);
}

TEST(BlockOrder, SuccessionRule) {
    // An extension between a graphic control extension and its image is a
    // violation that stops the file only from exit level 1; the control stays
    // the previous block either way. Every other refusal is an anomaly.
    const struct {
        const char* what;
        BLOCK_KIND previous;
        BLOCK_KIND next;
        int exit_level;
        int result;
        BLOCK_KIND after;
        const char* message;
    } cases[] = {
        {"image after the screen", BLOCK_SCREEN, BLOCK_IMAGE, 1, 0, BLOCK_IMAGE, ""},
        {"terminator right after the screen", BLOCK_SCREEN, BLOCK_TERMINATOR, 1, 0,
         BLOCK_TERMINATOR, ""},
        {"GCE before an image", BLOCK_GCE, BLOCK_IMAGE, 1, 0, BLOCK_IMAGE, ""},
        {"GCE before plain text", BLOCK_GCE, BLOCK_PLAINTEXT, 1, 0, BLOCK_PLAINTEXT, ""},
        {"GCE before a comment", BLOCK_GCE, BLOCK_COMMENT, 1, 1, BLOCK_GCE,
         "VIOLATION: a comment extension cannot follow a graphic control extension\n"},
        {"GCE before a comment, exit level 0", BLOCK_GCE, BLOCK_COMMENT, 0, 0, BLOCK_GCE,
         "VIOLATION: a comment extension cannot follow a graphic control extension\n"},
        {"GCE before a generic extension, exit level 0", BLOCK_GCE, BLOCK_GENERIC, 0, 0, BLOCK_GCE,
         "VIOLATION: a generic extension cannot follow a graphic control extension\n"},
        {"two GCEs", BLOCK_GCE, BLOCK_GCE, 0, 1, BLOCK_GCE,
         "ANOMALY: a graphic control extension cannot follow a graphic control extension\n"},
        {"GCE before the terminator", BLOCK_GCE, BLOCK_TERMINATOR, 0, 1, BLOCK_GCE,
         "ANOMALY: a terminator cannot follow a graphic control extension\n"},
        {"GCE before an application extension", BLOCK_GCE, BLOCK_APPLICATION, 1, 1, BLOCK_GCE,
         "VIOLATION: a application extension cannot follow a graphic control extension\n"},
        {"GCE before an application extension, exit level 0", BLOCK_GCE, BLOCK_APPLICATION, 0, 0,
         BLOCK_GCE,
         "VIOLATION: a application extension cannot follow a graphic control extension\n"},
        {"GCE after a comment", BLOCK_COMMENT, BLOCK_GCE, 1, 0, BLOCK_GCE, ""},
        {"generic after an application extension", BLOCK_APPLICATION, BLOCK_GENERIC, 1, 0,
         BLOCK_GENERIC, ""},
    };
    // Each case gets a fresh state from check_state_reset, and then the previous block is forced
    // to the case's value.
    for (const auto& c : cases) {
        CAPTURE capture;
        check_settings.display_level = 0;  // anomalies and violations are shown at every level
        check_settings.exit_level = c.exit_level;
        check_state_reset();
        check_state.previous_block = c.previous;
        EXPECT_EQ(check_block_order(c.next), c.result) << c.what;
        EXPECT_EQ(check_state.previous_block, c.after) << c.what;
        EXPECT_EQ(capture.text(), c.message) << c.what;
    }
    check_settings.exit_level = 1;
}

// Fills fields with non-default values to show that reset clears each one: previous block back to
// the screen, no transparency (-1) and an empty global table.
TEST(BlockOrder, ResetStartsAFileAfterTheScreen) {
    check_state.previous_block = BLOCK_GCE;
    check_state.transparency_index = 5;
    check_state.global_table.assign(12, 1);
    check_state_reset();
    EXPECT_EQ(check_state.previous_block, BLOCK_SCREEN);
    EXPECT_EQ(check_state.transparency_index, -1);
    EXPECT_TRUE(check_state.global_table.empty());
}

// Setting the display and exit levels equal shows that the thresholds differ. Fascinating findings
// appear from level 1 but stop only at 2, while violations both appear and stop from 1.
TEST(Findings, DisplayAndExitLevels) {
    // shown[level] and stops[level] for levels 0, 1, 2.
    const struct {
        FINDING category;
        const char* text;
        bool shown[3];
        bool stops[3];
    } cases[] = {
        {FINDING_NITPICK, "\nNITPICK: n\n", {false, false, true}, {false, false, false}},
        {FINDING_FASCINATING, "\nFASCINATING: f\n", {false, true, true}, {false, false, true}},
        {FINDING_VIOLATION, "\nVIOLATION: v\n", {true, true, true}, {false, true, true}},
        {FINDING_ANOMALY, "\nANOMALY: a\n", {true, true, true}, {true, true, true}},
    };
    for (const auto& c : cases) {
        for (int level = 0; level < 3; ++level) {
            CAPTURE capture;
            check_settings.display_level = level;
            check_settings.exit_level = level;
            // The leading newline comes from the text passed through "%s", so the expected output
            // carries it as well.
            EXPECT_EQ(report_finding(c.category, "%s", c.text), c.stops[level]) << c.text << level;
            EXPECT_EQ(capture.text(), c.shown[level] ? c.text : "") << c.text << level;
        }
    }
}

// From 26 to 60 rows the page length is rows minus 2, for example 26 gives 24 and 60 gives 58. Any
// other value, including -1, 25 and 61, falls back to 23.
TEST(Paging, PageLengthFromTheTerminalRows) {
    const std::pair<int, int> cases[] = {{-1, 23}, {0, 23},  {24, 23}, {25, 23}, {26, 24},
                                         {50, 48}, {60, 58}, {61, 23}, {500, 23}};
    for (const auto& [rows, length] : cases) EXPECT_EQ(page_length_for_rows(rows), length) << rows;
}

TEST(Paging, PausesOnTheConsoleWhenThePageIsFull) {
    CAPTURE capture;
    const FAKE_KEYS keys(true, true);
    for (int i = 0; i < 4; ++i) page_printf(check_settings.out_stream, "line %d\n", i);
    EXPECT_EQ(keys_pressed, 1);
    EXPECT_EQ(check_settings.line_count, 0);
    // Several newlines in one message go past the page length before the pause.
    page_printf(check_settings.out_stream, "a\nb\nc\nd\ne\n");
    EXPECT_EQ(keys_pressed, 2);
    page_putc('x', check_settings.out_stream);
    // 'x' adds no line. The fourth newline after it passes the page length and brings up the third
    // prompt.
    for (int i = 0; i < 4; ++i) page_putc('\n', check_settings.out_stream);
    EXPECT_EQ(keys_pressed, 3);
    EXPECT_EQ(capture.text(), "line 0\nline 1\nline 2\nline 3\n---more---" + erase +
                                  "a\nb\nc\nd\ne\n---more---" + erase + "x\n\n\n\n---more---" +
                                  erase);
}

// Paging needs both a console and paging switched on. Lines are still counted without pausing, 100
// here.
TEST(Paging, NeverPausesOffTheConsoleOrWithPagingOff) {
    const std::pair<bool, bool> cases[] = {{false, true}, {true, false}, {false, false}};
    for (const auto& [console, paging] : cases) {
        CAPTURE capture;
        const FAKE_KEYS keys(console, paging);
        for (int i = 0; i < 100; ++i) page_printf(check_settings.err_stream, "%d\n", i);
        EXPECT_EQ(keys_pressed, 0);
        EXPECT_EQ(check_settings.line_count, 100);
        EXPECT_EQ(capture.text().find("---more---"), std::string::npos);
    }
}

// The return value is the character count: 5000 plus '<', '>' and newline gives 5003. A message
// longer than any small buffer must still be written in full and counted as one line.
TEST(Paging, LongMessagesAreWrittenWhole) {
    CAPTURE capture;
    const std::string long_text(5000, 'z');
    EXPECT_EQ(page_printf(check_settings.out_stream, "<%s>\n", long_text.c_str()), 5003);
    EXPECT_EQ(capture.text(), "<" + long_text + ">\n");
    EXPECT_EQ(check_settings.line_count, 1);
}

// A page length of 1 makes "1\n2\n" reach the prompt. The key returned is 3, the Ctrl-C character,
// which must raise SIGINT. The _Exit(0) is reached only if no signal was raised, and exiting with
// status 0 would fail the death test.
TEST(PagingDeathTest, CtrlCAtThePromptInterruptsTheProgram) {
    EXPECT_EXIT(
        {
            check_settings.out_stream = std::tmpfile();
            check_settings.stdout_is_console = true;
            check_settings.paging = true;
            check_settings.page_length = 1;
            page_wait_key = [] { return 3; };
            page_printf(check_settings.out_stream, "1\n2\n");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

}  // namespace
