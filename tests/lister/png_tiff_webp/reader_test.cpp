// Identification, header reading, search values and message tables of the PNG,
// TIFF and WebP modules, on sound and hostile files made from recipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "lister/png.h"
#include "lister/tiff.h"
#include "lister/webp.h"
#include "png_tiff_webp_builder.h"
#include "run_program.h"

// The largest single allocation while watching is on: the readers must not
// size anything by a field of the file.
namespace {
// Only allocations made while watching is true count, so the temporary directory and paths built
// around a read stay out of the figure.
bool watching = false;
std::size_t largest_allocation = 0;
}  // namespace

// Replaces the global operator new so each single-object allocation passes through here. A zero
// size asks malloc for one byte, because malloc(0) may return null, and that null would be taken
// for failure and throw.
void* operator new(std::size_t size) {
    if (watching && size > largest_allocation) largest_allocation = size;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// GCC cannot see that the replaced operator new above is malloc's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    // Plain and sized delete are both replaced, so memory from the malloc-based new above goes
    // back to free whichever form the compiler calls.
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace ptw;

// Well above what a header reader needs, yet well below the sizes the hostile cases declare, such
// as chunk lengths near 2^31 or 65535 directory entries.
constexpr std::size_t allocation_bound = 64 * 1024;

struct OPEN_FILE {
    // Closes the stream on scope exit, and only if fopen succeeded.
    explicit OPEN_FILE(const std::string& path) : stream(std::fopen(path.c_str(), "rb")) {}
    ~OPEN_FILE() {
        if (stream != nullptr) std::fclose(stream);
    }
    std::FILE* stream;
};

// Runs read on bytes written to a file and watches its allocations.
template <typename RECORD>
STATUS read_file_bytes(const std::string& bytes, STATUS (*read)(std::FILE*, RECORD*),
                       RECORD* record) {
    // A fresh directory per read. The name A.DAT plays no part, since the read functions take only
    // the stream.
    TEMP_DIR dir;
    OPEN_FILE file(dir.write("A.DAT", bytes));
    // Reset before each read, so the bound judges this read alone and not the largest of earlier
    // ones.
    largest_allocation = 0;
    watching = true;
    const STATUS status = read(file.stream, record);
    watching = false;
    EXPECT_LT(largest_allocation, allocation_bound);
    return status;
}

// Reads each case's bytes (read_file_bytes) and, for a case that reads
// (status 0), checks the record's fields with fields(c, record).
template <typename RECORD, typename CASE, typename FIELDS>
void expect_reads(const std::vector<CASE>& cases, STATUS (*read)(std::FILE*, RECORD*),
                  FIELDS fields) {
    // The record is value-initialised, so a field the reader leaves alone compares as zero.
    // ASSERT_EQ returns from this function on a status mismatch, which skips the remaining cases.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        RECORD record{};
        ASSERT_EQ(read_file_bytes(c.bytes, read, &record), c.status);
        if (c.status == 0) fields(c, record);
    }
}

// Extensions that identify accepts, ended by nullptr. a.gif below carries valid PNG bytes yet gets
// id 0 because gif is absent.
const char* const LIST[] = {"png", "tif", "webp", nullptr};

TEST(FormatsCIdentify, SignaturesAndExtensions) {
    struct CASE {
        const char* name;
        std::string bytes;
        STATUS (*identify)(const char*, FORMAT_ID*, const char* const*);
        FORMAT_ID id;
    };
    const std::string tiff_ii = tiff_file(false, {{tiff_image(2, 2, 1, 8, 1)}});
    // TIFF marks are II or MM followed by 42 (0x2A) in that byte order, or 43 (0x2B) for BigTIFF.
    // "MI" mixes the orders, and the three bytes "II\x2B" are too short, so both give id 0.
    const std::vector<CASE> cases = {
        {"a.png", png_file(png_ihdr(1, 1, 8, 0)), png_identify, PNG_STD},
        {"a.gif", png_file(png_ihdr(1, 1, 8, 0)), png_identify, 0},  // not a listed extension
        {"b.png", "\x89PNG\r\n", png_identify, 0},                   // shorter than the signature
        {"c.png", "\x89PNG\r\n\x1A\r", png_identify, 0},
        {"a.tif", tiff_ii, tiff_identify, TIFF_II},
        {"b.tif", tiff_file(true, {{tiff_image(2, 2, 1, 8, 1)}}), tiff_identify, TIFF_MM},
        {"c.tif", "II\x2B", tiff_identify, 0},
        {"d.tif", std::string("II\x2B\0", 4), tiff_identify, BTIFF_II},
        {"f.tif", std::string("MM\0\x2B", 4), tiff_identify, BTIFF_MM},
        {"e.tif", std::string("MI\x2A\0", 4), tiff_identify, 0},
        {"a.webp", webp_file(vp8_chunk(3, 2)), webp_identify, WEBP_VP8},
        {"b.webp", webp_file(vp8l_chunk(3, 2, false)), webp_identify, WEBP_LL},
        {"c.webp", webp_file(vp8x_chunk(0, 3, 2)), webp_identify, WEBP_EXT},
        {"d.webp", "RIFF\4\0\0\0WAVEfmt ", webp_identify, 0},
    };
    TEMP_DIR dir;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.bytes);
        // id starts at 1, so each case shows that identify writes 0 for a file it does not take
        // instead of leaving id alone; the status stays 0 in those cases.
        FORMAT_ID id = 1;
        EXPECT_EQ(c.identify(path.c_str(), &id, LIST), 0u);
        EXPECT_EQ(id, c.id);
    }
    // A file that cannot be opened is the module's access error.
    FORMAT_ID id = 0;
    // A missing file gives each module its own access error code, not id 0.
    EXPECT_EQ(png_identify(dir.file("none.png").c_str(), &id, LIST), PNG_ACCESS_ERROR);
    EXPECT_EQ(tiff_identify(dir.file("none.tif").c_str(), &id, LIST), TIFF_ACCESS_ERROR);
    EXPECT_EQ(webp_identify(dir.file("none.webp").c_str(), &id, LIST), WEBP_ACCESS_ERROR);
}

TEST(FormatsCPng, HeaderFieldsAndHostileChunks) {
    struct CASE {
        const char* what;
        std::string bytes;
        STATUS status;
        FORMAT_ID id = PNG_STD;
        std::uint32_t palette = 0;
        bool transparency = false;
        std::uint32_t frames = 0;
    };
    const std::string palette = png_chunk("PLTE", std::string(3 * 5, '\x10'));
    // Boundary pairs: a width of 2^31 is past PNG's limit of 2^31 - 1 and makes a bad header. A
    // chunk length of exactly 2^31 is out of range, but 2^31 - 1 passes as a length and fails only
    // when the bytes run out. Depth 4 with RGB, colour type 5 and interlace 2 are values PNG does
    // not define.
    const std::vector<CASE> cases = {
        {"rgb", png_file(png_ihdr(640, 480, 8, 2)), 0},
        {"palette and transparency",
         png_file(png_ihdr(4, 4, 4, 3), palette + png_chunk("tRNS", "\x00")), 0, PNG_STD, 5, true},
        {"animation", png_file(png_ihdr(4, 4, 8, 6), png_actl(12, 0)), 0, APNG, 0, false, 12},
        // An animation control after the image data is not read: the walk stops there.
        {"late control",
         png_signature + png_ihdr(4, 4, 8, 6) + png_chunk("IDAT", "x") + png_actl(3, 0), 0},
        {"not png", "\x89PNG\r\n\x1A\r" + png_ihdr(4, 4, 8, 2) + "1234", PNG_NOT_PNG},
        {"header cut", png_signature + png_ihdr(4, 4, 8, 2).substr(0, 20), PNG_EARLY_EOF},
        {"first chunk not IHDR", png_signature + png_chunk("IHDX", std::string(13, '\1')),
         PNG_BAD_HEADER},
        {"zero width", png_file(png_ihdr(0, 4, 8, 2)), PNG_BAD_HEADER},
        {"width of 2^31", png_file(png_ihdr(0x80000000u, 4, 8, 2)), PNG_BAD_HEADER},
        {"bad depth for RGB", png_file(png_ihdr(4, 4, 4, 2)), PNG_BAD_HEADER},
        {"colour type 5", png_file(png_ihdr(4, 4, 8, 5)), PNG_BAD_HEADER},
        {"interlace 2", png_file(png_ihdr(4, 4, 8, 2, 2)), PNG_BAD_HEADER},
        {"chunk length 2^31",
         png_signature + png_ihdr(4, 4, 8, 2) + png_chunk_header(0x80000000u, "tEXt") +
             std::string(64, 'a'),
         PNG_BAD_CHUNK},
        {"chunk length 2^31 - 1 past the end",
         png_signature + png_ihdr(4, 4, 8, 2) + png_chunk_header(0x7FFFFFFFu, "tEXt") + "abc",
         PNG_EARLY_EOF},
        {"no image data", png_signature + png_ihdr(4, 4, 8, 2), PNG_EARLY_EOF},
        {"control cut short",
         png_signature + png_ihdr(4, 4, 8, 2) + png_chunk_header(8, "acTL") + "\0\0",
         PNG_EARLY_EOF},
    };
    expect_reads(cases, png_read_header, [](const CASE& c, const PNG_HEADER& header) {
        EXPECT_EQ(header.id, c.id);
        EXPECT_EQ(header.palette_entries, c.palette);
        EXPECT_EQ(header.transparency, c.transparency);
        EXPECT_EQ(header.frames, c.frames);
    });
    // Many empty chunks before the image data: the walk gives up, listing what it has.
    std::string many;
    // 5000 empty chunks of an unknown type before the image data. read_file_bytes also checks that
    // so long a walk stays under the allocation bound.
    for (int i = 0; i < 5000; ++i) many += png_chunk("zzZz", "");
    PNG_HEADER header{};
    EXPECT_EQ(read_file_bytes(png_file(png_ihdr(4, 4, 8, 2), many), png_read_header, &header), 0u);
}

TEST(FormatsCTiff, FirstImageChainAndHostileDirectories) {
    struct CASE {
        const char* what;
        std::string bytes;
        STATUS status;
        std::uint32_t width = 0, height = 0;
        unsigned samples = 0, bits = 0;
        std::uint32_t images = 0;
        bool broken = false;
    };
    const auto image = tiff_image(640, 480, 3, 8, 2);
    // Copies the entries and appends one, so a case can add a tag to the shared image.
    auto with = [](std::vector<TIFF_ENTRY> entries, TIFF_ENTRY extra) {
        entries.push_back(extra);
        return entries;
    };
    // Entries are {tag, type, count, value}: 256 and 257 are width and height, 258 bits per sample
    // and 277 samples per pixel, with type 3 SHORT and 4 LONG. Without 258 and 277, "defaults"
    // reads 1 and 1. A first directory that cannot be read fails the whole read (count 65535,
    // offset 4 inside the 8-byte header). A later one that fails only sets chain_broken, keeping
    // the images already counted.
    const std::vector<CASE> cases = {
        {"little-endian RGB", tiff_file(false, {{image}}), 0, 640, 480, 3, 8, 1},
        {"big-endian RGB", tiff_file(true, {{image}}), 0, 640, 480, 3, 8, 1},
        {"three images", tiff_file(true, {{image}, {image}, {image}}), 0, 640, 480, 3, 8, 3},
        // Bits of three samples do not fit in the entry: they are read where it points.
        {"bits elsewhere",
         tiff_file(false, {{{{256, 3, 1, 5}, {257, 3, 1, 6}, {258, 3, 3, 70}, {277, 3, 1, 3}}}}) +
             std::string("\x10\0\x10\0\x10\0", 6),
         0, 5, 6, 3, 16, 1},
        {"bits elsewhere as longs",
         tiff_file(false, {{{{256, 3, 1, 5}, {257, 3, 1, 6}, {258, 4, 3, 70}, {277, 3, 1, 3}}}}) +
             std::string("\x0C\0\0\0\x0C\0\0\0\x0C\0\0\0", 12),
         0, 5, 6, 3, 12, 1},
        {"defaults", tiff_file(false, {{{{256, 3, 1, 7}, {257, 3, 1, 9}}}}), 0, 7, 9, 1, 1, 1},
        {"loop back to the first", tiff_file(false, {{image}, {image, 8}}), 0, 640, 480, 3, 8, 2,
         true},
        {"loop onto itself", tiff_file(false, {{image, 8}}), 0, 640, 480, 3, 8, 1, true},
        {"next past the end", tiff_file(false, {{image, 0x7FFFFFF0u}}), 0, 640, 480, 3, 8, 1, true},
        {"second directory cut short", tiff_file(false, {{image}, {image, std::nullopt, 65535}}), 0,
         640, 480, 3, 8, 1, true},
        {"not tiff", std::string("II\x2C\0\x08\0\0\0", 8), TIFF_NOT_TIFF},
        {"header cut", "MM\0*", TIFF_EARLY_EOF},
        {"first offset past the end", tiff_file(false, {{image}}, 0xFFFFFFF0u), TIFF_BAD_IFD},
        {"first offset inside the header", tiff_file(false, {{image}}, 4), TIFF_BAD_IFD},
        {"count of 65535", tiff_file(false, {{image, std::nullopt, 65535}}), TIFF_EARLY_EOF},
        {"no width", tiff_file(false, {{{{257, 3, 1, 9}}}}), TIFF_BAD_IFD},
        {"zero height", tiff_file(false, {{{{256, 3, 1, 7}, {257, 3, 1, 0}}}}), TIFF_BAD_IFD},
        {"bits pointing past the end", tiff_file(false, {{with(image, {258, 3, 4, 0xFFFFFF00u})}}),
         TIFF_EARLY_EOF},
    };
    expect_reads(cases, tiff_read_header, [](const CASE& c, const TIFF_INFO& info) {
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.samples, c.samples);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.images, c.images);
        EXPECT_EQ(info.chain_broken, c.broken);
    });
}

TEST(FormatsCTiff, BigTiffLayout) {
    struct CASE {
        const char* what;
        std::string bytes;
        STATUS status;
        std::uint32_t width = 0;
        std::uint32_t images = 0;
        bool broken = false;
    };
    const auto image = tiff_image(70000, 3, 1, 8, 1);
    // As these cases use them, bigtiff_file's extra arguments override the entry count, the first
    // offset, the next offset and the offset size. 16 is the offset right after the 16-byte
    // header, so a next of 16 points the directory at itself. BigTIFF fixes offsets at 8 bytes, so
    // a size of 4 is not TIFF. A count of 2^63 fails as an early end of file, and the reader sizes
    // nothing by it.
    const std::vector<CASE> cases = {
        {"one image", bigtiff_file(image), 0, 70000, 1},
        {"loop onto itself", bigtiff_file(image, std::nullopt, 16, 16), 0, 70000, 1, true},
        {"next past 4 GiB", bigtiff_file(image, std::nullopt, 16, 1ull << 40), 0, 70000, 1, true},
        {"count of 2^63", bigtiff_file(image, 1ull << 63), TIFF_EARLY_EOF},
        {"first offset past 4 GiB", bigtiff_file(image, std::nullopt, 1ull << 33), TIFF_BAD_IFD},
        {"offsets of 4 bytes", bigtiff_file(image, std::nullopt, 16, 0, 4), TIFF_NOT_TIFF},
        {"header cut", bigtiff_file(image).substr(0, 12), TIFF_EARLY_EOF},
    };
    expect_reads(cases, tiff_read_header, [](const CASE& c, const TIFF_INFO& info) {
        EXPECT_EQ(info.id, BTIFF_II);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.images, c.images);
        EXPECT_EQ(info.chain_broken, c.broken);
    });
}

TEST(FormatsCTiff, LongChainsEndWithoutATableOfOffsets) {
    // A cycle that does not come back to the first directory: 1 -> 2 -> 3 -> 4 -> 2.
    const auto image = tiff_image(4, 4, 1, 8, 1);
    std::vector<TIFF_IFD> ifds = {{image}, {image}, {image}, {image}};
    const std::string plain = tiff_file(false, ifds);
    // The second directory follows the 8-byte header and the first directory: 2 bytes of count, 12
    // per entry and 4 of next offset. With N entries it starts at 8 + 2 + 12N + 4.
    const std::uint32_t second = static_cast<std::uint32_t>(8 + 2 + 12 * image.size() + 4);
    ifds[3].next = second;
    TIFF_INFO info{};
    // The test pins only bounds, at least the four distinct directories and at most 16, so the
    // reader may stop anywhere in that range once it sees the cycle.
    ASSERT_EQ(read_file_bytes(tiff_file(false, ifds), tiff_read_header, &info), 0u);
    EXPECT_TRUE(info.chain_broken);
    EXPECT_GE(info.images, 4u);
    EXPECT_LE(info.images, 16u);
    // info is reused without clearing, so the plain file's count of 4 and false chain_broken show
    // that the read sets both fields itself.
    ASSERT_EQ(read_file_bytes(plain, tiff_read_header, &info), 0u);
    EXPECT_EQ(info.images, 4u);
    EXPECT_FALSE(info.chain_broken);
}

TEST(FormatsCWebp, ThreeKindsAnimationAndHostileChunks) {
    struct CASE {
        const char* what;
        std::string bytes;
        STATUS status;
        FORMAT_ID id = 0;
        std::uint32_t width = 0, height = 0;
        bool alpha = false, animated = false;
        std::uint32_t frames = 0;
    };
    const std::string frames = anim_chunk(0) + anmf_chunk(4, 4) + anmf_chunk(4, 4);
    // 16383 and 1 << 24 sit within VP8L's 14-bit and VP8X's 24-bit size fields, both stored minus
    // one. A frame chunk of 2^32 - 1 bytes, or a cut inside a chunk header, ends the frame count
    // without failing the read. In "lossy inter frame" the first byte 0x01 sets the low bit of the
    // VP8 frame tag, which marks an inter frame. In "lossless version 1" the byte 0x20 puts 1 in
    // the 3-bit version field at the top of the 32-bit VP8L header.
    const std::vector<CASE> cases = {
        {"lossy", webp_file(vp8_chunk(640, 480)), 0, WEBP_VP8, 640, 480},
        {"lossless with alpha", webp_file(vp8l_chunk(16383, 1, true)), 0, WEBP_LL, 16383, 1, true},
        {"extended with alpha", webp_file(vp8x_chunk(0x10, 1 << 24, 3) + vp8_chunk(4, 4)), 0,
         WEBP_EXT, 1 << 24, 3, true},
        {"animation", webp_file(vp8x_chunk(0x02, 4, 4) + frames), 0, WEBP_EXT, 4, 4, false, true,
         2},
        // The RIFF form ends after the first frame: the second is not counted.
        {"form shorter than the file",
         webp_file(vp8x_chunk(0x02, 4, 4) + frames, 4 + 18 + 14 + 8 + 16 + 28), 0, WEBP_EXT, 4, 4,
         false, true, 1},
        {"frame chunk of 2^32 - 1 bytes",
         webp_file(vp8x_chunk(0x02, 4, 4) + "ANMF\xFF\xFF\xFF\xFF" + std::string(40, '\0'),
                   0xFFFFFFFFu),
         0, WEBP_EXT, 4, 4, false, true, 1},
        {"animation cut inside a chunk header",
         webp_file(vp8x_chunk(0x02, 4, 4) + "ANM", 0xFFFFFFF0u), 0, WEBP_EXT, 4, 4, false, true, 0},
        {"not riff", "RIFX" + webp_file(vp8_chunk(4, 4)).substr(4), WEBP_NOT_WEBP},
        {"not webp", std::string("RIFF\0\0\0\0WAVEfmt ", 16) + std::string(14, '\0'),
         WEBP_NOT_WEBP},
        {"cut", webp_file(vp8_chunk(4, 4)).substr(0, 25), WEBP_EARLY_EOF},
        {"lossy without start code", webp_file(riff_chunk("VP8 ", std::string(16, '\x01'))),
         WEBP_BAD_HEADER},
        {"lossy inter frame",
         webp_file(
             riff_chunk("VP8 ", std::string("\x01\0\0\x9D\x01\x2A", 6) + std::string(10, '\x08'))),
         WEBP_BAD_HEADER},
        {"lossless version 1",
         webp_file(riff_chunk("VP8L", std::string("\x2F\0\0\0\x20", 5) + std::string(6, '\0'))),
         WEBP_BAD_HEADER},
        {"unknown first chunk", webp_file(riff_chunk("ALPH", std::string(12, '\0'))),
         WEBP_BAD_HEADER},
    };
    expect_reads(cases, webp_read_header, [](const CASE& c, const WEBP_INFO& info) {
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.alpha, c.alpha);
        EXPECT_EQ(info.animated, c.animated);
        EXPECT_EQ(info.frames, c.frames);
    });
}

TEST(FormatsCMessages, EachModuleKnowsOnlyItsOwnCodes) {
    // Each function maps only its own module's codes and returns null for another module's; these
    // texts are the ones the listing prints after ERROR:.
    EXPECT_STREQ(png_message(PNG_BAD_CHUNK), "Chunk length out of range.");
    EXPECT_STREQ(tiff_message(TIFF_BAD_IFD), "Bad image file directory.");
    EXPECT_STREQ(webp_message(WEBP_BAD_HEADER), "Bad bitstream header.");
    EXPECT_EQ(png_message(TIFF_BAD_IFD), nullptr);
    EXPECT_EQ(tiff_message(WEBP_EARLY_EOF), nullptr);
    EXPECT_EQ(webp_message(PNG_EARLY_EOF), nullptr);
}

}  // namespace
