// strip_temp_name keeps one counter for the whole run, so these cases live in a
// program of their own that starts with the counter at 0.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"
#include "stripper/strip.h"

namespace {

TEST(TempName, CounterRunsAcrossCallsAndSkipsTakenNames) {
    TEMP_DIR dir;
    const std::string path = dir.file("a.gif");
    EXPECT_EQ(std::string(strip_temp_name(path.c_str())), dir.file("$$$00000.$$$"));
    EXPECT_EQ(std::string(strip_temp_name(path.c_str())), dir.file("$$$00001.$$$"));
    dir.write("$$$00002.$$$", "taken");
    dir.write("$$$00003.$$$", "taken");
    EXPECT_EQ(std::string(strip_temp_name(path.c_str())), dir.file("$$$00004.$$$"));
    // A bare name lies in the current directory.
    EXPECT_EQ(std::string(strip_temp_name("a.gif")), "$$$00005.$$$");
}

}  // namespace
