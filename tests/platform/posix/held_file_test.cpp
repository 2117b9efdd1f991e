#include "platform/posix/held_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "run_program.h"

namespace {

// Reads a whole stream, as the readers do, byte by byte.
std::string drain(std::FILE* stream) {
    std::string bytes;
    for (int c; (c = std::fgetc(stream)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

// A held file whose first block is shorter than the file: the rest comes from
// the descriptor, seeks go anywhere, and every view starts at 0.
TEST(HeldFile, ViewsServeTheFirstBlockThenTheFile) {
    TEMP_DIR dir;
    std::string contents;
    for (int i = 0; i < 10000; ++i) contents += static_cast<char>('a' + i % 26);
    const std::string path = dir.write("f.bin", contents);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::uint8_t start[100];
    ASSERT_EQ(read(fd, start, sizeof start), 100);
    const HELD_FILE held{path.c_str(), fd, 10000, start, sizeof start};
    platform_hold_file(&held);

    std::FILE* view = platform_open_read(path.c_str());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(drain(view), contents);
    EXPECT_TRUE(std::feof(view));
    ASSERT_EQ(std::fseek(view, -1, SEEK_END), 0);
    EXPECT_EQ(std::fgetc(view), contents.back());
    ASSERT_EQ(std::fseek(view, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(view), 10000);
    EXPECT_NE(std::fseek(view, -20000, SEEK_CUR), 0);
    std::FILE* second = platform_held_view(path.c_str());
    ASSERT_NE(second, nullptr);
    char first[4] = {};
    EXPECT_EQ(std::fread(first, 1, 3, second), 3u);
    EXPECT_STREQ(first, "abc");
    EXPECT_EQ(std::fclose(second), 0);
    EXPECT_EQ(std::fclose(view), 0);

    // Other names open as ever; after the hold the name opens by itself.
    EXPECT_EQ(platform_held_view(dir.file("other").c_str()), nullptr);
    platform_hold_file(nullptr);
    EXPECT_EQ(platform_held_view(path.c_str()), nullptr);
    // The views did not close the holder's descriptor.
    EXPECT_EQ(close(fd), 0);
}

// The shared view is one stream for every held file: whatever the reader of
// one file left (a pushed-back byte, the end reached, bytes buffered), the
// next file reads from its own start.
TEST(HeldFile, SharedViewStartsAfreshForEachFile) {
    TEMP_DIR dir;
    const std::string first_path = dir.write("one.pgm", "P5 3 2 255\nabcdef");
    const std::string second_path = dir.write("two.gif", "GIF89a");
    // Both files fit their first block.
    std::uint8_t start[64];
    const auto hold = [&start](const std::string& path, int* fd) {
        *fd = open(path.c_str(), O_RDONLY);
        const ssize_t got = read(*fd, start, sizeof start);
        return HELD_FILE{path.c_str(), *fd, got, start, static_cast<std::size_t>(got)};
    };
    int fd = -1;
    const HELD_FILE first = hold(first_path, &fd);
    platform_hold_file(&first);
    EXPECT_EQ(platform_held_shared_view(second_path.c_str()), nullptr);
    std::FILE* view = platform_held_shared_view(first_path.c_str());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(drain(view), "P5 3 2 255\nabcdef");
    EXPECT_TRUE(std::feof(view));
    ASSERT_EQ(std::fseek(view, 1, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(view), '5');
    EXPECT_EQ(std::ungetc('x', view), 'x');
    close(fd);

    const HELD_FILE second = hold(second_path, &fd);
    platform_hold_file(&second);
    EXPECT_EQ(platform_held_shared_view(first_path.c_str()), nullptr);
    EXPECT_EQ(platform_held_shared_view(second_path.c_str()), view);
    EXPECT_FALSE(std::feof(view));
    EXPECT_FALSE(std::ferror(view));
    EXPECT_EQ(drain(view), "GIF89a");
    ASSERT_EQ(std::fseek(view, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(view), 6);
    platform_hold_file(nullptr);
    EXPECT_EQ(platform_held_shared_view(second_path.c_str()), nullptr);
    close(fd);
}

// A held file that lies wholly in memory has no descriptor: reading to the
// end, past it after a seek, and through the shared view must never ask the
// descriptor (a pread on -1 would show as a stream error), and the name need
// not exist on disk. The empty file too.
TEST(HeldFile, WholeFileInMemoryNeverReadsTheDescriptor) {
    const std::string contents = "GIF89a\x01\x00\x01\x00" + std::string(3000, '\x7f');
    const char* const name = "/nonexistent/in-memory.gif";
    const std::string empty;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.data());
    for (const std::string* held_bytes : {&contents, &empty}) {
        SCOPED_TRACE(held_bytes->size());
        const auto size = static_cast<std::int64_t>(held_bytes->size());
        const HELD_FILE held{name, -1, size, held_bytes->empty() ? nullptr : bytes,
                             held_bytes->size()};
        platform_hold_file(&held);
        for (const bool shared : {false, true}) {
            std::FILE* view = shared ? platform_held_shared_view(name) : platform_open_read(name);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(drain(view), *held_bytes);
            EXPECT_TRUE(std::feof(view));
            EXPECT_FALSE(std::ferror(view));
            ASSERT_EQ(std::fseek(view, 0, SEEK_END), 0);
            EXPECT_EQ(std::ftell(view), size);
            ASSERT_EQ(std::fseek(view, 100, SEEK_END), 0);
            EXPECT_EQ(std::fgetc(view), EOF);
            EXPECT_FALSE(std::ferror(view));
            if (!shared) {
                EXPECT_EQ(std::fclose(view), 0);
            }
        }
        platform_hold_file(nullptr);
    }
    EXPECT_EQ(platform_open_read(name), nullptr);
}

}  // namespace
