// JPEG and BMP files of today's writers (samples/current, made by
// make_current_samples.sh), listed by the built zarls with the default
// configuration: every file is listed, with the sub-format its writer was asked
// for and the width, height and depth that other tools report
// (samples/current/EXPECTED.txt). The -t and -s selections find each by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "run_program.h"

namespace {

struct CURRENT_SAMPLE {
    std::string file;
    std::string width;
    std::string height;
    std::string depth;  // JPEG "components@precision", BMP bits per pixel
    std::string kind;   // the sub-format name
};

std::string samples_dir() {
    return std::string(ZARVEL_SAMPLES_DIR) + "/current";
}

std::vector<CURRENT_SAMPLE> current_samples() {
    return read_expected_rows<CURRENT_SAMPLE>(
        samples_dir() + "/EXPECTED.txt", [](std::istream& fields, CURRENT_SAMPLE& sample) {
            fields >> sample.file >> sample.width >> sample.height >> sample.depth >> sample.kind;
        });
}

// The depth the listing line shows: "C @ P" for JPEG; for BMP the bits of
// ", N bit", or of "@ 2^N".
std::string listed_depth(const std::string& line, bool jpeg) {
    std::smatch m;
    if (jpeg) {
        if (std::regex_search(line, m, std::regex(" x +[0-9]+, ([0-9]+) @ *([0-9]+) "))) {
            return m[1].str() + "@" + m[2].str();
        }
        return "";
    }
    if (std::regex_search(line, m, std::regex(" x +[0-9]+, *([0-9]+) bit "))) return m[1];
    if (std::regex_search(line, m, std::regex(" x +[0-9]+ @ ([0-9]+) "))) {
        const std::uint64_t colors = std::stoull(m[1]);
        for (int bits = 0; bits < 32; ++bits) {
            if (colors == std::uint64_t{1} << bits) return std::to_string(bits);
        }
    }
    return "";
}

TEST(CurrentSamples, EveryFileIsListedAsItsWritersSay) {
    TEMP_DIR dir;
    dir.write("ZARLS.CFG", read_file(ZARVEL_LISTER_CFG));
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.unset_env = {"ZARHOME"};

    const std::vector<CURRENT_SAMPLE> samples = current_samples();
    ASSERT_GE(samples.size(), 20u);
    for (const CURRENT_SAMPLE& sample : samples) {
        SCOPED_TRACE(sample.file);
        const std::string path = samples_dir() + "/" + sample.file;
        const RUN_RESULT result = run_program(program_path("zarls"), {"-v", path}, options);
        EXPECT_EQ(result.err, "");
        const std::string& line = result.out;
        EXPECT_TRUE(line.starts_with(sample.kind + std::string(9 - sample.kind.size(), ' ')))
            << line;
        EXPECT_NE(line.find(" " + sample.width + " x " +
                            std::string(4 - sample.height.size(), ' ') + sample.height),
                  std::string::npos)
            << line;
        const bool jpeg = sample.depth.find('@') != std::string::npos;
        EXPECT_EQ(listed_depth(line, jpeg), sample.depth) << line;

        const std::string search =
            "-s" + sample.kind + "+W=" + sample.width + "+H=" + sample.height;
        for (const std::vector<std::string>& selection :
             {std::vector<std::string>{"-f", "-t" + sample.kind, path},
              std::vector<std::string>{"-f", jpeg ? "-tJPEG" : "-tBMP", path},
              std::vector<std::string>{"-f", search, path}}) {
            EXPECT_EQ(run_program(program_path("zarls"), selection, options).out, path + "\n")
                << selection[1];
        }
    }
}

}  // namespace
