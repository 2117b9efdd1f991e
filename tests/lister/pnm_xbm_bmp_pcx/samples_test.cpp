// The bundled samples, made by independent encoders, listed by the built zarls:
// width, height and colours must agree with what ImageMagick's identify said
// (samples/EXPECTED.txt). A sample whose format zarls does not list yet is skipped.
#include <gtest/gtest.h>

#include <cstdint>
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
    std::string colors;  // "-" when the encoder names no colour capacity
};

std::vector<EXPECTED_SAMPLE> expected_samples() {
    return read_expected_rows<EXPECTED_SAMPLE>(std::string(ZARVEL_SAMPLES_DIR) + "/EXPECTED.txt",
                                               [](std::istream& fields, EXPECTED_SAMPLE& sample) {
                                                   fields >> sample.file >> sample.width >>
                                                       sample.height >> sample.colors;
                                               });
}

struct LISTED {
    std::string width;
    std::string height;
    std::string colors;  // empty when the line shows no count
};

// Reads "W x H" and the colour figure after it: "@ N" or ", N bit" (2 to the N).
LISTED parse_line(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    LISTED listed;
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (words[i] != "x") continue;
        listed.width = words[i - 1];
        listed.height = words[i + 1];
        const bool bit_form = !listed.height.empty() && listed.height.back() == ',';
        if (bit_form) listed.height.pop_back();
        if (bit_form && i + 3 < words.size() && words[i + 3] == "bit") {
            listed.colors = std::to_string(std::uint64_t{1} << std::stoi(words[i + 2]));
        } else if (!bit_form && i + 3 < words.size() && words[i + 2] == "@" &&
                   words[i + 3].find_first_not_of("0123456789") == std::string::npos) {
            listed.colors = words[i + 3];
        }
        break;
    }
    return listed;
}

TEST(BundledSamples, ListingsAgreeWithTheEncoders) {
    TEMP_DIR dir;
    dir.write("ZARLS.CFG",
              "GIF gif\nIMG img\nJFIF jpg\nSUNRAS ras\nTARGA tga\nPBM pbm\nPGM pgm\nPPM ppm\n"
              "XBM xbm\nBMP bmp\nPCX pcx\n");
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.unset_env = {"ZARHOME"};

    const std::vector<EXPECTED_SAMPLE> samples = expected_samples();
    ASSERT_FALSE(samples.empty());
    for (const EXPECTED_SAMPLE& sample : samples) {
        SCOPED_TRACE(sample.file);
        const std::string path = std::string(ZARVEL_SAMPLES_DIR) + "/" + sample.file;
        const RUN_RESULT result = run_program(program_path("zarls"), {path}, options);
        EXPECT_EQ(result.err, "");
        if (result.out.empty()) continue;

        const LISTED listed = parse_line(result.out);
        EXPECT_EQ(listed.width, sample.width) << result.out;
        EXPECT_EQ(listed.height, sample.height) << result.out;
        std::string search = "-sW=" + sample.width + "+H=" + sample.height;
        if (sample.colors != "-" && !listed.colors.empty()) {
            EXPECT_EQ(listed.colors, sample.colors) << result.out;
            // Counts beyond 32 bits are not numbers of the search language.
            if (sample.colors.size() <= 9) search += "+C=" + sample.colors;
        }
        const RUN_RESULT selected =
            run_program(program_path("zarls"), {"-f", search, path}, options);
        EXPECT_EQ(selected.out, path + "\n") << search;
    }
}

}  // namespace
