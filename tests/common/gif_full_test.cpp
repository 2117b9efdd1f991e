/*
 * Exercises the GIF reader against files built byte by byte. Each test writes bytes to a temporary
 * file, opens it through FB with GifFile, and checks the statuses, records and handle positions
 * that the readers leave. The header is read both from a plain stdio stream and through an FB
 * handle whose scan can step over leading junk. Each later reader starts where the previous one
 * left the handle, so walk chains them in file order. The damaged-file test feeds that same walk
 * randomly corrupted copies of a sound file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/fb.h"
#include "common/gif.h"
#include "gif_builder.h"
#include "run_program.h"

namespace {

using namespace std::string_literals;

// A small buffer so that joined data and junk scans cross buffer boundaries.
class FbEnvironment : public ::testing::Environment {
  public:
    // The junk cases that place bytes at offsets 509 and 511 are aimed at the end of a 512-byte
    // buffer, so they depend on this second argument.
    void SetUp() override { ASSERT_EQ(fb_init(5, 512), 0u); }
};
// Registering the environment makes fb_init run once before any test in this binary; gtest owns
// the object from here on.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FbEnvironment);

// Bytes written to a temporary file and opened through FB for reading.
class GifFile {
  public:
    // path_ is built from dir_ and handle_ from path_, so these members must stay declared in the
    // order dir_, path_, handle_. A failed open only records a failure, and the test goes on with
    // a null handle.
    explicit GifFile(const std::string& bytes)
        : path_(dir_.write("t.gif", bytes)), handle_(fb_open(path_.c_str(), 'r', nullptr)) {
        EXPECT_NE(handle_, nullptr);
    }
    // The handle is closed in the body, before the members are destroyed, so the file is closed
    // before its temporary directory goes away.
    ~GifFile() { fb_close(handle_); }
    // Copying is refused so that two objects never close the same handle.
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    FB_HANDLE* handle() const { return handle_; }
    const std::string& path() const { return path_; }
    // Tests read the next byte after a reader returns to prove the reader stopped exactly at the
    // end of its block.
    int next_byte() const { return fb_getc(handle_); }

  private:
    TEMP_DIR dir_;
    std::string path_;
    FB_HANDLE* handle_;
};

// Converts read data to a string so it can be compared with or appended to text.
std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Seven descriptor bytes without a 'G', so that no junk scan finds one in them.
const std::string descriptor = "\x0A\x00\x0B\x00\x80\x01\x00"s;

// The same table holds for the stream reader (from offset 0) and for the junk
// scan, which meets the same signature at offset 0.
TEST(GifSignature, VersionsAndTruncationThroughStreamAndHandle) {
    // A version of 1 means GIF87a and 2 means GIF89a; 0 means none was recognised. Where the
    // signature is good but the descriptor is cut, the version is still set, as in the last case,
    // which has status GIF_EARLY_EOF and version 2.
    struct CASE {
        const char* what;
        std::string bytes;
        STATUS status;
        std::int16_t version;
    } cases[] = {
        {"GIF87a", "GIF87a" + descriptor, 0, 1},
        {"GIF89a", "GIF89a" + descriptor, 0, 2},
        {"unknown version", "GIF89b" + descriptor, GIF_NOT_GIF, 0},
        {"lower case", "gif89a" + descriptor, GIF_NOT_GIF, 0},
        {"two bytes", "GI", GIF_NOT_GIF, 0},
        {"empty file", "", GIF_NOT_GIF, 0},
        {"version cut short", "GIF87", GIF_ACCESS_ERROR, 0},
        {"descriptor cut short", "GIF89a" + descriptor.substr(0, 5), GIF_EARLY_EOF, 2},
    };
    // Each case is checked twice: once through a plain stdio stream and once through the FB handle
    // that GifFile already holds on the same file.
    for (const CASE& c : cases) {
        GifFile file(c.bytes);
        GIF_SCREEN screen{};
        std::FILE* stream = std::fopen(file.path().c_str(), "rb");
        EXPECT_EQ(gif_read_header(stream, &screen), c.status) << c.what;
        EXPECT_EQ(screen.version, c.version) << c.what;
        // format is expected to be 1 exactly when a version was recognised, and 0 otherwise.
        EXPECT_EQ(screen.format, c.version != 0 ? 1 : 0) << c.what;
        std::fclose(stream);

        GIF_SCREEN found{};
        // -1 can never be a real count, so a reader that returned success without writing skipped
        // would show.
        std::int32_t skipped = -1;
        EXPECT_EQ(gif_find_header(file.handle(), &found, &skipped), c.status) << c.what;
        EXPECT_EQ(found.version, c.version) << c.what;
        // The skip count is checked only on success; on failure its value is not part of the
        // contract this test holds.
        if (c.status == 0) {
            EXPECT_EQ(skipped, 0) << c.what;
        }
    }
}

TEST(GifSignature, ScreenDescriptorFields) {
    // The packed byte 0xF5 is 1111 0101 in binary. The top bit sets has_global_table. The next
    // three bits, 111, give color_resolution 7+1=8. Bit 3 is 0, so global_sorted is 0. The low
    // bits, 101, give global_bits 5+1=6.
    GifFile file(GifBuilder().signature("GIF89a").screen(0x0201, 0x1234, 0xF5, 3, 49).bytes());
    std::FILE* stream = std::fopen(file.path().c_str(), "rb");
    GIF_SCREEN s{};
    ASSERT_EQ(gif_read_header(stream, &s), 0u);
    std::fclose(stream);
    EXPECT_EQ(s.screen_width, 0x0201);
    EXPECT_EQ(s.screen_height, 0x1234);
    EXPECT_EQ(s.packed, 0xF5);
    EXPECT_EQ(s.has_global_table, 1);
    EXPECT_EQ(s.color_resolution, 8);
    EXPECT_EQ(s.global_sorted, 0);
    EXPECT_EQ(s.global_bits, 6);
    EXPECT_EQ(s.background, 3);
    EXPECT_EQ(s.aspect, 49);

    // Here packed 0x08 is 0000 1000: there is no global table, color_resolution is 0+1=1, the
    // sorted bit is set, and global_bits is 0+1=1. This second header is read through the FB path
    // into the same record, overwriting it.
    GifFile other(GifBuilder().signature("GIF87a").screen(1, 1, 0x08, 255, 255).bytes());
    std::int32_t skipped = 0;
    ASSERT_EQ(gif_find_header(other.handle(), &s, &skipped), 0u);
    EXPECT_EQ(s.has_global_table, 0);
    EXPECT_EQ(s.color_resolution, 1);
    EXPECT_EQ(s.global_sorted, 1);
    EXPECT_EQ(s.global_bits, 1);
    EXPECT_EQ(s.background, 255);
    EXPECT_EQ(s.aspect, 255);
}

TEST(GifFindHeader, SkipsLeadingJunkOfAnyShape) {
    // Builds size filler bytes with text laid over them at offset at, to plant false starts inside
    // the junk.
    auto junk_with = [](std::size_t size, std::size_t at, const std::string& text) {
        std::string junk(size, '.');
        junk.replace(at, text.size(), text);
        return junk;
    };
    struct CASE {
        const char* what;
        std::string junk;
    } cases[] = {
        {"plain header", std::string(128, '\0')},
        {"GIF then lower-case f", junk_with(128, 10, "GIFf")},
        {"G then lower-case f", junk_with(128, 50, "Gf")},
        {"lone G just before the signature", junk_with(128, 126, "G")},
        {"wrong version", junk_with(128, 20, "GIF89b GIF8 GIF")},
        {"G on the last byte of the first buffer", junk_with(600, 511, "G")},
        {"signature across the first buffer's end", std::string(509, 'x')},
        {"doubled G", "G"},
    };
    for (const CASE& c : cases) {
        // A ';' after the descriptor marks where the handle must stand after a successful find.
        GifFile file(c.junk + "GIF89a" + descriptor + ";");
        GIF_SCREEN screen{};
        std::int32_t skipped = -1;
        ASSERT_EQ(gif_find_header(file.handle(), &screen, &skipped), 0u) << c.what;
        // The skip count must equal the junk length, whatever shape the junk had.
        EXPECT_EQ(skipped, static_cast<std::int32_t>(c.junk.size())) << c.what;
        EXPECT_EQ(screen.version, 2) << c.what;
        EXPECT_EQ(screen.screen_width, 10) << c.what;
        EXPECT_EQ(file.next_byte(), ';') << c.what << ": not just after the descriptor";
    }
}

TEST(GifFindHeader, NoSignatureAnywhereIsNotAGif) {
    // These inputs cover text with no G at all, a lone G as the last byte after the first buffer,
    // and a signature cut off at "GI" by the end of the file; each must end in GIF_NOT_GIF.
    for (std::string bytes : {"no signature here"s, std::string(700, 'x') + "G", "junk GI"s}) {
        GifFile file(bytes);
        GIF_SCREEN screen{};
        std::int32_t skipped = 0;
        EXPECT_EQ(gif_find_header(file.handle(), &screen, &skipped), GIF_NOT_GIF) << bytes;
        EXPECT_EQ(screen.format, 0);
    }
}

// For '!' the extra value is the label byte after it. For ';' it is 1 when any byte follows the
// trailer and 0 when the trailer ends the file, which is why ";junk" leaves the handle at 2, one
// byte past the trailer. Junk before an introducer is counted in skipped, and skipped is reported
// even when the call fails.
TEST(GifNextBlock, IntroducersSkippedBytesAndExtra) {
    struct CASE {
        const char* what;
        std::string bytes;
        STATUS status;
        int introducer, skipped, extra;
        std::int32_t position;  // where the handle stands afterwards
    } cases[] = {
        {"two junk bytes before an extension", "ab!\xF9", 0, '!', 2, 0xF9, 4},
        {"image separator", ",", 0, ',', 0, 0, 1},
        {"trailer as the last byte", "x;", 0, ';', 1, 0, 2},
        {"trailer followed by data", ";junk", 0, ';', 0, 1, 2},
        {"nothing but junk", "xyz", GIF_EARLY_EOF, 0, 3, 0, 3},
        {"extension without a label", "!", GIF_EARLY_EOF, '!', 0, 0, 1},
        {"end of file", "", GIF_EARLY_EOF, 0, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        GifFile file(c.bytes);
        // extra and skipped start at -1 so that any field a reader forgets to write shows up as
        // wrong.
        int introducer = 0, extra = -1;
        std::int32_t skipped = -1;
        EXPECT_EQ(gif_next_block(file.handle(), &introducer, &skipped, &extra), c.status) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(introducer, c.introducer) << c.what;
            EXPECT_EQ(extra, c.extra) << c.what;
        }
        EXPECT_EQ(skipped, c.skipped) << c.what;
        EXPECT_EQ(fb_tell(file.handle()), c.position) << c.what;
    }
}

// FB failures other than the end of the file reach the caller as they are.
TEST(GifReader, ReadErrorsAreNotTruncation) {
    TEMP_DIR dir;
    std::string path = dir.write("t.gif", "GIF89a" + descriptor);
    // The file is opened in append mode, which is write-only, and then attached to FB for reading.
    // Every read then fails for a reason other than the end of the file, and that status must come
    // back unchanged rather than as GIF_EARLY_EOF.
    std::FILE* write_only = std::fopen(path.c_str(), "ab");
    std::fseek(write_only, 0, SEEK_SET);
    FB_HANDLE* handle = fb_attach(write_only, 'r');
    ASSERT_NE(handle, nullptr);
    GIF_SCREEN screen{};
    std::int32_t skipped = 0;
    EXPECT_EQ(gif_find_header(handle, &screen, &skipped), FB_ACCESS_ERROR);
    int introducer = 0, extra = 0;
    EXPECT_EQ(gif_next_block(handle, &introducer, &skipped, &extra), FB_ACCESS_ERROR);
    std::vector<std::uint8_t> data;
    EXPECT_EQ(gif_read_sub_block(handle, &data), FB_ACCESS_ERROR);
    EXPECT_EQ(fb_close(handle), 0u);
}

TEST(GifImage, DescriptorFieldsAndTruncation) {
    // The file holds only the image descriptor, since the reader starts just after the image
    // separator. packed 0xE7 is 1110 0111: the local-table, interlace and sorted bits are all set,
    // and the low bits 111 give local_bits 7+1=8.
    GifFile file(GifBuilder().u16(1).u16(2).u16(300).u16(4).byte(0xE7).bytes());
    GIF_IMAGE image{};
    ASSERT_EQ(gif_read_image(file.handle(), &image), 0u);
    EXPECT_EQ(image.left, 1);
    EXPECT_EQ(image.top, 2);
    EXPECT_EQ(image.width, 300);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.packed, 0xE7);
    EXPECT_EQ(image.has_local_table, 1);
    EXPECT_EQ(image.interlaced, 1);
    EXPECT_EQ(image.local_sorted, 1);
    EXPECT_EQ(image.local_bits, 8);
}

TEST(GifTables, ReadCutShortAndOutOfRange) {
    // Each entry is three bytes, so two colors come back as six bytes in the order in which they
    // were written.
    GifFile file(GifBuilder().colors({0x010203, 0xA0B0C0}).bytes());
    std::vector<std::uint8_t> table;
    ASSERT_EQ(gif_read_global_table(file.handle(), &table, 2), 0u);
    EXPECT_EQ(table, (std::vector<std::uint8_t>{1, 2, 3, 0xA0, 0xB0, 0xC0}));

    GifFile big(GifBuilder().global_table(300).bytes());
    // These reads share one handle: 0 entries reads nothing and empties the table, and 256 entries
    // reads 768 bytes. Counts above 256 or below 0 are refused with GIF_BUG.
    EXPECT_EQ(gif_read_local_table(big.handle(), &table, 0), 0u);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(gif_read_local_table(big.handle(), &table, 256), 0u);
    EXPECT_EQ(table.size(), 768u);
    EXPECT_EQ(gif_read_local_table(big.handle(), &table, 257), GIF_BUG);
    EXPECT_EQ(gif_read_local_table(big.handle(), &table, -1), GIF_BUG);
}

TEST(GifGce, FieldsAndMalformedBlocks) {
    // packed 0x0D is 0000 1101: bits 4 to 2 give disposal 3, bit 1 gives user_input 0, and bit 0
    // sets has_transparency. The delay bytes 0x34 0x12 give 0x1234. The reader also consumes the
    // terminator, so ';' follows.
    GifFile file(GifBuilder().sub_block("\x0D\x34\x12\x07"s).terminator().byte(';').bytes());
    GIF_GCE gce{};
    ASSERT_EQ(gif_read_gce(file.handle(), &gce), 0u);
    EXPECT_EQ(gce.packed, 0x0D);
    EXPECT_EQ(gce.disposal, 3);
    EXPECT_EQ(gce.user_input, 0);
    EXPECT_EQ(gce.has_transparency, 1);
    EXPECT_EQ(gce.delay, 0x1234);
    EXPECT_EQ(gce.transparent_index, 7);
    EXPECT_EQ(file.next_byte(), ';');

    // The control block must be one sub-block of exactly four bytes followed directly by the
    // terminator; any other shape is GIF_BAD_SECTION. Running out of bytes before the block ends
    // is GIF_EARLY_EOF.
    struct CASE {
        const char* what;
        std::string bytes;
        STATUS status;
    } cases[] = {
        {"block size 5", GifBuilder().sub_block("\0\0\0\0\0"s).terminator().bytes(),
         GIF_BAD_SECTION},
        {"block size 3", GifBuilder().sub_block("\0\0\0"s).terminator().bytes(), GIF_BAD_SECTION},
        {"no block at all", GifBuilder().terminator().bytes(), GIF_BAD_SECTION},
        {"a second data sub-block",
         GifBuilder().sub_block("\0\0\0\0"s).sub_block("x").terminator().bytes(), GIF_BAD_SECTION},
        {"cut inside the block", "\x04\x00\x00"s, GIF_EARLY_EOF},
        {"no terminator", "\x04\x00\x00\x00\x00"s, GIF_EARLY_EOF},
    };
    for (const CASE& c : cases) {
        GifFile bad(c.bytes);
        EXPECT_EQ(gif_read_gce(bad.handle(), &gce), c.status) << c.what;
    }
}

TEST(GifJoined, CommentsAreJoinedIntoOneBuffer) {
    std::string a(255, 'a'), b(255, 'b'), c(10, 'c');
    // Two full 255-byte sub-blocks and a 10-byte one must come back as 520 bytes in order.
    GifFile file(GifBuilder().sub_blocks({a, b, c}).byte(';').bytes());
    // text starts non-empty to prove the reader replaces the caller's data instead of appending to
    // it.
    std::vector<std::uint8_t> text{1, 2, 3};
    ASSERT_EQ(gif_read_comment(file.handle(), &text), 0u);
    EXPECT_EQ(text_of(text), a + b + c);
    EXPECT_EQ(file.next_byte(), ';') << "not just past the terminator";

    GifFile empty(GifBuilder().terminator().byte(';').bytes());
    ASSERT_EQ(gif_read_comment(empty.handle(), &text), 0u);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(empty.next_byte(), ';');
}

TEST(GifJoined, BeyondSixtyFourKibibytesAndTruncation) {
    // No 16-bit limit: 65535 bytes, one more, and 200 KB all join in full.
    for (const std::size_t size : {std::size_t{65535}, std::size_t{65536}, std::size_t{204800}}) {
        std::string long_text(size, 'x');
        // A different last byte shows whether the tail of the text was lost or cut.
        long_text.back() = 'y';
        GifFile file(GifBuilder().data(long_text).byte(';').bytes());
        std::vector<std::uint8_t> text;
        ASSERT_EQ(gif_read_comment(file.handle(), &text), 0u) << size;
        EXPECT_EQ(std::string(text.begin(), text.end()), long_text);
        EXPECT_EQ(file.next_byte(), ';') << size;
    }
    std::vector<std::uint8_t> text;

    struct CASE {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside the second sub-block",
         "\x03"
         "abc"
         "\x05"
         "de"s},
        {"no terminator",
         "\x03"
         "abc"s},
    };
    for (const CASE& c : cases) {
        GifFile cut(c.bytes);
        EXPECT_EQ(gif_read_comment(cut.handle(), &text), GIF_EARLY_EOF) << c.what;
        EXPECT_TRUE(text.empty()) << c.what;
    }
}

TEST(GifPlainTextAndApplication, FieldsDataAndWrongSizes) {
    // Each extension is read from just after its label.
    GifFile text_file(
        GifBuilder().plain_text(1, 2, 300, 4, 8, 16, 5, 6, "Hello").bytes().substr(2));
    GIF_PLAINTEXT pt{};
    ASSERT_EQ(gif_read_plaintext(text_file.handle(), &pt), 0u);
    EXPECT_EQ(pt.left, 1);
    EXPECT_EQ(pt.top, 2);
    EXPECT_EQ(pt.width, 300);
    EXPECT_EQ(pt.height, 4);
    EXPECT_EQ(pt.cell_width, 8);
    EXPECT_EQ(pt.cell_height, 16);
    EXPECT_EQ(pt.foreground, 5);
    EXPECT_EQ(pt.background, 6);
    EXPECT_EQ(text_of(pt.text), "Hello");

    // The loop count 0x0102 is stored low byte first after a leading 1, so the data reads {1, 2,
    // 1}.
    GifFile app_file(GifBuilder().netscape_loop(0x0102).bytes().substr(2));
    GIF_APPEXT app{};
    ASSERT_EQ(gif_read_appext(app_file.handle(), &app), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(app.identifier), 8), "NETSCAPE");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(app.auth_code), 3), "2.0");
    EXPECT_EQ(app.data, (std::vector<std::uint8_t>{1, 2, 1}));
}

TEST(GifSubBlocks, ReadAndSkip) {
    GifFile file(
        GifBuilder().sub_blocks({"abc", "de"}).sub_blocks({"skip", "me"}).byte(';').bytes());
    std::vector<std::uint8_t> data;
    // Each call reads one sub-block. The terminator comes back as empty data, which is how a
    // caller knows the sequence has ended.
    ASSERT_EQ(gif_read_sub_block(file.handle(), &data), 0u);
    EXPECT_EQ(text_of(data), "abc");
    ASSERT_EQ(gif_read_sub_block(file.handle(), &data), 0u);
    EXPECT_EQ(text_of(data), "de");
    ASSERT_EQ(gif_read_sub_block(file.handle(), &data), 0u);
    EXPECT_TRUE(data.empty()) << "the terminator gives no data";
    // gif_skip_data passes over the remaining sub-blocks and their terminator, leaving the handle
    // on the ';'.
    ASSERT_EQ(gif_skip_data(file.handle()), 0u);
    EXPECT_EQ(file.next_byte(), ';');
}

// Each reader on a block cut short or of the wrong size; a cut sub-block
// leaves no data behind.
TEST(GifReaders, CutAndWrongSizedBlocks) {
    using READ = std::function<STATUS(FB_HANDLE*)>;
    // Each factory captures an entry count and returns a reader that fits the READ signature. In
    // the table cases the file holds 3 entries (9 bytes) while 4 entries (12 bytes) are asked for.
    const auto table = [](int entries) {
        return [entries](FB_HANDLE* handle) {
            std::vector<std::uint8_t> colors;
            return gif_read_global_table(handle, &colors, entries);
        };
    };
    const auto local_table = [](int entries) {
        return [entries](FB_HANDLE* handle) {
            std::vector<std::uint8_t> colors;
            return gif_read_local_table(handle, &colors, entries);
        };
    };
    struct CASE {
        const char* what;
        std::string bytes;
        READ read;
        STATUS status;
    };
    const CASE cases[] = {
        {"image descriptor cut", GifBuilder().u16(1).u16(2).u16(3).bytes(),
         [](FB_HANDLE* handle) {
             GIF_IMAGE image{};
             return gif_read_image(handle, &image);
         },
         GIF_EARLY_EOF},
        {"global table cut", GifBuilder().global_table(3).bytes(), table(4), GIF_EARLY_EOF},
        {"local table cut", GifBuilder().global_table(3).bytes(), local_table(4), GIF_EARLY_EOF},
        {"plain text header of 11 bytes",
         GifBuilder().sub_block(std::string(11, '\0')).terminator().bytes(),
         [](FB_HANDLE* handle) {
             GIF_PLAINTEXT plaintext{};
             return gif_read_plaintext(handle, &plaintext);
         },
         GIF_BAD_SECTION},
        {"application header of 12 bytes",
         GifBuilder().sub_block(std::string(12, '\0')).terminator().bytes(),
         [](FB_HANDLE* handle) {
             GIF_APPEXT appext{};
             return gif_read_appext(handle, &appext);
         },
         GIF_BAD_SECTION},
        {"sub-block cut",
         "\x05"
         "ab"s,
         [](FB_HANDLE* handle) {
             // data starts with one byte so that a reader which left the caller's data untouched
             // after a cut would fail.
             std::vector<std::uint8_t> data{1};
             const STATUS status = gif_read_sub_block(handle, &data);
             EXPECT_TRUE(data.empty());
             return status;
         },
         GIF_EARLY_EOF},
        {"skip over a cut sub-block",
         "\x01"
         "a"
         "\x02"s,
         gif_skip_data, GIF_EARLY_EOF},
    };
    for (const CASE& c : cases) {
        // The trace names the case in every failure, including the EXPECT inside the sub-block
        // lambda.
        SCOPED_TRACE(c.what);
        GifFile file(c.bytes);
        EXPECT_EQ(c.read(file.handle()), c.status);
    }
}

// The extension of the name is compared with the list case-insensitively. When it is not listed,
// or there is none, the call returns 0 without opening the file, so absent files pass. A listed
// name that is missing gives GIF_NOT_FOUND, and a null list reads every file.
TEST(GifIdentify, ExtensionListDecidesBeforeTheFileIsOpened) {
    TEMP_DIR dir;
    dir.write("a.gif", "GIF89a");
    dir.write("b.GiF", "GIF87a");
    dir.write("c.bmp", "GIF87a");
    dir.write("d.gif", "BM....");
    const char* const gif_only[] = {"GIF", nullptr};
    struct CASE {
        const char* what;
        std::string name;
        const char* const* list;
        STATUS status;
        std::int16_t version;
    } cases[] = {
        {"four-letter extension, file absent", "A.GIFF", gif_only, 0, 0},
        {"no extension, file absent", "pic", gif_only, 0, 0},
        {"extension not listed", "c.bmp", gif_only, 0, 0},
        {"lower case matches", "a.gif", gif_only, 0, 2},
        {"mixed case matches", "b.GiF", gif_only, 0, 1},
        {"listed but not a GIF", "d.gif", gif_only, 0, 0},
        {"listed but missing", "e.gif", gif_only, GIF_NOT_FOUND, 0},
        {"no list reads every file", "c.bmp", nullptr, 0, 1},
    };
    for (const CASE& c : cases) {
        GIF_SCREEN screen{};
        // Both fields start at 9, so the cases that never read the file must still clear version
        // and format to 0.
        screen.version = screen.format = 9;
        // file() only builds a path in the directory; files such as "e.gif" are never written.
        std::string path = dir.file(c.name);
        EXPECT_EQ(gif_identify(path.c_str(), &screen, c.list), c.status) << c.what;
        EXPECT_EQ(screen.version, c.version) << c.what;
        EXPECT_EQ(screen.format, c.version != 0 ? 1 : 0) << c.what;
    }
}

// Walks a file the way the stripper and the checker do and writes down what it
// met, up to the trailer or the first failing status.
struct WALK {
    std::string trace;
    STATUS status = 0;
};

// The walk finds the header, reads the global table, then loops over blocks until the trailer.
// Each block adds its introducer to the trace, then any skip count and a short note, so the trace
// shows both the order of blocks and where the handle stood. It stops at the first failing status,
// which it stores.
WALK walk(FB_HANDLE* handle) {
    WALK w;
    // Records every status, including 0, and reports whether the walk must stop.
    auto failed = [&w](STATUS status) {
        w.status = status;
        return status != 0;
    };
    GIF_SCREEN screen{};
    std::int32_t skipped = 0;
    if (failed(gif_find_header(handle, &screen, &skipped))) return w;
    if (skipped != 0) w.trace += "(skipped " + std::to_string(skipped) + ")";
    std::vector<std::uint8_t> table;
    // A table holds 1 << bits entries; for example, global_bits 2 gives 4 entries, 12 bytes.
    if (screen.has_global_table &&
        failed(gif_read_global_table(handle, &table, 1 << screen.global_bits))) {
        return w;
    }
    for (;;) {
        int introducer = 0, extra = 0;
        if (failed(gif_next_block(handle, &introducer, &skipped, &extra))) return w;
        w.trace += static_cast<char>(introducer);
        if (skipped != 0) w.trace += "(skipped " + std::to_string(skipped) + ")";
        if (introducer == GIF_TRAILER) {
            // "+" marks bytes found after the trailer.
            w.trace += extra ? "+" : "";
            return w;
        }
        if (introducer == GIF_IMAGE_SEP) {
            GIF_IMAGE image{};
            if (failed(gif_read_image(handle, &image))) return w;
            if (image.has_local_table &&
                failed(gif_read_local_table(handle, &table, 1 << image.local_bits))) {
                return w;
            }
            // The byte before the image data is read directly through FB. A negative result means
            // failure, with the reason left in fb_last_status.
            int lzw = fb_getc(handle);
            if (lzw < 0) {
                w.status = fb_last_status;
                return w;
            }
            w.trace += "lzw" + std::to_string(lzw);
            std::vector<std::uint8_t> data;
            // The image data ends at the empty sub-block that the terminator yields.
            do {
                if (failed(gif_read_sub_block(handle, &data))) return w;
            } while (!data.empty());
        } else if (extra == 0xF9) {
            GIF_GCE gce{};
            if (failed(gif_read_gce(handle, &gce))) return w;
            w.trace += "gce" + std::to_string(gce.delay);
        } else if (extra == 0xFE) {
            std::vector<std::uint8_t> text;
            if (failed(gif_read_comment(handle, &text))) return w;
            w.trace += text_of(text);
        } else if (extra == 0x01) {
            GIF_PLAINTEXT pt{};
            if (failed(gif_read_plaintext(handle, &pt))) return w;
            w.trace += "text:" + text_of(pt.text);
        } else if (extra == 0xFF) {
            GIF_APPEXT app{};
            if (failed(gif_read_appext(handle, &app))) return w;
            w.trace += "app" + std::to_string(app.data.size());
        } else {
            w.trace += "label" + std::to_string(extra);
            if (failed(gif_skip_data(handle))) return w;
        }
        w.trace += " ";
    }
}

TEST(GifReader, WalksAFileBlockByBlock) {
    std::string bytes = GifBuilder::start("GIF89a")
                            .gce(0x05, 10, 2)
                            .comment("made by a test")
                            .junk("xy")
                            .image(0, 0, 4, 4, 0x81)
                            .local_table(4)
                            .pixels(2, std::vector<std::uint8_t>(16, 3))
                            .netscape_loop(0)
                            .plain_text(0, 0, 4, 4, 1, 1, 0, 1, "hi")
                            .extension(0x42)
                            .sub_blocks({"private"})
                            .trailer()
                            .junk("!")
                            .bytes();
    // In the expected trace, "MAC" gives "(skipped 3)" and the "xy" junk shows after the ','.
    // packed 0x81 gives local_bits 2, which matches the 4-entry table. The loop block gives three
    // data bytes, label 0x42 prints as 66, and the '!' after the trailer gives "+".
    GifFile file("MAC" + bytes);
    WALK w = walk(file.handle());
    EXPECT_EQ(w.status, 0u);
    EXPECT_EQ(w.trace,
              "(skipped 3)!gce10 !made by a test ,(skipped 2)lzw2 !app3 !text:hi !label66 ;+");
}

// Damaged copies of a sound file: every walk ends with the trailer or a
// status, never out of bounds (the sanitizer build checks every access).
TEST(GifReader, DamagedFilesEndWithAStatus) {
    // packed 0x82 gives local_bits 3, which matches the 8-entry local table.
    std::string sound = GifBuilder::start("GIF89a")
                            .gce(0x05, 10, 2)
                            .comment(std::string(300, 'c'))
                            .image(0, 0, 20, 20, 0x82)
                            .local_table(8)
                            .pixels(3, std::vector<std::uint8_t>(400, 5))
                            .plain_text(0, 0, 4, 4, 1, 1, 0, 1, "text")
                            .netscape_loop(3)
                            .extension(0x42)
                            .sub_blocks({"x"})
                            .trailer()
                            .bytes();
    // A fixed seed and a local generator make every round the same on each run, so a failure can
    // be reproduced.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    // These are introducers, the zero terminator, extension labels and the signature's first
    // letter, the bytes most likely to steer the reader down another path.
    const std::string markers =
        "!,;\x00\xFF\xF9\xFE"
        "G"s;
    std::set<STATUS> seen;
    TEMP_DIR dir;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = sound;
        // Each round applies one to four changes: overwrite with a random byte, overwrite with a
        // marker, insert a run of 1 to 40 equal bytes, or cut the file.
        for (std::uint32_t changes = 1 + next(4); changes > 0; --changes) {
            std::uint32_t at = next(static_cast<std::uint32_t>(bytes.size()));
            switch (next(4)) {
                case 0:
                    bytes[at] = static_cast<char>(next(256));
                    break;
                case 1:
                    bytes[at] = markers[next(static_cast<std::uint32_t>(markers.size()))];
                    break;
                case 2:
                    bytes.insert(at, 1 + next(40), static_cast<char>(next(256)));
                    break;
                default:
                    bytes.resize(at);
                    break;
            }
            // A file is never left empty, so next is never called with a bound of 0 and never
            // takes a remainder by zero.
            if (bytes.empty()) bytes = "G";
        }
        // Each round rewrites the same file, so the directory holds one file at a time.
        std::string path = dir.write("damaged.gif", bytes);
        FB_HANDLE* handle = fb_open(path.c_str(), 'r', nullptr);
        ASSERT_NE(handle, nullptr);
        WALK w = walk(handle);
        seen.insert(w.status);
        // A failing status must be one that either module has a message for.
        EXPECT_TRUE(w.status == 0 || gif_message(w.status) != nullptr ||
                    fb_message(w.status) != nullptr)
            << std::hex << w.status;
        EXPECT_EQ(fb_close(handle), 0u);
    }
    EXPECT_TRUE(seen.count(GIF_EARLY_EOF)) << "the damage should include truncation";
}

TEST(GifMessage, TextsOfItsOwnCodesOnly) {
    EXPECT_STREQ(gif_message(GIF_NOT_GIF), "File is not a GIF format file.");
    EXPECT_STREQ(gif_message(GIF_EARLY_EOF), "Unexpected End of File");
    EXPECT_STREQ(gif_message(GIF_NO_FB), "This function not supported without FB module.");
    // Only codes of this module have texts: a code that shares GIF's low bits but has other high
    // bits gets null.
    EXPECT_EQ(gif_message(0x00010006), nullptr) << "FB code with GIF's low bits";
    EXPECT_EQ(gif_message(GIF_NOT_GIF | 0x04000000), nullptr);
    EXPECT_EQ(gif_message(0x00020003), nullptr);
    EXPECT_STREQ(gif_banner.banner, "GIF Gif Processor module 1.21");
}

}  // namespace
