/*
 * Tests the read-only build of the FB buffered-file module, which the banner identifies. Opening
 * or attaching for writing fails with FB_BAD_PARAM, and writes through a read handle return
 * FB_READ_ONLY, while reading, seeking and flushing work as usual. Handles over caller memory from
 * fb_attach_memory are covered too. A global environment initialises the module once with two
 * handles of 512 bytes before any test runs. Each test closes what it opens through HANDLE_GUARD
 * or FB_OWNER, so both slots are free for the next test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/fb.h"
#include "common/fb_owner.h"
#include "fb_test_util.h"
#include "run_program.h"

namespace {

class FbEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_EQ(fb_init(2, 512), 0u); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FbEnvironment);

TEST(FbReadOnly, WritingIsRefusedAndNothingIsWritten) {
    TEMP_DIR dir;
    std::string path = dir.write("f", "original");

    EXPECT_EQ(fb_open(path.c_str(), 'w', nullptr), nullptr);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    EXPECT_EQ(read_file(path), "original") << "the refused open must not truncate";

    std::FILE* stream = std::fopen(path.c_str(), "r+b");
    EXPECT_EQ(fb_attach(stream, 'w'), nullptr);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    std::fclose(stream);

    HANDLE_GUARD h{fb_open(path.c_str(), 'r', nullptr)};
    ASSERT_NE(h.handle, nullptr);
    // On a read handle this build answers FB_READ_ONLY, where the read/write build answers
    // FB_BAD_PARAM for the same call.
    EXPECT_EQ(fb_write(h.handle, "xx", 2), FB_READ_ONLY);
    EXPECT_EQ(fb_putc(h.handle, 'x'), FB_READ_ONLY);
    EXPECT_EQ(fb_last_status, FB_READ_ONLY);
    EXPECT_EQ(read_file(path), "original");
    EXPECT_STREQ(fb_banner.banner, "FB File Buffer module 1.2 Read-Only");
}

TEST(FbReadOnly, ReadingSeekingAndFlushingWork) {
    TEMP_DIR dir;
    std::string bytes = fb_pattern(1200);
    std::int32_t size = 0;
    HANDLE_GUARD h{fb_open(dir.write("f", bytes).c_str(), 'r', &size)};
    ASSERT_NE(h.handle, nullptr);
    EXPECT_EQ(size, 1200);
    std::string out(600, '\0');
    EXPECT_EQ(fb_read(h.handle, out.data(), 600), 600);
    EXPECT_EQ(out, bytes.substr(0, 600));
    EXPECT_EQ(fb_seek(h.handle, 5), 0u);
    EXPECT_EQ(fb_getc(h.handle), byte_at(bytes, 5));
    // Flushing a read handle is allowed; the seek to 1199 that follows must still land on the
    // right byte.
    EXPECT_EQ(fb_flush(h.handle), 0u);
    EXPECT_EQ(fb_seek(h.handle, 1199), 0u);
    EXPECT_EQ(fb_getc(h.handle), byte_at(bytes, 1199));
    EXPECT_EQ(fb_getc(h.handle), -1);
    EXPECT_EQ(fb_last_status, FB_EOF);
    EXPECT_EQ(fb_close(h.release()), 0u);
}

// A handle over bytes in memory reads as a file of those bytes would, and
// leaves them as they are.
TEST(FbMemory, ReadsLikeAFileOfTheSameBytes) {
    const std::string bytes = fb_pattern(1200);
    const std::string kept = bytes;
    FB_OWNER h(fb_attach_memory(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    ASSERT_NE(h, nullptr);
    std::string out(700, '\0');
    EXPECT_EQ(fb_read(h.get(), out.data(), 700), 700);
    EXPECT_EQ(out, bytes.substr(0, 700));
    EXPECT_EQ(fb_tell(h.get()), 700);
    EXPECT_EQ(fb_seek(h.get(), 3), 0u);
    EXPECT_EQ(fb_getc(h.get()), byte_at(bytes, 3));
    EXPECT_EQ(fb_seek(h.get(), 1199), 0u);
    EXPECT_EQ(fb_getc(h.get()), byte_at(bytes, 1199));
    EXPECT_EQ(fb_getc(h.get()), -1);
    EXPECT_EQ(fb_last_status, FB_EOF);
    EXPECT_EQ(fb_write(h.get(), "xx", 2), FB_READ_ONLY);
    EXPECT_EQ(fb_close(h.release()), 0u);
    // The handle only read the bytes: the string is unchanged after the refused write and the
    // close.
    EXPECT_EQ(bytes, kept);
}

TEST(FbMemory, EmptyAndBadBuffers) {
    FB_OWNER empty(fb_attach_memory(nullptr, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(fb_getc(empty.get()), -1);
    EXPECT_EQ(fb_last_status, FB_EOF);
    // A null pointer is accepted only with length 0; a nonzero length with no bytes, or a negative
    // length, is refused.
    EXPECT_EQ(fb_attach_memory(nullptr, 5), nullptr);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
    EXPECT_EQ(fb_attach_memory("x", -1), nullptr);
    EXPECT_EQ(fb_last_status, FB_BAD_PARAM);
}

}  // namespace
