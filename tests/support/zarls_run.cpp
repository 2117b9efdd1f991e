/*
 * Runs the built zarls in a test's directory with ZARHOME removed from its environment, and checks
 * its listing line for large sparse files.
 */
#include "zarls_run.h"

#include <gtest/gtest.h>

#include <filesystem>

RUN_RESULT run_zarls(const TEMP_DIR& dir, const std::vector<std::string>& args) {
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.unset_env = {"ZARHOME"};
    return run_program(program_path("zarls"), args, options);
}

void expect_large_file_lines(const TEMP_DIR& dir, const std::vector<LARGE_CASE>& cases) {
    for (const LARGE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.header);
        std::error_code error;
        // Extending past the header leaves a hole, so a file of many gigabytes costs little disk.
        std::filesystem::resize_file(path, c.length, error);
        ASSERT_FALSE(error) << error.message();
        const RUN_RESULT result = run_zarls(dir, {c.name});
        EXPECT_EQ(result.out, c.line);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        // Removed before the next case so each run lists its file alone.
        std::filesystem::remove(path, error);
    }
}
