// The PNG, TIFF and WebP samples, written by independent writers, listed by the
// built zarls in one run: width, height, bits per sample and number of frames
// (or images) must agree with what ImageMagick's identify said (EXPECTED.txt
// beside the samples, made by their script).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "run_program.h"

namespace {

struct EXPECTED_SAMPLE {
    std::string file;
    std::string width;
    std::string height;
    std::string bits;
    std::string frames;
};

std::vector<EXPECTED_SAMPLE> expected_samples() {
    return read_expected_rows<EXPECTED_SAMPLE>(
        std::string(ZARVEL_SAMPLES_DIR) + "/EXPECTED.txt",
        [](std::istream& fields, EXPECTED_SAMPLE& sample) {
            fields >> sample.file >> sample.width >> sample.height >> sample.bits >> sample.frames;
        });
}

// What one listing line says: "W x H", "S<samples>x<bits>", and the frame or
// image count ("FR=" or "IM="), 1 when the line shows none.
struct LISTED {
    std::string width, height, bits, frames = "1";
};

std::map<std::string, LISTED> parse_listing(const std::string& out) {
    std::map<std::string, LISTED> listed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.size() < 4) continue;
        LISTED entry;
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "x") {
                entry.width = words[i - 1];
                entry.height = words[i + 1];
                if (!entry.height.empty() && entry.height.back() == ',') entry.height.pop_back();
            } else if (word.size() > 2 && word[0] == 'S' && word.find('x') != std::string::npos) {
                entry.bits = word.substr(word.find('x') + 1);
            } else if (word.rfind("FR=", 0) == 0 || word.rfind("IM=", 0) == 0) {
                entry.frames = word.substr(3);
            }
        }
        listed[words.back()] = entry;
    }
    return listed;
}

TEST(PngTiffWebpSamples, ListingsAgreeWithIdentify) {
    TEMP_DIR dir;
    dir.write("ZARLS.CFG", "PNG png\nTIFF tif\nWEBP webp\n");
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.unset_env = {"ZARHOME"};
    const std::vector<EXPECTED_SAMPLE> samples = expected_samples();
    ASSERT_FALSE(samples.empty());

    std::vector<std::string> paths;
    for (const EXPECTED_SAMPLE& sample : samples) {
        paths.push_back(std::string(ZARVEL_SAMPLES_DIR) + "/" + sample.file);
    }
    std::vector<std::string> args = {"-w132"};
    args.insert(args.end(), paths.begin(), paths.end());
    const RUN_RESULT result = run_program(program_path("zarls"), args, options);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const std::map<std::string, LISTED> listed = parse_listing(result.out);

    for (const EXPECTED_SAMPLE& sample : samples) {
        SCOPED_TRACE(sample.file);
        const auto found = listed.find(sample.file);
        ASSERT_NE(found, listed.end()) << result.out;
        EXPECT_EQ(found->second.width, sample.width);
        EXPECT_EQ(found->second.height, sample.height);
        EXPECT_EQ(found->second.bits, sample.bits);
        EXPECT_EQ(found->second.frames, sample.frames);
    }
}

}  // namespace
