// Sub-block chains walked in a map of the input must end where, and count
// what, reading them one length byte at a time does; a file cut under the map
// must neither end the program nor yield a chain.
#include "stripper/input_map.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "run_program.h"
#include "sub_block_walk.h"

namespace {

constexpr std::uint32_t chain_start = 5;  // after a few bytes of something else

// Sub-blocks of the given lengths after chain_start bytes of 'h', then the
// terminator if asked, then tail. The data bytes are fill, or (fill -1) bytes
// that tell the sub-blocks apart.
std::string chain_file(const std::vector<int>& lengths, bool terminated, const std::string& tail,
                       int fill = -1) {
    std::string file(chain_start, 'h');
    for (int length : lengths) {
        file += static_cast<char>(length);
        file.append(static_cast<std::size_t>(length),
                    static_cast<char>(fill >= 0 ? fill : length ^ 0x5A));
    }
    if (terminated) file += '\0';
    return file + tail;
}

std::vector<int> repeated(int length, int count) {
    return std::vector<int>(static_cast<std::size_t>(count), length);
}

// Mostly full sub-blocks, as encoders write them, broken now and then by
// shorter ones.
std::vector<int> mostly_full(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> lengths;
    for (int i = 0; i < count; ++i) {
        lengths.push_back(random() % 10 == 0 ? 1 + static_cast<int>(random() % 255) : 255);
    }
    return lengths;
}

struct CHAIN_CASE {
    const char* what;
    std::string file;
};

TEST(InputMap, ChainsEndWhereReadingThemOneByOneEnds) {
    std::vector<int> mixed = repeated(255, 15);
    mixed.push_back(17);
    mixed.insert(mixed.end(), 40, 255);
    mixed.push_back(1);
    std::vector<int> overrun = repeated(255, 3000);
    overrun.push_back(200);
    const CHAIN_CASE cases[] = {
        {"full sub-blocks across several windows", chain_file(repeated(255, 20000), true, "tail")},
        {"a short sub-block inside runs of full ones", chain_file(mixed, true, ";")},
        {"mostly full, at random", chain_file(mostly_full(30000, 7), true, std::string(300, 'j'))},
        // Data bytes of 255 where a full sub-block's length byte would be.
        {"mostly full, data all 255", chain_file(mostly_full(30000, 11), true, ";", 255)},
        {"short sub-blocks only", chain_file(repeated(3, 9000), true, ";")},
        {"the terminator is the last byte", chain_file(repeated(255, 4100), true, "")},
        {"no terminator before the end", chain_file(repeated(255, 5000), false, "")},
        {"data running past the end", chain_file(overrun, false, "").substr(0, 3000 * 256 + 120)},
        {"an empty chain", chain_file({}, true, "tail")},
        {"nothing at the start", std::string(chain_start, 'h')},
    };
    for (const CHAIN_CASE& c : cases) {
        TEMP_DIR dir;
        const std::string path = dir.write("in", c.file);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        SUB_BLOCK_CHAIN expected;
        const bool whole =
            walk_sub_blocks_one_by_one(reinterpret_cast<const std::uint8_t*>(c.file.data()),
                                       c.file.size(), chain_start, &expected);
        INPUT_MAP map;
        map.open(fd, static_cast<std::uint32_t>(c.file.size()));
        SUB_BLOCK_CHAIN got;
        EXPECT_EQ(map.walk_chain(chain_start, &got), whole) << c.what;
        if (whole) {
            EXPECT_EQ(got.end, expected.end) << c.what;
            EXPECT_EQ(got.bytes, expected.bytes) << c.what;
            EXPECT_EQ(got.blocks, expected.blocks) << c.what;
        }
        map.close();
        close(fd);
    }
}

// Cut by another program after it was mapped: the pages past the new end
// read as zeros instead of raising SIGBUS, the map says it was cut, and the
// SIGBUS action of before is back once it is closed. A cut inside a page
// raises no SIGBUS (the rest of that page reads as zeros), so the file's size
// is asked too.
TEST(InputMap, FileCutUnderTheMapIsNoChain) {
    const std::string file = chain_file(repeated(255, 12000), true, ";");
    // The second cut falls inside a sub-block's data, and the next length
    // byte lies in the same 4 KiB page, past the cut.
    for (const off_t cut : {off_t{1024 * 1024}, off_t{chain_start + 11990 * 256 + 3}}) {
        TEMP_DIR dir;
        const std::string path = dir.write("in", file);
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        struct sigaction before {};
        sigaction(SIGBUS, nullptr, &before);
        INPUT_MAP map;
        map.open(fd, static_cast<std::uint32_t>(file.size()));
        ASSERT_EQ(truncate(path.c_str(), cut), 0);
        SUB_BLOCK_CHAIN got;
        EXPECT_FALSE(map.walk_chain(chain_start, &got)) << cut;
        EXPECT_TRUE(INPUT_MAP::cut()) << cut;
        EXPECT_FALSE(map.walk_chain(chain_start, &got)) << "a cut map stays cut";
        map.close();
        struct sigaction after {};
        sigaction(SIGBUS, nullptr, &after);
        EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction),
                  reinterpret_cast<void*>(before.sa_sigaction));
        close(fd);
    }
}

// A SIGBUS that is not a cut page of the map ends the program as before.
TEST(InputMapDeathTest, OtherBusErrorsStillEndTheProgram) {
    TEMP_DIR dir;
    const std::string file = chain_file(repeated(255, 5000), true, ";");
    const std::string path = dir.write("in", file);
    EXPECT_EXIT(
        {
            const int fd = open(path.c_str(), O_RDONLY);
            INPUT_MAP map;
            map.open(fd, static_cast<std::uint32_t>(file.size()));
            raise(SIGBUS);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
