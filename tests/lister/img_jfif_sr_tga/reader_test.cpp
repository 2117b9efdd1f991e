// Identification, header reading and search values of the IMG, JFIF, Sun raster
// and Targa modules, on files made from the recipes in fixtures.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "lister/format_util.h"
#include "lister/img.h"
#include "lister/jfif.h"
#include "lister/sr.h"
#include "lister/tga.h"
#include "run_program.h"

namespace {

using namespace fixtures;

// Each test gets its own TEMP_DIR to write fixture files into. The readers that go through the fb
// layer (fb_attach, read_fb) depend on fb_init, which runs once before the suite's first test.
class FormatsA : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The lister's own set-up; a second call only reports FB_REINIT.
        fb_init(2, 512);
    }

    // Scratch directory: write() stores bytes under a name and returns the path, and file() gives
    // the path without creating anything.
    TEMP_DIR dir;
};

// One identify case: the format row to ask, the file to make, the extension list to pass, and the
// status and id expected back.
struct IDENTIFY_CASE {
    const char* what;
    const FORMAT_ROW* row;
    const char* name;
    std::optional<std::string> bytes;     // nullopt: the file does not exist
    std::vector<const char*> extensions;  // nullptr-terminated when used; empty: no list
    // Expected status: non-zero only where a listed name cannot be opened. Unreadable bytes and
    // rejected content both give 0.
    STATUS status;
    // Expected id. The cases use 0 wherever the row turns the file down.
    FORMAT_ID id;
};

std::vector<IDENTIFY_CASE> identify_cases() {
    // Each list ends in its nullptr, so data() can be passed as a terminated array. The lower-case
    // "img" against names such as "A.IMG" and "a.Img" checks that extensions match in any case.
    const std::vector<const char*> img_ext = {"img", nullptr};
    const std::vector<const char*> jpg_ext = {"JPG", nullptr};
    const std::vector<const char*> ras_ext = {"RAS", nullptr};
    const std::vector<const char*> tga_ext = {"TGA", nullptr};
    // A default 640 x 480 true-colour header with only the image-type byte changed, so only the
    // type decides the result.
    auto tga_type = [](unsigned type) { return tga({.type = type}); };
    // A complete JFIF 1.01 file: SOI, APP0, a 16 x 8 frame of 3 components, EOI. The "any
    // extension case" entry reuses only its first two bytes, which are SOI.
    std::string jfif101 = SOI + app0({}) + frame(0xC0, 8, 8, 16, 3) + EOI;
    // Names whose extension is not listed are never opened, so a missing file gives 0 and 0. A
    // listed missing name gives the module's access error, or FB_NOT_FOUND for JFIF. Sun raster
    // cases pass no list, and content alone decides.
    return {
        {"img version bytes 0 1", &img_row, "A.IMG", img({}), img_ext, 0, IMG_1},
        {"img extension in any case", &img_row, "a.Img", img({}), img_ext, 0, IMG_1},
        {"img bytes 1 0 are not img", &img_row, "A.IMG", std::string("\x01\x00\x00", 3), img_ext, 0,
         0},
        {"img one-byte file", &img_row, "A.IMG", std::string(1, '\0'), img_ext, 0, 0},
        {"img extension of any length", &img_row, "A.IMGX", img({}), {"imgx", nullptr}, 0, IMG_1},
        {"img name without a dot", &img_row, "IMG", img({}), img_ext, 0, 0},
        {"img unreadable file stops", &img_row, "MISSING.IMG", std::nullopt, img_ext,
         IMG_ACCESS_ERROR, 0},
        {"img unlisted extension not opened", &img_row, "MISSING.GIF", std::nullopt, img_ext, 0, 0},

        {"jfif 1.01", &jfif_row, "A.JPG", jfif101, jpg_ext, 0, JFIF101},
        {"jfif 1.00", &jfif_row, "A.jpg", SOI + app0({.minor = 0}), jpg_ext, 0, JFIF101},
        {"jfif 1.02", &jfif_row, "A.JPG", SOI + app0({.minor = 2}), jpg_ext, 0, JFIF1X},
        {"jfif 1.02 of any extension case", &jfif_row, "A.Jpg",
         jfif101.substr(0, 2) + app0({.minor = 2}) + frame(0xC2, 8, 8, 16, 3), jpg_ext, 0, JFIF1X},
        {"jfif 2.01 without a frame is no jpeg", &jfif_row, "A.JPG", SOI + app0({.major = 2}),
         jpg_ext, 0, 0},
        {"jfif 2.01 with a frame is plain", &jfif_row, "A.JPG",
         SOI + app0({.major = 2}) + frame(0xC0, 8, 8, 16, 3), jpg_ext, 0, JPEG_PLN},
        {"exif first", &jfif_row, "A.JPG",
         SOI + segment(0xE1, std::string("Exif\0\0MM", 8)) + frame(0xC1, 12, 8, 16, 3), jpg_ext, 0,
         EXIF},
        {"exif without a frame", &jfif_row, "A.JPG",
         SOI + segment(0xE1, std::string("Exif\0\0MM", 8)) + EOI, jpg_ext, 0, EXIF},
        {"exif then jfif: jfif decides", &jfif_row, "A.JPG",
         SOI + segment(0xE1, std::string("Exif\0\0MM", 8)) + app0({}) + frame(0xC0, 8, 8, 16, 3),
         jpg_ext, 0, JFIF101},
        {"adobe", &jfif_row, "A.JPG",
         SOI + segment(0xEE, "Adobe\x00\x64\x00\x00\x00\x00\x02") + frame(0xC2, 8, 8, 16, 4),
         jpg_ext, 0, ADOBE},
        {"no application segment", &jfif_row, "A.JPG", SOI + frame(0xCF, 16, 8, 16, 1), jpg_ext, 0,
         JPEG_PLN},
        {"scan before any frame is no jpeg", &jfif_row, "A.JPG", SOI + SCAN_DATA + EOI, jpg_ext, 0,
         0},
        {"jpeg with only an APP1", &jfif_row, "A.JPG", SOI + segment(0xE1, "Exif") + EOI, jpg_ext,
         0, 0},
        {"no start of image", &jfif_row, "A.JPG", app0({}), jpg_ext, 0, 0},
        {"empty file", &jfif_row, "A.JPG", std::string(), jpg_ext, 0, 0},
        {"missing file", &jfif_row, "MISSING.JPG", std::nullopt, jpg_ext, FB_NOT_FOUND, 0},
        {"run of 0xFF before SOI", &jfif_row, "A.JPG", "junk\xFF\xFF\xFF\xD8" + app0({}), jpg_ext,
         0, JFIF101},
        {"stuffed byte before APP0", &jfif_row, "A.JPG",
         SOI + "\xFF" + std::string(1, '\0') + app0({}), jpg_ext, 0, JFIF101},
        {"short APP0 is skipped", &jfif_row, "A.JPG", SOI + segment(0xE0, "JFIF") + app0({}),
         jpg_ext, 0, JFIF101},
        {"foreign APP0 is skipped", &jfif_row, "A.JPG",
         SOI + segment(0xE0, std::string("JFXX\0\x10zzzzzzzzzz", 16)) + app0({}), jpg_ext, 0,
         JFIF101},
        {"foreign 1.02 APP0 is skipped", &jfif_row, "A.JPG",
         SOI + segment(0xE0, std::string("AVI1\0\x01\x02zzzzzzz", 14)), jpg_ext, 0, 0},
        {"truncated APP0 fields", &jfif_row, "A.JPG", SOI + app0({}).substr(0, 12), jpg_ext, 0, 0},

        {"sun raster tried without a list", &sr_row, "PICTURE", sr({}), {}, 0, SUNRAS},
        {"three bytes are not sun raster", &sr_row, "PICTURE", sr({}).substr(0, 3), {}, 0, 0},
        {"other magic", &sr_row, "PICTURE", "\x59\xA6\x6A\x96", {}, 0, 0},
        {"exact extension matches", &sr_row, "A.RAS", sr({}), ras_ext, 0, SUNRAS},
        {"unlisted name is not opened", &sr_row, "missing.rast", std::nullopt, ras_ext, 0, 0},
        {"listed name that cannot be opened", &sr_row, "MISSING.RAS", std::nullopt, ras_ext,
         SR_ACCESS_ERROR, 0},

        {"targa type 0", &tga_row, "A.TGA", tga_type(0), tga_ext, 0, TARGA},
        {"targa type 1", &tga_row, "A.TGA", tga_type(1), tga_ext, 0, TARGA},
        {"targa type 3", &tga_row, "A.TGA", tga_type(3), tga_ext, 0, TARGA},
        {"targa type 11", &tga_row, "A.TGA", tga_type(11), tga_ext, 0, TARGA},
        {"targa type 33", &tga_row, "A.TGA", tga_type(33), tga_ext, 0, TARGA},
        {"targa type 4 unknown", &tga_row, "A.TGA", tga_type(4), tga_ext, 0, 0},
        {"targa type 12 unknown", &tga_row, "A.TGA", tga_type(12), tga_ext, 0, 0},
        {"targa type 255 unknown", &tga_row, "A.TGA", tga_type(255), tga_ext, 0, 0},
        {"targa three bytes", &tga_row, "A.TGA", tga_type(2).substr(0, 3), tga_ext, 0, 0},
        {"targa extension in another case", &tga_row, "A.Tga", tga_type(2), tga_ext, 0, TARGA},
        {"targa listed name missing", &tga_row, "MISSING.TGA", std::nullopt, tga_ext,
         TGA_ACCESS_ERROR, 0},
    };
}

TEST_F(FormatsA, IdentifyDecidesByExtensionAndContent) {
    for (const IDENTIFY_CASE& c : identify_cases()) {
        SCOPED_TRACE(c.what);
        // The path is taken before any write, so cases without bytes point at a file that does not
        // exist.
        const std::string path = dir.file(c.name);
        if (c.bytes) dir.write(c.name, *c.bytes);
        // 0xDEAD is neither 0 nor any expected id. The id check therefore passes only if identify
        // wrote the id, even on failure.
        FORMAT_ID id = 0xDEAD;
        // An empty extensions vector is passed as nullptr, which the rows treat as "no list".
        const STATUS status = c.row->identify(path.c_str(), &id,
                                              c.extensions.empty() ? nullptr : c.extensions.data());
        // The file is removed right after identify, so each case sees only its own bytes.
        if (c.bytes) std::remove(path.c_str());
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(id, c.id);
    }
}

// A record read through its row, as the engine reads it.
std::unique_ptr<FORMAT_RECORD> read_record(const FORMAT_ROW& row, FORMAT_ID id,
                                           const std::string& path, STATUS* status,
                                           long* position = nullptr) {
    // The record is made before the open, so a caller always gets a record back, read or not.
    auto record = row.make_record(id);
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    // 0xFFFFFFFF is no status any case expects, so an open failure shows up as a mismatch and not
    // as a pass.
    if (stream == nullptr) {
        *status = 0xFFFFFFFF;
        return record;
    }
    // Each record chooses its path: the buffered fb layer over the stream, or plain stdio reads on
    // the stream itself.
    if (record->reads_through_fb()) {
        FB_HANDLE* handle = fb_attach(stream, 'r');
        *status = record->read_fb(handle);
        // The position is taken before closing, because it is the point where the reader stopped.
        // The tests use it to check that readers seek to the image data.
        if (position != nullptr) *position = fb_tell(handle);
        fb_close(handle);
    } else {
        *status = record->read(stream);
        if (position != nullptr) *position = std::ftell(stream);
        std::fclose(stream);
    }
    return record;
}

// All three fields start at zero, so a read that fails or yields no values leaves zeros for the
// caller to compare.
struct SEARCH_VALUES {
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint32_t colors = 0;
};

// A JPEG file read through the JFIF row, as the engine reads it, and its
// search values; a file that does not read or gives none fails the test.
SEARCH_VALUES jpeg_search_values(const std::string& path) {
    SEARCH_VALUES values;
    STATUS status = 1;
    // Every JPEG kind is read as JFIF101 here. Only the walk to the frame matters, not the kind
    // that identify would report.
    auto record = read_record(jfif_row, JFIF101, path, &status);
    EXPECT_EQ(status, 0u);
    // Return before search_values, so it is never called on a record whose read failed.
    if (status != 0) return values;
    EXPECT_EQ(record->id(), JFIF101);
    EXPECT_TRUE(record->search_values(&values.height, &values.width, &values.colors));
    return values;
}

struct READ_CASE {
    const char* what;
    const FORMAT_ROW* row;
    FORMAT_ID id;
    std::string bytes;
    STATUS status;
    long position;  // where the reader leaves the stream; -1: not checked
};

TEST_F(FormatsA, ReadersStopAtShortHeadersAndSeekToTheData) {
    // The expected positions are worked out as follows. An IMG header of 9 words leaves the stream
    // at byte 18. Header length 0x8008 words is 0x10010 bytes, which wraps at 16 bits to 0x0010,
    // so the stream is at 16. For Targa, 18 + 26 + 768 is header, ID field, and 256 entries x 24
    // bits / 8. With 65535 x 24 = 1572840 bits, the wrap at 65536 leaves 65512 bits, 8189 bytes,
    // so the stream is at 8207.
    const READ_CASE cases[] = {
        {"img basic header", &img_row, IMG_1, img({.data = 40}), 0, 16},
        {"img header of 9 words", &img_row, IMG_1, img({.header_length = 9, .data = 40}), 0, 18},
        {"img header length wraps at 16 bits", &img_row, IMG_1,
         img({.header_length = 0x8008, .data = 40}), 0, 16},
        {"img 15-byte header", &img_row, IMG_1, img({}).substr(0, 15), IMG_EARLY_EOF, -1},
        {"sun raster header", &sr_row, SUNRAS, sr({.body = 10}), 0, 32},
        {"sun raster 31-byte header", &sr_row, SUNRAS, sr({}).substr(0, 31), SR_EARLY_EOF, -1},
        {"targa with ID field and map", &tga_row, TARGA,
         tga({.id_length = 26,
              .map_type = 1,
              .type = 1,
              .map_length = 256,
              .map_entry_size = 24,
              .body = 26 + 768 + 10}),
         0, 18 + 26 + 768},
        {"targa map size wraps at 16 bits", &tga_row, TARGA,
         tga({.map_type = 1, .type = 1, .map_length = 65535, .map_entry_size = 24}), 0,
         18 + (65535 * 24 % 65536) / 8},
        {"targa 17-byte header", &tga_row, TARGA, tga({}).substr(0, 17), TGA_EARLY_EOF, -1},
        {"jfif without a frame before the scan", &jfif_row, JFIF101,
         SOI + app0({}) + SCAN_DATA + frame(0xC0, 8, 8, 16, 3) + EOI, JFIF_NO_FRAME, -1},
        {"jfif ending before its frame", &jfif_row, JFIF101, SOI + app0({.minor = 2}), FB_EOF, -1},
        {"jfif ending inside its frame", &jfif_row, JFIF101,
         SOI + app0({}) + frame(0xC0, 8, 8, 16, 3).substr(0, 7), FB_EOF, -1},
    };
    // Every case writes the same name "F", overwriting the last case's file.
    for (const READ_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("F", c.bytes);
        STATUS status = 0;
        long position = -1;
        read_record(*c.row, c.id, path, &status, &position);
        EXPECT_EQ(status, c.status);
        // A position of -1 skips the check for failing reads, where the stream position means
        // nothing.
        if (c.position >= 0) {
            EXPECT_EQ(position, c.position);
        }
    }
}

TEST_F(FormatsA, JfifFindsTheBaselineFrameAmongOtherSegments) {
    const std::string dqt = segment(0xDB, std::string(65, '\x01'));
    // In the second file, 5 components need 6 + 3 x 5 = 21 payload bytes, but only 8 are there. In
    // each file the real 640 x 480 frame comes after the distractions, and it is the one expected.
    const std::string files[] = {
        SOI + app0({}) + dqt + frame(0xC0, 8, 480, 640, 3) + SCAN_DATA + EOI,
        // A frame whose length disagrees with its component count is passed over.
        SOI + app0({}) + segment(0xC0, std::string("\x08\x00\x01\x00\x01\x05zz", 8)) +
            frame(0xC0, 8, 480, 640, 3),
        // So is one too short to hold the fields.
        SOI + app0({}) + segment(0xC0, "\x08") + frame(0xC0, 8, 480, 640, 3),
        // A stuffed byte between segments is no marker.
        SOI + app0({.units = 1, .x_density = 72, .y_density = 72}) + "\xFF" + std::string(1, '\0') +
            frame(0xC0, 8, 480, 640, 3),
    };
    for (const std::string& bytes : files) {
        const SEARCH_VALUES values = jpeg_search_values(dir.write("F.JPG", bytes));
        EXPECT_EQ(values.height, 480u);
        EXPECT_EQ(values.width, 640u);
        // Three components of 8 bits are 24 bits, so 2^24 colours.
        EXPECT_EQ(values.colors, 1u << 24);
    }
}

// Every start-of-frame marker gives the frame; DHT, JPG and DAC (C4, C8, CC)
// share the range and are segments to skip.
TEST_F(FormatsA, JpegEveryFrameType) {
    // The loop covers each code from 0xC0 to 0xCF. A start-of-frame code must be taken as the
    // frame. The other three must be skipped by their length, so the later baseline frame wins.
    for (int code = 0xC0; code <= 0xCF; ++code) {
        SCOPED_TRACE(code);
        // 0xC4, 0xC8 and 0xCC are not frames, so their 14-byte payloads must be stepped over.
        const bool is_frame = code != 0xC4 && code != 0xC8 && code != 0xCC;
        const std::string other = segment(code, std::string(14, '\x01'));
        const std::string bytes = SOI + app0({}) +
                                  (is_frame ? frame(code, 12, 1000, 3000, 4) : other) +
                                  frame(0xC0, 8, 480, 640, 3);
        const SEARCH_VALUES values = jpeg_search_values(dir.write("F.JPG", bytes));
        EXPECT_EQ(values.height, is_frame ? 1000u : 480u);
        EXPECT_EQ(values.width, is_frame ? 3000u : 640u);
        // Four components of 12 bits are 48 bits, and the colour value comes out as 0xFFFFFFFF. A
        // skipped segment leaves the 3 x 8-bit frame and 2^24.
        EXPECT_EQ(values.colors, is_frame ? 0xFFFFFFFFu : 1u << 24);
    }
}

struct SEARCH_CASE {
    const char* what;
    const FORMAT_ROW* row;
    FORMAT_ID id;
    std::string bytes;
    std::uint32_t height, width, colors;
};

// The IMG colours follow 2^planes: 4 planes give 16, 24 planes give 2^24, and 32 planes give 0. A
// Sun raster depth of 0x108 counts as 8, since only the low byte is used. Targa type 0 takes its
// count from the map length (17) when a map is present, and from the depth otherwise.
TEST_F(FormatsA, SearchValues) {
    const SEARCH_CASE cases[] = {
        {"img 4 planes", &img_row, IMG_1, img({.planes = 4, .width = 320, .height = 200}), 200, 320,
         16},
        {"img 24 planes", &img_row, IMG_1, img({.planes = 24}), 480, 640, 1u << 24},
        {"img 32 planes", &img_row, IMG_1, img({.planes = 32}), 480, 640, 0},
        {"jfif grey", &jfif_row, JFIF101, SOI + app0({}) + frame(0xC0, 8, 48, 64, 1), 48, 64, 256},
        {"jfif 4 x 8 bits", &jfif_row, JFIF101, SOI + app0({}) + frame(0xC0, 8, 48, 64, 4), 48, 64,
         0xFFFFFFFF},
        {"sun raster 8 bits", &sr_row, SUNRAS, sr({.depth = 8}), 480, 640, 256},
        {"sun raster 24 bits", &sr_row, SUNRAS, sr({.depth = 24}), 480, 640, 1u << 24},
        {"sun raster 32 bits", &sr_row, SUNRAS, sr({.depth = 32}), 480, 640, 0},
        {"sun raster uses the low 8 bits of the depth", &sr_row, SUNRAS, sr({.depth = 0x108}), 480,
         640, 256},
        {"sun raster wide", &sr_row, SUNRAS, sr({.width = 100000, .height = 70000}), 70000, 100000,
         256},
        {"targa type 0 with map", &tga_row, TARGA,
         tga({.map_type = 1, .type = 0, .map_length = 17, .map_entry_size = 24, .depth = 8}), 480,
         640, 17},
        {"targa type 0 by depth", &tga_row, TARGA, tga({.type = 0, .depth = 16}), 480, 640, 65536},
        {"targa type 0 empty", &tga_row, TARGA, tga({.type = 0, .depth = 0}), 480, 640, 0},
        {"targa mapped", &tga_row, TARGA,
         tga({.map_type = 1, .type = 9, .map_length = 256, .map_entry_size = 24, .depth = 8}), 480,
         640, 256},
        {"targa type 33 mapped", &tga_row, TARGA,
         tga({.map_type = 1, .type = 33, .map_length = 16, .map_entry_size = 24, .depth = 8}), 480,
         640, 16},
        {"targa true colour", &tga_row, TARGA, tga({.type = 2, .depth = 24}), 480, 640, 1u << 24},
        {"targa grey run-length", &tga_row, TARGA, tga({.type = 11, .depth = 8}), 480, 640, 256},
        {"targa 32 bits", &tga_row, TARGA, tga({.type = 10, .depth = 32}), 480, 640, 0xFFFFFFFF},
    };
    for (const SEARCH_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("F", c.bytes);
        STATUS status = 1;
        auto record = read_record(*c.row, c.id, path, &status);
        // ASSERT ends the whole test at the first case that fails to read, so later cases go
        // unchecked.
        ASSERT_EQ(status, 0u);
        std::uint32_t h = 0, w = 0, colors = 0;
        ASSERT_TRUE(record->search_values(&h, &w, &colors));
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(colors, c.colors);
    }
}

// The type-4 file goes straight to read_record, which skips identify. This reaches the branch of
// search_values that identify would normally keep out.
TEST_F(FormatsA, TargaTypeWithoutColourRuleIsReported) {
    // Identification lets no such type through, but the file may change between
    // identification and reading.
    const std::string path = dir.write("F.TGA", tga({.type = 4}));
    STATUS status = 1;
    auto record = read_record(tga_row, TARGA, path, &status);
    ASSERT_EQ(status, 0u);
    std::uint32_t h = 0, w = 0, c = 0;
    // Stderr is captured around search_values alone, so the exact message it prints can be
    // compared.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(record->search_values(&h, &w, &c));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nERROR: internal error, bad Targa ID.\n");
}

TEST_F(FormatsA, EveryTruncationEndsInAnEndOfFileStatus) {
    struct CASE {
        const char* what;
        const FORMAT_ROW* row;
        FORMAT_ID id;
        std::string bytes;
        std::size_t header;  // prefixes shorter than this cannot be read
        STATUS short_status;
    };
    // The 2 x 1 thumbnail adds 6 bytes to APP0. The DQT payload is all 0xFF bytes, and status 0
    // for the whole file requires the walk to step over them by the segment length.
    const std::string jpeg = SOI + app0({.thumb_width = 2, .thumb_height = 1}) +
                             segment(0xDB, std::string(65, '\xFF')) + frame(0xC0, 8, 480, 640, 3);
    // For IMG, the 18-byte file has a threshold of 16, so 16- and 17-byte prefixes still read with
    // status 0. For Targa, the threshold is 18 of 23 bytes, so a cut inside the ID field is not an
    // error.
    const CASE cases[] = {
        {"img", &img_row, IMG_1, img({.header_length = 9}), 16, IMG_EARLY_EOF},
        {"sun raster", &sr_row, SUNRAS, sr({}), 32, SR_EARLY_EOF},
        {"targa", &tga_row, TARGA, tga({.id_length = 5, .body = 5}), 18, TGA_EARLY_EOF},
        // The frame's fields end 9 bytes before the end (the component specifications).
        {"jfif", &jfif_row, JFIF101, jpeg, jpeg.size() - 9, FB_EOF},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Sizes run from 0 through the full length inclusive, so the empty file and the intact
        // file are both checked.
        for (std::size_t size = 0; size <= c.bytes.size(); ++size) {
            SCOPED_TRACE(size);
            const std::string path = dir.write("T", c.bytes.substr(0, size));
            STATUS status = 1;
            read_record(*c.row, c.id, path, &status);
            EXPECT_EQ(status, size < c.header ? c.short_status : 0u);
        }
    }
}

TEST_F(FormatsA, JfifWalkEndsOnDamagedFiles) {
    // Bytes of a real-looking file changed at random: every walk must end, with
    // success or a status, and never read outside what the file holds.
    const std::string base = SOI + app0({.units = 1, .x_density = 72, .y_density = 72}) +
                             segment(0xDB, std::string(65, '\x02')) + frame(0xC0, 8, 48, 64, 3) +
                             SCAN_DATA + EOI;
    // A fixed seed in a linear congruential generator makes the same 300 damaged files on every
    // run.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    // The replacement values are marker bytes, SOI and APP0 codes, the baseline frame code and
    // small length bytes. These steer the walk into odd paths more often than random bytes would.
    const std::uint8_t interesting[] = {0x00, 0x01, 0x02, 0xFF, 0xD8, 0xE0, 0xC0, 0x10};
    for (int round = 0; round < 300; ++round) {
        std::string bytes = base;
        for (int change = 0; change < 4; ++change) {
            // Four positions are overwritten per round. A position may be hit twice, and a value
            // may equal the byte it replaces.
            bytes[next() % bytes.size()] = static_cast<char>(interesting[next() % 8]);
        }
        const std::string path = dir.write("D.JPG", bytes);
        const char* const extensions[] = {"JPG", nullptr};
        FORMAT_ID id = 0;
        // Identification must finish with status 0 on every damaged file, whatever id it gives.
        const STATUS identified = jfif_identify(path.c_str(), &id, extensions);
        EXPECT_EQ(identified, 0u);
        STATUS status = 1;
        // The read is made as JFIF101 even when identify rejected the file, so the frame walk sees
        // every damaged layout.
        read_record(jfif_row, JFIF101, path, &status);
        EXPECT_TRUE(status == 0 || status == FB_EOF || status == JFIF_NO_FRAME) << status;
    }
}

// Each message function returns text only for its own module's codes. It gives nullptr for another
// module's codes, for an unassigned code such as 0x0005000F, and for its own code with an extra
// high bit set.
TEST(FormatsAMessages, EachFunctionKnowsOnlyItsOwnCodes) {
    struct CASE {
        const char* (*message)(STATUS);
        STATUS code;
        const char* text;  // nullptr: no text
    };
    const CASE cases[] = {
        {img_message, IMG_NOT_IMG, "File is not a IMG format file."},
        {img_message, IMG_ACCESS_ERROR, "Error accessing file."},
        {img_message, IMG_EARLY_EOF, "Unexpected End of File"},
        {img_message, SR_EARLY_EOF, nullptr},
        {img_message, 0x0005000F, nullptr},
        {jfif_message, JFIF_NOT_JFIF, "File is not a JFIF format file."},
        {jfif_message, JFIF_ACCESS_ERROR, "Error accessing file."},
        {jfif_message, JFIF_NOT_JFIF | 0x04000000, nullptr},
        {sr_message, SR_NOT_SR, "File is not a SR format file."},
        {sr_message, SR_ACCESS_ERROR, "Error accessing file."},
        {sr_message, SR_EARLY_EOF, "Unexpected End of File"},
        {sr_message, TGA_ACCESS_ERROR, nullptr},
        {tga_message, TGA_NOT_TGA, "File is not a TGA format file."},
        {tga_message, TGA_ACCESS_ERROR, "Error accessing file."},
        {tga_message, TGA_EARLY_EOF, "Unexpected End of File"},
        {tga_message, IMG_EARLY_EOF, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.code);
        const char* text = c.message(c.code);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
        } else {
            // ASSERT stops the test at the first code that has no text where text is expected.
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
        }
    }
}

TEST(FormatsAArithmetic, PowersOfTwoStayInRange) {
    // Exponents outside 0..31 give 0. Both the negative side (-1) and the top edge (32) are
    // checked, next to 31, the largest exponent that fits.
    EXPECT_EQ(pow2_u32(-1), 0u);
    EXPECT_EQ(pow2_u32(31), 0x80000000u);
    EXPECT_EQ(pow2_u32(32), 0u);
}

}  // namespace

namespace {

// The compression figure is packed bytes x 100 over raw bytes, with the raw size given in bits.
// For example, -7 x 100 / (1600 / 8) is -3.5, which truncates to -3. A raw size of 7 bits is 0
// bytes, and that gives no figure (nullopt).
TEST(FormatsAArithmetic, FiguresAreExactBeyond64BitProducts) {
    // A raw size past 64 bits is held at the top, never wrapped to a small or zero size.
    const std::uint64_t huge = raw_bits({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFu});
    // 0xFFFFFFFF x 0xFFFFFFFF x 0xFFFF is near 2^80, so raw_bits holds it at UINT64_MAX.
    EXPECT_EQ(huge, UINT64_MAX);
    // About 4.3e11 x 100 over roughly 2.3e18 raw bytes rounds down to 0, rather than a figure from
    // a wrapped raw size.
    EXPECT_EQ(compression_figure(0xFFFFFFFFu, huge), 0);
    // A zero factor after the product saturated still means no raw size.
    EXPECT_EQ(raw_bits({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFu, 0}), 0u);
    EXPECT_EQ(compression_figure(100, 7), std::nullopt);
    // Signed packed sizes truncate towards zero.
    EXPECT_EQ(compression_figure(-7, 8 * 200), -3);
}

}  // namespace
