// Every sample and every builder fixture (the corpus stand-ins) through the
// three programs with --json and without: the comparison script checks that
// each line parses and that its figures are the text report's.
#include <gtest/gtest.h>

#include <filesystem>

#include "gif_fixtures.h"
#include "run_program.h"

namespace {

TEST(JsonMatchesText, SamplesAndFixtures) {
    TEMP_DIR corpus;
    for (const GIF_FIXTURE& fixture : gif_builder_fixtures())
        corpus.write(fixture.name, fixture.bytes);
    for (const auto& entry : std::filesystem::directory_iterator(ZARVEL_SAMPLES_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".md" || extension == ".txt" || extension == ".sh") continue;
        std::filesystem::copy_file(entry.path(), corpus.file(entry.path().filename().string()));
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
