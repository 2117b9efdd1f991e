/*
 * Checks how zarls chooses among format engines: without a configuration only the GIF and Sun
 * raster engines are tried, a file one listed engine rejects goes on to the next engine listed for
 * its extension, and a header is read before the -t filter is applied.
 */
#include <gtest/gtest.h>

#include <string>

#include "zarls_fixture.h"

namespace {

// A Sun raster header: magic, 16 x 8, depth 8, no colour map; then a few bytes.
std::string sun_raster() {
    std::string bytes = "\x59\xA6\x6A\x95";
    for (std::uint32_t word : {16u, 8u, 8u, 128u, 1u, 0u, 0u}) {
        // Each header word is written big-endian, high byte first: 16 becomes 00 00 00 10.
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(word >> shift);
    }
    return bytes + std::string(128, '\x11');
}

std::string first_word(const std::string& out) {
    return out.substr(0, out.find(' '));
}

TEST(ZarlsEngineTest, WithoutAConfigurationOnlyGifAndSunRasterAreTried) {
    LISTER_RUN lister;
    lister.write("a.dat", gif_bytes("89a", 8, 8, 0x80, 0));
    lister.write("b.xyz", sun_raster());
    // Starts like a bitmap, yet is reported unknown, since BMP is not tried without a
    // configuration.
    lister.write("c.bmp", "BM" + std::string(12, '\0') + "\x28" + std::string(60, '\0'));
    const RUN_RESULT result = lister.run({"-v"});
    EXPECT_EQ(result.err,
              std::string(no_config_warning) + "ERROR: file ./c.bmp is of unknown format\n");
    ASSERT_EQ(result.status, 0);
    const std::size_t second = result.out.find('\n') + 1;
    EXPECT_EQ(first_word(result.out), "GIF89A");
    EXPECT_EQ(first_word(result.out.substr(second)), "SUNRAS");
}

TEST(ZarlsEngineTest, AFileRejectedByOneFormatGoesOnToTheNext) {
    // Both IMG and SUNRAS take .img; IMG refuses these bytes and SUNRAS lists them.
    LISTER_RUN lister("IMG img\nSUNRAS img\n");
    lister.write("x.img", sun_raster());
    const RUN_RESULT result = lister.run({});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(first_word(result.out), "SUNRAS");
}

TEST(ZarlsEngineTest, HeaderIsReadBeforeTheTypeFilter) {
    // Byte 2 makes a Windows 2 bitmap for identification; its header is cut short.
    LISTER_RUN lister("BMP bmp\n");
    lister.write("x.bmp", "\x02\x01\x00");
    // Although -tGIF would drop a BMP, the short header is read and reported first; the run still
    // ends with status 0.
    const RUN_RESULT result = lister.run({"-tGIF"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "\nERROR: Unexpected End of File File ./x.bmp\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
