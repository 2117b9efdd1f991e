// The copy of a rebuilt file from ranges of its input: the kernel's copy and
// the copy through the room must give the same bytes, whatever the pieces.
#include "stripper/rebuilt_ranges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "stripper/write_back.h"

namespace {

// Input of 2.5 MB (long ranges cross several write-back steps) in which every
// byte tells its offset apart from its neighbours'.
std::string input_bytes() {
    std::string bytes(2560 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    }
    return bytes;
}

struct PIECE {
    bool made;
    std::uint32_t from;  // input offset; unused for made bytes
    std::uint32_t length;
};

struct COPY_CASE {
    const char* what;
    std::vector<PIECE> pieces;
};

// The ranges of pieces (made bytes are 'M', 'N', ... by piece) and the bytes
// they stand for.
REBUILT_RANGES ranges_of(const std::vector<PIECE>& pieces, const std::string& input,
                         std::string* expected) {
    REBUILT_RANGES ranges;
    char mark = 'M';
    for (const PIECE& piece : pieces) {
        if (piece.made) {
            const std::string made(piece.length, mark++);
            ranges.add_made(made.data(), made.size());
            *expected += made;
        } else {
            ranges.add_input(piece.from, piece.length);
            *expected += input.substr(piece.from, piece.length);
        }
    }
    return ranges;
}

std::string copy_to_file(const TEMP_DIR& dir, const REBUILT_RANGES& ranges, bool* kernel_copy,
                         int out_flags, RANGE_COPY_RESULT* result) {
    const int in = open(dir.file("in").c_str(), O_RDONLY);
    const int out = open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | out_flags, 0600);
    // A room smaller than the pieces, so that every piece crosses it.
    std::vector<std::uint8_t> room(1000);
    *result = copy_rebuilt_ranges(in, out, ranges, room.data(), room.size(), kernel_copy);
    close(in);
    close(out);
    return read_file(dir.file("out"));
}

TEST(RebuiltRanges, KernelCopyAndRoomGiveTheSameBytes) {
    TEMP_DIR dir;
    const std::string input = input_bytes();
    dir.write("in", input);
    const COPY_CASE cases[] = {
        {"one long range", {{false, 0, 400 * 1024}}},
        {"made bytes only", {{true, 0, 13}, {true, 0, 2500}}},
        {"junk cut from the middle and the end",
         {{true, 0, 781}, {false, 781, 70000}, {false, 70100, 200000}, {true, 0, 1}}},
        {"short ranges between made bytes",
         {{true, 0, 3},
          {false, 10, 255},
          {true, 0, 9},
          {false, 300, 64 * 1024 - 1},
          {false, 300000, 64 * 1024},
          {true, 0, 1}}},
        {"ranges out of order", {{false, 200000, 100000}, {false, 0, 100000}}},
        {"a range across write-back steps, off their boundaries",
         {{true, 0, 1000}, {false, 811, 2 * 1024 * 1024 + 5000}, {true, 0, 1}}},
    };
    for (const COPY_CASE& c : cases) {
        std::string expected;
        const REBUILT_RANGES ranges = ranges_of(c.pieces, input, &expected);
        for (const bool kernel : {true, false}) {
            bool kernel_copy = kernel;
            RANGE_COPY_RESULT result;
            const std::string got = copy_to_file(dir, ranges, &kernel_copy, 0, &result);
            EXPECT_EQ(result.end, RANGE_COPY_END::DONE) << c.what;
            // Compared as a flag: a dump of megabytes says nothing useful.
            EXPECT_TRUE(got == expected) << c.what << (kernel ? ", kernel copy" : ", room");
        }
    }
}

// An output the kernel will not copy into (opened for appending) falls back
// to the room without losing or doubling a byte, and stays so.
TEST(RebuiltRanges, RefusedKernelCopyFallsBackToTheRoom) {
    TEMP_DIR dir;
    const std::string input = input_bytes();
    dir.write("in", input);
    std::string expected;
    const REBUILT_RANGES ranges =
        ranges_of({{true, 0, 20}, {false, 5, 300000}, {true, 0, 4}}, input, &expected);
    bool kernel_copy = true;
    RANGE_COPY_RESULT result;
    const std::string got = copy_to_file(dir, ranges, &kernel_copy, O_APPEND, &result);
    EXPECT_EQ(result.end, RANGE_COPY_END::DONE);
    EXPECT_FALSE(kernel_copy);
    EXPECT_TRUE(got == expected);
}

// A range past the end of the input (the file was cut since its walk) is not
// filled with anything.
TEST(RebuiltRanges, InputCutShortIsNamed) {
    TEMP_DIR dir;
    const std::string input = input_bytes();
    dir.write("in", input);
    REBUILT_RANGES ranges;
    ranges.add_input(static_cast<std::uint32_t>(input.size() - 100000), 200000);
    for (const bool kernel : {true, false}) {
        bool kernel_copy = kernel;
        RANGE_COPY_RESULT result;
        copy_to_file(dir, ranges, &kernel_copy, 0, &result);
        EXPECT_EQ(result.end, RANGE_COPY_END::INPUT_CUT) << kernel;
    }
}

TEST(RebuiltRanges, AdjacentPiecesJoinAndTheListIsBounded) {
    REBUILT_RANGES ranges;
    ranges.add_made("GIF", 3);
    ranges.add_made("89a", 3);
    ranges.add_input(100, 50);
    ranges.add_input(150, 50);
    ranges.add_input(201, 10);
    ASSERT_EQ(ranges.pieces().size(), 3u);
    EXPECT_EQ(ranges.pieces()[0].length, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ranges.made_bytes()), 6), "GIF89a");
    EXPECT_EQ(ranges.pieces()[1].length, 100u);
    EXPECT_EQ(ranges.pieces()[2].from, 201u);

    REBUILT_RANGES scattered;
    for (std::uint32_t i = 0; i < REBUILT_RANGES::piece_limit; ++i) scattered.add_input(2 * i, 1);
    EXPECT_FALSE(scattered.over_limit());
    scattered.add_made("!", 1);
    EXPECT_TRUE(scattered.over_limit());
}

// The write-back is started for whole steps only, never past what is written.
TEST(RebuiltRanges, WriteBackIsDueForWholeStepsOnly) {
    const off_t step = write_back_step;
    const struct {
        off_t started, written, due;
    } cases[] = {
        {0, 0, 0},           {0, step - 1, 0},    {0, step, step}, {0, 3 * step + 17, 3 * step},
        {step, step + 1, 0}, {2 * step, step, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_back_due(c.started, c.written), c.due) << c.started << " " << c.written;
    }
}

}  // namespace
