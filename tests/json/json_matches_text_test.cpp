// Every sample and every builder fixture (the corpus stand-ins) through the
// three programs with --json and without: the comparison script checks that
// each line parses and that its figures are the text report's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gif_fixtures.h"
#include "run_program.h"

namespace {

TEST(JsonMatchesText, SamplesAndFixtures) {
    TEMP_DIR corpus;
    for (const GIF_FIXTURE& fixture : gif_builder_fixtures())
        corpus.write(fixture.name, fixture.bytes);
    // Samples in sub-folders join the corpus under their folder's name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZARVEL_SAMPLES_DIR)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension == ".md" || extension == ".txt" || extension == ".sh") continue;
        std::string name =
            std::filesystem::relative(entry.path(), ZARVEL_SAMPLES_DIR).generic_string();
        std::replace(name.begin(), name.end(), '/', '_');
        std::filesystem::copy_file(entry.path(), corpus.file(name));
    }
    RUN_OPTIONS options;
    options.timeout_seconds = 280;
    const RUN_RESULT result = run_program(
        "/usr/bin/env", {"python3", ZARVEL_JSON_COMPARE, ZARVEL_BINARY_DIR "/bin", corpus.path()},
        options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "0 failures\n");
}

}  // namespace
