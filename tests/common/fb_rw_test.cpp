/*
 * Exercises the read/write build of the FB module. It covers open modes and the handle limit, byte
 * and block reads, seeks inside and outside the buffered window, buffered writes and how they
 * drain, attaching to stdio streams, the 32-bit offset limit and the status texts. A global
 * environment initialises the module once, and every test depends on those settings and closes its
 * handles. Several tests tell buffered bytes from file bytes by loading the buffer, replacing the
 * file on disk, and seeing which content a later read returns.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/fb.h"
#include "fb_test_util.h"
#include "run_program.h"

namespace {

// Buffer size 100 is raised to 512; at most 3 handles.
class FbEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_EQ(fb_init(3, 100), 0u); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FbEnvironment);

// This must match the effective size the environment produces; tests use it to find where one
// buffered block ends and the next is read from the file.
constexpr int buffer_size = 512;

// Opens for reading, loads the first buffer with one fb_getc, then replaces the
// file's content: bytes still served from the buffer are the old ones.
struct SWAPPED_FILE {
    // before is the content the buffer was loaded from and after is the content written over it,
    // so each byte read can be matched to one of them.
    std::string before, after;
    FB_HANDLE* handle = nullptr;
};

// Returns the handle still open, and callers wrap it in HANDLE_GUARD. These EXPECTs do not stop
// the test, so a failed open shows up later as a null handle.
SWAPPED_FILE open_and_swap(const TEMP_DIR& dir, std::size_t size) {
    SWAPPED_FILE f{fb_pattern(size, 0), fb_pattern(size, 1)};
    std::string path = dir.write("swap.bin", f.before);
    f.handle = fb_open(path.c_str(), 'r', nullptr);
    EXPECT_NE(f.handle, nullptr);
    EXPECT_EQ(fb_getc(f.handle), byte_at(f.before, 0));
    // Only the file on disk changes; the handle's buffer already holds offsets 0 to 511 of before.
    dir.write("swap.bin", f.after);
    return f;
}

TEST(FbInit, SecondInitIsRefusedAndKeepsTheFirstSettings) {
    // A second init fails; the checks below show that neither the buffer of 4096 nor the limit of
    // 5 took effect.
    EXPECT_EQ(fb_init(5, 4096), FB_REINIT);
    EXPECT_EQ(fb_last_status, FB_REINIT);

    TEMP_DIR dir;
    SWAPPED_FILE f = open_and_swap(dir, 5000);
    HANDLE_GUARD guard{f.handle};
    // Worked example: the buffer holds offsets 0..511, so offset 511 comes from before, and offset
    // 512 forces a new read that sees after.
    ASSERT_EQ(fb_seek(f.handle, buffer_size - 1), 0u);
    EXPECT_EQ(fb_getc(f.handle), byte_at(f.before, buffer_size - 1)) << "buffer is not 512";
    EXPECT_EQ(fb_getc(f.handle), byte_at(f.after, buffer_size)) << "buffer is not 512";

    std::string path = dir.write("x", "x");
    // With f still open, these two fill the limit of 3, so a fourth open must fail.
    HANDLE_GUARD second{fb_open(path.c_str(), 'r', nullptr)};
    HANDLE_GUARD third{fb_open(path.c_str(), 'r', nullptr)};
    EXPECT_NE(third.handle, nullptr);
    EXPECT_EQ(fb_open(path.c_str(), 'r', nullptr), nullptr) << "limit is not 3";
    EXPECT_EQ(fb_last_status, FB_NO_HANDLES);
}

TEST(FbOpen, ModesAndFailures) {
    TEMP_DIR dir;
    std::string existing = dir.write("data.bin", fb_pattern(700));
    std::filesystem::create_directory(dir.file("sub"));
    struct CASE {
        const char* what;
        std::string name;
        char mode;
        STATUS status;
    } cases[] = {
        {"upper-case R reads", existing, 'R', 0},
        {"a is not a mode", existing, 'a', FB_BAD_PARAM},
        {"missing file", dir.file("missing.gif"), 'r', FB_NOT_FOUND},
        {"a directory is no file", dir.file("sub"), 'r', FB_NOT_FOUND},
        {"upper-case W creates", dir.file("new.bin"), 'W', 0},
        {"writing into a missing directory", dir.file("none/new.bin"), 'w', FB_NOT_FOUND},
    };
    // Mode letters work in either case, while 'a' is refused. A directory and a missing parent
    // directory both report FB_NOT_FOUND.
    for (const CASE& c : cases) {
        // -7 shows whether fb_open wrote the size: the 'R' case gets 700, and the 'W' case leaves
        // -7 untouched.
        std::int32_t size = -7;
        FB_HANDLE* handle = fb_open(c.name.c_str(), c.mode, &size);
        EXPECT_EQ(fb_last_status, c.status) << c.what;
        EXPECT_EQ(handle != nullptr, c.status == 0) << c.what;
        if (handle != nullptr) {
            EXPECT_EQ(size, c.mode == 'R' ? 700 : -7) << c.what;
            EXPECT_EQ(fb_tell(handle), 0) << c.what;
            EXPECT_EQ(fb_close(handle), 0u) << c.what;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("new.bin")));
}

TEST(FbOpen, HandleLimitCountsOnlyOpenHandles) {
    TEMP_DIR dir;
    std::string path = dir.write("a", "abc");
    FB_HANDLE* handles[3];
    for (FB_HANDLE*& h : handles) {
        h = fb_open(path.c_str(), 'r', nullptr);
        ASSERT_NE(h, nullptr);
    }
    EXPECT_EQ(fb_open(path.c_str(), 'r', nullptr), nullptr);
    EXPECT_EQ(fb_last_status, FB_NO_HANDLES);
    // A failed open must not use up a handle either.
    EXPECT_EQ(fb_close(handles[0]), 0u);
    // This failed open happens while a slot is free; if it used up the slot, the reopen below
    // would fail.
    EXPECT_EQ(fb_open(dir.file("missing").c_str(), 'r', nullptr), nullptr);
    handles[0] = fb_open(path.c_str(), 'r', nullptr);
    EXPECT_NE(handles[0], nullptr);
    for (FB_HANDLE* h : handles) EXPECT_EQ(fb_close(h), 0u);
}

TEST(FbRead, GetcDeliversEveryByteThenEndOfFile) {
    TEMP_DIR dir;
    // The sizes 0, exactly one buffer, and one buffer plus a partial block cover the empty file
    // and both kinds of block ending.
    for (std::size_t size : {std::size_t{0}, std::size_t{512}, std::size_t{700}}) {
        std::string bytes = fb_pattern(size);
        HANDLE_GUARD h{fb_open(dir.write("f", bytes).c_str(), 'r', nullptr)};
        ASSERT_NE(h.handle, nullptr);
        std::string got;
        // fb_getc returns a byte as 0..255 and -1 at the end, so the loop stops only on a negative
        // value.
        for (int c; (c = fb_getc(h.handle)) >= 0;) got.push_back(static_cast<char>(c));
        EXPECT_EQ(got, bytes) << size;
        EXPECT_EQ(fb_last_status, FB_EOF) << size;
        EXPECT_EQ(fb_tell(h.handle), static_cast<std::int32_t>(size));
        EXPECT_EQ(fb_getc(h.handle), -1) << "end of file is sticky";
        EXPECT_EQ(fb_last_status, FB_EOF);
    }
}

TEST(FbRead, CountsShortReadsAndBadParameters) {
    TEMP_DIR dir;
    std::string bytes = fb_pattern(700);
    HANDLE_GUARD h{fb_open(dir.write("f", bytes).c_str(), 'r', nullptr)};
    char out[200] = {};

    ASSERT_EQ(fb_seek(h.handle, 650), 0u);
    // Asking for 100 bytes at offset 650 of 700 returns the 50 that exist, sets FB_EOF and leaves
    // the position at the end.
    EXPECT_EQ(fb_read(h.handle, out, 100), 50);
    EXPECT_EQ(fb_last_status, FB_EOF);
    EXPECT_EQ(std::string(out, 50), bytes.substr(650));
    EXPECT_EQ(fb_tell(h.handle), 700);

    // A zero or negative count, or a null handle, is a bad parameter rather than an empty read,
    // and returns 0.
    EXPECT_EQ(fb_read(h.handle, out, 0), 0);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    EXPECT_EQ(fb_read(h.handle, out, -5), 0);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    EXPECT_EQ(fb_read(nullptr, out, 1), 0);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
}

TEST(FbRead, ReadsLargerThanTheBufferKeepTheOrder) {
    TEMP_DIR dir;
    std::string bytes = fb_pattern(3000);
    HANDLE_GUARD h{fb_open(dir.write("f", bytes).c_str(), 'r', nullptr)};
    // Ten single-byte reads leave 502 bytes in the buffer, so the 2000-byte read must hand those
    // over first and then continue past the buffer in order.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(fb_getc(h.handle), byte_at(bytes, i));
    std::string out(2000, '\0');
    EXPECT_EQ(fb_read(h.handle, out.data(), 2000), 2000);
    EXPECT_EQ(fb_last_status, 0u);
    EXPECT_EQ(out, bytes.substr(10, 2000));
    EXPECT_EQ(fb_tell(h.handle), 2010);
    EXPECT_EQ(fb_getc(h.handle), byte_at(bytes, 2010));
    // Small reads straddling a buffer boundary.
    ASSERT_EQ(fb_seek(h.handle, 1020), 0u);
    std::string pieces;
    // From 1020, the ten 3-byte reads cover 1020..1049, so the read at 1023 crosses the boundary
    // at 1024, taking one byte from the old block and two from the next.
    for (int i = 0; i < 10; ++i) {
        char three[3];
        ASSERT_EQ(fb_read(h.handle, three, 3), 3);
        pieces.append(three, 3);
    }
    EXPECT_EQ(pieces, bytes.substr(1020, 30));
}

TEST(FbRead, ReadErrorIsNotEndOfFile) {
    TEMP_DIR dir;
    std::string path = dir.write("f", "abc");
    // A stream open only for writing cannot be read: every read fails.
    std::FILE* write_only = std::fopen(path.c_str(), "ab");
    ASSERT_NE(write_only, nullptr);
    ASSERT_EQ(std::fseek(write_only, 0, SEEK_SET), 0);
    HANDLE_GUARD h{fb_attach(write_only, 'r')};
    ASSERT_NE(h.handle, nullptr);
    // The failed read is reported as FB_ACCESS_ERROR, so callers can tell it apart from FB_EOF.
    EXPECT_EQ(fb_getc(h.handle), -1);
    EXPECT_EQ(fb_last_status, FB_ACCESS_ERROR);
    char out[10];
    EXPECT_EQ(fb_read(h.handle, out, 10), 0);
    EXPECT_EQ(fb_last_status, FB_ACCESS_ERROR);
}

TEST(FbSeek, InsideTheBufferNeedsNoStreamAccess) {
    TEMP_DIR dir;
    SWAPPED_FILE f = open_and_swap(dir, 2000);
    HANDLE_GUARD guard{f.handle};
    // All three offsets lie in the loaded block 0..511, and each byte matches before, so the seek
    // was served from the buffer without rereading the file.
    for (int target : {100, 0, buffer_size - 1}) {
        ASSERT_EQ(fb_seek(f.handle, target), 0u);
        EXPECT_EQ(fb_tell(f.handle), target);
        EXPECT_EQ(fb_getc(f.handle), byte_at(f.before, target)) << target;
    }
    // Exactly the offset just past the buffer: the next byte comes from the file.
    ASSERT_EQ(fb_seek(f.handle, buffer_size), 0u);
    EXPECT_EQ(fb_getc(f.handle), byte_at(f.after, buffer_size));
    // Once the block at 512 has been read, offset 3 is outside the current window, so it is read
    // again from the file and now yields after.
    ASSERT_EQ(fb_seek(f.handle, 3), 0u);
    EXPECT_EQ(fb_getc(f.handle), byte_at(f.after, 3));
}

// The buffer read in place: what fb_getc would give next, and a seek over it
// that needs no stream access.
TEST(FbRead, BufferedBytesInPlace) {
    TEMP_DIR dir;
    SWAPPED_FILE f = open_and_swap(dir, 2000);
    HANDLE_GUARD guard{f.handle};
    const std::uint8_t* bytes = nullptr;
    // After one fb_getc, 511 bytes are left, starting at offset 1, and bytes points at them
    // without copying.
    ASSERT_EQ(fb_buffered(f.handle, &bytes), buffer_size - 1);
    EXPECT_EQ(fb_last_status, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), buffer_size - 1),
              f.before.substr(1, buffer_size - 1));
    ASSERT_EQ(fb_seek(f.handle, buffer_size - 10), 0u);
    // At 502, the count left is 512 - 502 = 10. fb_buffered does not move the position, since
    // fb_getc still returns byte 502.
    EXPECT_EQ(fb_buffered(f.handle, &bytes), 10);
    EXPECT_EQ(bytes[0], byte_at(f.before, buffer_size - 10));
    EXPECT_EQ(fb_getc(f.handle), byte_at(f.before, buffer_size - 10));
    // Used up: nothing buffered until the next read loads the next block.
    ASSERT_EQ(fb_seek(f.handle, buffer_size), 0u);
    EXPECT_EQ(fb_buffered(f.handle, &bytes), 0);
    EXPECT_EQ(fb_getc(f.handle), byte_at(f.after, buffer_size));
    EXPECT_EQ(fb_buffered(f.handle, &bytes), buffer_size - 1);

    // A null output pointer and a write handle are both refused with FB_BAD_PARAM and a count of
    // 0.
    EXPECT_EQ(fb_buffered(f.handle, nullptr), 0);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    HANDLE_GUARD written{fb_open((dir.path() + "/w").c_str(), 'w', nullptr)};
    EXPECT_EQ(fb_buffered(written.handle, &bytes), 0);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
}

TEST(FbSeek, PastTheEndAndBeforeTheStart) {
    TEMP_DIR dir;
    HANDLE_GUARD h{fb_open(dir.write("f", fb_pattern(700)).c_str(), 'r', nullptr)};
    // A seek past the end succeeds, the read then reports end of file, and fb_tell still gives
    // 5000; a negative offset fails with FB_ACCESS_ERROR.
    EXPECT_EQ(fb_seek(h.handle, 5000), 0u);
    EXPECT_EQ(fb_getc(h.handle), -1);
    EXPECT_EQ(fb_last_status, FB_EOF);
    EXPECT_EQ(fb_tell(h.handle), 5000);
    EXPECT_EQ(fb_seek(h.handle, -1), FB_ACCESS_ERROR);
}

TEST(FbFlush, ReadHandleSkipsToTheNextBlock) {
    TEMP_DIR dir;
    std::string bytes = fb_pattern(1500);
    HANDLE_GUARD h{fb_open(dir.write("f", bytes).c_str(), 'r', nullptr)};
    EXPECT_EQ(fb_getc(h.handle), byte_at(bytes, 0));
    // On a read handle, flush drops the rest of the buffer, so the next byte comes from offset 512
    // rather than 1.
    EXPECT_EQ(fb_flush(h.handle), 0u);
    EXPECT_EQ(fb_getc(h.handle), byte_at(bytes, buffer_size));
}

TEST(FbWrite, SmallAndLargeWritesLandInOrder) {
    TEMP_DIR dir;
    std::string path = dir.file("out.bin");
    std::string a = fb_pattern(100, 1), b = fb_pattern(1000, 2), c = fb_pattern(300, 3);
    FB_HANDLE* h = fb_open(path.c_str(), 'w', nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fb_write(h, a.data(), 100), 0u);
    EXPECT_EQ(read_file(path), "") << "small writes are buffered";
    // This 1000-byte write is larger than the buffer, yet the file still ends as a, b, 'Z', c in
    // order; 100 + 1000 + 1 + 300 gives the position 1401.
    EXPECT_EQ(fb_write(h, b.data(), 1000), 0u);
    EXPECT_EQ(fb_putc(h, 'Z'), 0u);
    EXPECT_EQ(fb_write(h, c.data(), 300), 0u);
    EXPECT_EQ(fb_tell(h), 1401);
    EXPECT_EQ(fb_close(h), 0u);
    EXPECT_EQ(read_file(path), a + b + "Z" + c);
}

TEST(FbWrite, PutcAcrossManyBuffers) {
    TEMP_DIR dir;
    std::string path = dir.file("out.bin");
    std::string bytes = fb_pattern(1500);
    FB_HANDLE* h = fb_open(path.c_str(), 'w', nullptr);
    // 1500 bytes fill the 512-byte buffer twice, which putc must drain, and leave 476 bytes for
    // close to write.
    for (char c : bytes) ASSERT_EQ(fb_putc(h, static_cast<std::uint8_t>(c)), 0u);
    EXPECT_EQ(fb_close(h), 0u);
    EXPECT_EQ(read_file(path), bytes);
}

// Each case writes through one handle and compares the whole file.
TEST(FbWrite, SeeksInsideAndOutsideTheWindow) {
    using namespace std::string_literals;
    // Each case reopens out.bin with 'w', and every expected string is the whole file, so earlier
    // cases leave no trailing bytes behind.
    struct CASE {
        const char* what;
        void (*steps)(FB_HANDLE*);
        std::string expected;
    } cases[] = {
        {"overwrite after a seek back",
         [](FB_HANDLE* h) {
             fb_write(h, "abcdef", 6);
             // The seek back stays inside the buffered window, so XY replaces offsets 2 and 3 in
             // the buffer and the tail ef is kept.
             fb_seek(h, 2);
             fb_write(h, "XY", 2);
         },
         "abXYef"},
        {"bytes skipped by a seek forward are zero",
         [](FB_HANDLE* h) {
             fb_write(h, "ab", 2);
             fb_seek(h, 6);
             fb_putc(h, 'c');
         },
         "ab\0\0\0\0c"s},
        {"a write near the end of the window after a seek forward",
         [](FB_HANDLE* h) {
             // From 500, the 100 bytes reach 599, past the 512-byte window, so the write crosses a
             // block boundary; the first 500 bytes read back as zeros.
             fb_seek(h, 500);
             fb_write(h, std::string(100, 'w').data(), 100);
         },
         std::string(500, '\0') + std::string(100, 'w')},
        {"putc after a seek back inside a full buffer",
         [](FB_HANDLE* h) {
             for (int i = 0; i < buffer_size; ++i) fb_putc(h, 'a');
             // The buffer is exactly full at 512 bytes; putc at 3 replaces that byte instead of
             // adding one, so the file stays 512 bytes long.
             fb_seek(h, 3);
             fb_putc(h, 'X');
         },
         "aaaX" + std::string(buffer_size - 4, 'a')},
        {"a large write after a seek back",
         [](FB_HANDLE* h) {
             fb_write(h, "0123456789", 10);
             fb_seek(h, 4);
             // 600 bytes from offset 4 overwrite 4..9 and run past the buffer, and the final 'e'
             // makes the file 605 bytes long.
             fb_write(h, std::string(600, 'L').data(), 600);
             fb_putc(h, 'e');
         },
         "0123" + std::string(600, 'L') + "e"},
        {"flush keeps the position",
         [](FB_HANDLE* h) {
             fb_write(h, "abcdef", 6);
             fb_seek(h, 2);
             // The flush writes the buffered bytes but keeps the position at 2, so Z replaces c.
             fb_flush(h);
             fb_putc(h, 'Z');
         },
         "abZdef"},
        {"a seek outside the window drains first",
         [](FB_HANDLE* h) {
             fb_write(h, "abc", 3);
             // Offset 2000 is outside the window, so abc is drained first; seeking back to 1 then
             // puts Q over b in the file.
             fb_seek(h, 2000);
             fb_putc(h, 'd');
             fb_seek(h, 1);
             fb_putc(h, 'Q');
         },
         "aQc"s + std::string(1997, '\0') + "d"},
    };
    TEMP_DIR dir;
    for (const CASE& c : cases) {
        std::string path = dir.file("out.bin");
        FB_HANDLE* h = fb_open(path.c_str(), 'w', nullptr);
        ASSERT_NE(h, nullptr);
        c.steps(h);
        // The steps ignore every return value, so only the status left by the last call is
        // checked.
        EXPECT_EQ(fb_last_status, 0u) << c.what;
        EXPECT_EQ(fb_close(h), 0u) << c.what;
        EXPECT_EQ(read_file(path), c.expected) << c.what;
    }
}

TEST(FbWrite, EachHandleKindRefusesTheOtherKindsOperations) {
    TEMP_DIR dir;
    HANDLE_GUARD r{fb_open(dir.write("in", "abc").c_str(), 'r', nullptr)};
    HANDLE_GUARD w{fb_open(dir.file("out").c_str(), 'w', nullptr)};
    char byte = 'x';
    // Writing through a read handle and reading through a write handle both give FB_BAD_PARAM;
    // fb_getc and fb_read report it through fb_last_status because they return data.
    EXPECT_EQ(fb_write(r.handle, &byte, 1), FB_BAD_PARAM);
    EXPECT_EQ(fb_putc(r.handle, 'x'), FB_BAD_PARAM);
    EXPECT_EQ(fb_getc(w.handle), -1);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    EXPECT_EQ(fb_read(w.handle, &byte, 1), 0);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    EXPECT_EQ(fb_write(w.handle, &byte, 0), FB_BAD_PARAM);
    EXPECT_EQ(fb_write(w.handle, &byte, -1), FB_BAD_PARAM);
    EXPECT_EQ(fb_close(nullptr), FB_BAD_PARAM);
    EXPECT_EQ(fb_tell(nullptr), -1);
}

TEST(FbAttach, TakesOverAStreamAtItsPosition) {
    TEMP_DIR dir;
    std::string bytes = fb_pattern(100);
    std::FILE* in = std::fopen(dir.write("in", bytes).c_str(), "rb");
    ASSERT_EQ(std::fseek(in, 20, SEEK_SET), 0);
    FB_HANDLE* r = fb_attach(in, 'R');
    ASSERT_NE(r, nullptr);
    // The attached handle starts at the stream's current position, 20, not at 0.
    EXPECT_EQ(fb_tell(r), 20);
    EXPECT_EQ(fb_getc(r), byte_at(bytes, 20));
    EXPECT_EQ(fb_close(r), 0u);

    std::string out_path = dir.file("out");
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    std::fputs("head-", out);
    // The "head-" bytes written through stdio before the attach stay in front of body, so writing
    // continues after them.
    FB_HANDLE* w = fb_attach(out, 'w');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(fb_write(w, "body", 4), 0u);
    EXPECT_EQ(fb_close(w), 0u);
    EXPECT_EQ(read_file(out_path), "head-body");

    std::FILE* other = std::fopen(out_path.c_str(), "rb");
    // 'x' is no mode, and a null stream is refused in the same way.
    EXPECT_EQ(fb_attach(other, 'x'), nullptr);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    std::fclose(other);
    EXPECT_EQ(fb_attach(nullptr, 'r'), nullptr);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
}

// Offsets are 32-bit: a file of 2 GiB is refused instead of wrapping. The
// files are sparse and cost no disk space.
TEST(FbLimits, FilesOfTwoGibibytesAreRefused) {
    TEMP_DIR dir;
    std::string largest = dir.write("largest", "");
    std::string too_large = dir.write("too_large", "");
    // 0x7FFFFFFF is the largest signed 32-bit value, so this is the largest file accepted, and one
    // byte more is refused.
    std::filesystem::resize_file(largest, 0x7FFFFFFF);
    std::filesystem::resize_file(too_large, 0x80000000);

    std::int32_t size = 0;
    HANDLE_GUARD h{fb_open(largest.c_str(), 'r', &size)};
    ASSERT_NE(h.handle, nullptr);
    EXPECT_EQ(size, 0x7FFFFFFF);
    ASSERT_EQ(fb_seek(h.handle, 0x7FFFFFFE), 0u);
    EXPECT_EQ(fb_getc(h.handle), 0);
    EXPECT_EQ(fb_getc(h.handle), -1);
    EXPECT_EQ(fb_last_status, FB_EOF);

    EXPECT_EQ(fb_open(too_large.c_str(), 'r', &size), nullptr);
    EXPECT_EQ(fb_last_status, FB_ACCESS_ERROR);
    std::FILE* stream = std::fopen(too_large.c_str(), "rb");
    EXPECT_EQ(fb_attach(stream, 'r'), nullptr);
    EXPECT_EQ(fb_last_status, FB_ACCESS_ERROR);
    std::fclose(stream);

    // A write handle stops before its offsets would wrap.
    HANDLE_GUARD w{fb_open(dir.file("grow").c_str(), 'w', nullptr)};
    ASSERT_EQ(fb_seek(w.handle, 0x7FFFFFFE), 0u);
    // This write brings the position to 0x7FFFFFFF; the next byte would need offset 0x80000000, so
    // both putc and write fail.
    EXPECT_EQ(fb_putc(w.handle, 'a'), 0u);
    EXPECT_EQ(fb_putc(w.handle, 'b'), FB_ACCESS_ERROR);
    EXPECT_EQ(fb_write(w.handle, "cd", 2), FB_ACCESS_ERROR);
}

TEST(FbMessage, TextsOfItsOwnCodesOnly) {
    EXPECT_STREQ(fb_message(FB_EOF), "End of file.");
    EXPECT_STREQ(fb_message(FB_NO_BUFFER), "No memory for file buffer in FB module.");
    EXPECT_STREQ(fb_message(FB_BUG), "Internal error, should never happen.");
    EXPECT_EQ(fb_message(0x00020006), nullptr) << "GIF code with FB's low bits";
    // Setting a high bit on FB_EOF makes it none of the module's codes, so the lookup does not
    // simply mask off the low bits.
    EXPECT_EQ(fb_message(FB_EOF | 0x04000000), nullptr);
    EXPECT_EQ(fb_message(0x00010004), nullptr);
    EXPECT_STREQ(fb_banner.banner, "FB File Buffer module 1.2 Read/Write");
}

}  // namespace
