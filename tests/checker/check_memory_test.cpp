// The walk over bytes in memory, which the fuzz target uses, must report and
// end exactly as the walk over the file does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "checker/check_file.h"
#include "checker/report.h"
#include "common/fb.h"
#include "gif_fixtures.h"
#include "run_program.h"

namespace {

struct WALK {
    int result;
    std::string report;
};

// Runs one walk with the report going to a temporary file.
template <typename CHECK>
WALK walk(CHECK check) {
    const CHECK_SETTINGS saved = check_settings;
    std::FILE* report = std::tmpfile();
    check_settings.out_stream = check_settings.err_stream = report;
    check_settings.paging = false;
    const int result = check();
    check_state_reset();
    check_settings = saved;
    std::fflush(report);
    std::rewind(report);
    std::string text;
    for (int c; (c = std::fgetc(report)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(report);
    return {result, text};
}

TEST(CheckMemory, ReportsAndEndsAsTheFileWalkDoes) {
    ASSERT_EQ(fb_init(5, 4096), 0);
    TEMP_DIR dir;
    for (const GIF_FIXTURE& fixture : gif_builder_fixtures()) {
        // The whole file and cuts inside the header, the table and the blocks.
        for (std::size_t cut :
             {fixture.bytes.size(), std::size_t{0}, std::size_t{5}, std::size_t{12},
              std::size_t{20}, fixture.bytes.size() / 2, fixture.bytes.size() - 1}) {
            const std::string bytes = fixture.bytes.substr(0, cut);
            const std::string name = dir.write("t.gif", bytes);
            for (const bool junk_scan : {true, false}) {
                check_settings.check_leading_junk = junk_scan;
                check_settings.verbose = true;
                const WALK from_file = walk([&] { return check_file(name.c_str()); });
                const WALK from_memory = walk([&] {
                    return check_memory(name.c_str(), bytes.data(),
                                        static_cast<std::int32_t>(bytes.size()));
                });
                const std::string what =
                    fixture.name + " cut at " + std::to_string(cut) + (junk_scan ? "" : " with -l");
                EXPECT_EQ(from_memory.result, from_file.result) << what;
                EXPECT_EQ(from_memory.report, from_file.report) << what;
            }
        }
    }
    check_settings = CHECK_SETTINGS{};
}

}  // namespace
