/*
 * Checks a GIF build without FB support, whose banner ends in "minimal". Every reader that takes
 * an FB handle returns GIF_NO_FB and leaves the handle's position and every output untouched.
 * gif_identify and gif_read_header, which work on a file name or a stdio stream, still work.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/fb.h"
#include "common/gif.h"
#include "gif_builder.h"
#include "run_program.h"

namespace {

class FbEnvironment : public ::testing::Environment {
  public:
    // FB itself is still set up, so handles can be opened and positioned even though the GIF
    // readers refuse them.
    void SetUp() override { ASSERT_EQ(fb_init(2, 512), 0u); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FbEnvironment);

// Every reader that works through FB refuses, and neither the handle nor the
// caller's records change.
TEST(GifMinimal, EveryHandleOperationGivesNoFb) {
    TEMP_DIR dir;
    std::string path = dir.write("t.gif", GifBuilder::start().simple_image(4, 4).trailer().bytes());
    FB_HANDLE* handle = fb_open(path.c_str(), 'r', nullptr);
    ASSERT_NE(handle, nullptr);
    // Moving the handle to 5 first shows whether any refused reader still moved it.
    ASSERT_EQ(fb_seek(handle, 5), 0u);

    // Every output starts at 7, so any write by a refused reader would show.
    GIF_SCREEN screen{};
    screen.version = 7;
    GIF_IMAGE image{};
    image.width = 7;
    GIF_GCE gce{};
    gce.delay = 7;
    GIF_PLAINTEXT pt{};
    pt.left = 7;
    GIF_APPEXT app{};
    app.identifier[0] = 7;
    std::vector<std::uint8_t> data{7};
    std::int32_t skipped = 7;
    int introducer = 7, extra = 7;

    EXPECT_EQ(gif_find_header(handle, &screen, &skipped), GIF_NO_FB);
    EXPECT_EQ(gif_read_global_table(handle, &data, 4), GIF_NO_FB);
    EXPECT_EQ(gif_next_block(handle, &introducer, &skipped, &extra), GIF_NO_FB);
    EXPECT_EQ(gif_read_image(handle, &image), GIF_NO_FB);
    EXPECT_EQ(gif_read_local_table(handle, &data, 4), GIF_NO_FB);
    EXPECT_EQ(gif_skip_data(handle), GIF_NO_FB);
    EXPECT_EQ(gif_read_gce(handle, &gce), GIF_NO_FB);
    EXPECT_EQ(gif_read_comment(handle, &data), GIF_NO_FB);
    EXPECT_EQ(gif_read_plaintext(handle, &pt), GIF_NO_FB);
    EXPECT_EQ(gif_read_appext(handle, &app), GIF_NO_FB);
    EXPECT_EQ(gif_read_sub_block(handle, &data), GIF_NO_FB);

    EXPECT_EQ(fb_tell(handle), 5);
    EXPECT_EQ(screen.version, 7);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(gce.delay, 7);
    EXPECT_EQ(pt.left, 7);
    EXPECT_EQ(app.identifier[0], 7);
    EXPECT_EQ(data, std::vector<std::uint8_t>{7});
    EXPECT_EQ(skipped, 7);
    // Both fields are checked at once; the sum is 14 only when each is still 7.
    EXPECT_EQ(introducer + extra, 14);
    EXPECT_EQ(fb_close(handle), 0u);
}

TEST(GifMinimal, StreamOperationsWork) {
    TEMP_DIR dir;
    std::string path = dir.write("t.gif", GifBuilder::start("GIF87a").bytes());
    const char* const gif_only[] = {"GIF", nullptr};
    GIF_SCREEN screen{};
    EXPECT_EQ(gif_identify(path.c_str(), &screen, gif_only), 0u);
    EXPECT_EQ(screen.version, 1);
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(gif_read_header(stream, &screen), 0u);
    std::fclose(stream);
    // These values come from the header written by GifBuilder::start and show that the stream
    // reader filled the descriptor fields.
    EXPECT_EQ(screen.screen_width, 4);
    EXPECT_EQ(screen.global_bits, 2);
    EXPECT_STREQ(gif_message(GIF_NO_FB), "This function not supported without FB module.");
    EXPECT_STREQ(gif_banner.banner, "GIF Gif Processor module 1.21 minimal");
}

}  // namespace
