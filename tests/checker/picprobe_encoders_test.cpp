// Files made by independent encoders (ImageMagick, netpbm, giflib, gifsicle):
// the pixels and colours that picprobe's decoder finds in every frame agree
// with ImageMagick's decoder. Skipped when the tools are absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "probe.h"

namespace {

// Asks the shell's command -v whether the tool is on the path. Its output is thrown away, so only
// the exit status decides, and it is 0 when the tool is found.
bool have(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs the command inside dir. The braces group the whole command, pipes and && chains included,
// so the redirection silences all of it. The call gives true only when the group exits with status
// 0.
bool shell(const TEMP_DIR& dir, const std::string& command) {
    const std::string line = "cd '" + dir.path() + "' && { " + command + "; } >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// One frame as either decoder counts it: its pixels and its unique colours. The defaulted == lets
// whole vectors of frames be compared by EXPECT_EQ.
struct FRAME {
    unsigned long pixels;
    unsigned long colors;
    bool operator==(const FRAME&) const = default;
};

// Pairs the n-th "pixels extracted" line with the n-th "colors referenced" line and keeps the
// unique count in parentheses, so "        4 colors referenced (3 unique)" gives 3. Both patterns
// need the eight-space indent. The pairing stops at the shorter of the two sequences.
std::vector<FRAME> picprobe_frames(const std::string& report) {
    std::vector<FRAME> frames;
    const std::regex pixels("        ([0-9]+) pixels extracted\n");
    const std::regex colors("        [0-9]+ colors referenced \\(([0-9]+) unique\\)\n");
    auto p = std::sregex_iterator(report.begin(), report.end(), pixels);
    auto c = std::sregex_iterator(report.begin(), report.end(), colors);
    for (; p != std::sregex_iterator() && c != std::sregex_iterator(); ++p, ++c) {
        frames.push_back({std::stoul((*p)[1]), std::stoul((*c)[1])});
    }
    return frames;
}

// Asks identify for each frame's width (%w), height (%h) and unique colour count (%k), so a 37 x
// 23 frame becomes {851, colours}. The listing goes through a file in dir, and the shell's status
// is not checked here.
std::vector<FRAME> imagemagick_frames(const TEMP_DIR& dir, const std::string& name) {
    const std::string listing = dir.file(name + ".frames");
    shell(dir, "identify -format '%w %h %k\\n' " + name + " > " + listing);
    std::istringstream in(read_file(listing));
    std::vector<FRAME> frames;
    unsigned long width = 0, height = 0, colors = 0;
    while (in >> width >> height >> colors) frames.push_back({width * height, colors});
    return frames;
}

TEST(PicprobeEncoders, PixelsAndColorsAgreeWithImageMagick) {
    // Both tools are needed: convert builds most samples and identify lists the frames.
    if (!have("convert") || !have("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    TEMP_DIR dir;
    struct SAMPLE {
        const char* name;
        const char* tool;
        const char* recipe;
    };
    // Each sample gives its file, the tool whose absence skips it, and the shell recipe that
    // builds it. Together they cover a reduced palette, interlacing, netpbm's pamtogif, giflib's
    // gif2rgb fed raw RGB, and a gifsicle animation of two frames of different sizes.
    const SAMPLE samples[] = {
        {"gradient.gif", "convert",
         "convert -size 37x23 gradient:red-blue -colors 17 gradient.gif"},
        {"interlaced.gif", "convert",
         "convert -size 40x30 gradient: -interlace GIF interlaced.gif"},
        {"plasma.gif", "convert", "convert -seed 7 -size 97x61 plasma: -colors 200 plasma.gif"},
        {"ramp.gif", "pamtogif", "pgmramp -lr 50 20 | pamtogif > ramp.gif"},
        {"noise.gif", "gif2rgb",
         "convert -seed 3 -size 13x7 xc: +noise Random -depth 8 rgb:noise.rgb && "
         "gif2rgb -1 -s 13 7 noise.rgb > noise.gif"},
        {"frames.gif", "gifsicle",
         "convert -size 31x17 xc:red red.gif && convert -size 20x9 xc:blue blue.gif && "
         "gifsicle --loopcount=0 --delay 10 red.gif blue.gif > frames.gif"},
    };
    int checked = 0;
    for (const SAMPLE& sample : samples) {
        if (!have(sample.tool)) continue;
        // A failed recipe ends the whole test, since there would be no file to probe.
        ASSERT_TRUE(shell(dir, sample.recipe)) << sample.recipe;
        RUN_OPTIONS options;
        options.cwd = dir.path();
        const RUN_RESULT r = run_program(program_path("picprobe"), {"-p", sample.name}, options);
        EXPECT_EQ(r.status, 0) << sample.name << "\n" << r.out;
        const std::vector<FRAME> ours = picprobe_frames(r.out);
        // Without this, a run where neither tool reported a frame would pass by comparing two
        // empty lists.
        EXPECT_FALSE(ours.empty()) << sample.name;
        // Vectors compare in order, so the frame count, the order and both figures of every frame
        // must match.
        EXPECT_EQ(ours, imagemagick_frames(dir, sample.name)) << sample.name << "\n" << r.out;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// A comment of 201600 bytes written by gifsicle (fixtures/make_long_comment.sh):
// reported in full and the check goes on to the image.
TEST(PicprobeEncoders, CommentLongerThanSixtyFourKibibytesIsReportedInFull) {
    const std::string sample = std::string(ZARVEL_FIXTURES_DIR) + "/long_comment.gif";
    const RUN_RESULT r = run_program(program_path("picprobe"), {sample}, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string text;
    // Each formatted line is 63 characters with no newline between lines, so 3200 of them make the
    // 201600 the report must show. The 80-byte buffer holds 63 characters plus the terminating
    // NUL.
    for (int i = 0; i < 3200; ++i) {
        char line[80];
        std::snprintf(line, sizeof line,
                      "line %04d: the quick brown fox jumps over the lazy dog, twice..", i);
        text += line;
    }
    // The text must come out unbroken and be followed directly by IMAGE 1.
    const std::string expected =
        "COMMENT EXTENSION BLOCK 1:\n   START TEXT (201600 characters):\n" + text +
        "\n   END TEXT.\n   0 unprintable characters.\nIMAGE 1:\n";
    EXPECT_NE(r.out.find(expected), std::string::npos);
    EXPECT_NE(r.out.find("GIF TERMINATOR\n"), std::string::npos);
}

// ImageMagick puts the looping extension between the first graphic control
// extension and its image: at -e0 that violation lets the check go on through
// every frame, and junk after the terminator then gives 4.
TEST(PicprobeEncoders, ImageMagickAnimationIsCheckedToTheEnd) {
    if (!have("convert") || !have("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    TEMP_DIR dir;
    ASSERT_TRUE(
        shell(dir, "convert -delay 10 -loop 0 -size 19x11 xc:red xc:lime xc:blue anim.gif"));
    // Takes the frame count from identify rather than assuming three, so the picprobe counts below
    // are compared with ImageMagick's own.
    const std::size_t frames = imagemagick_frames(dir, "anim.gif").size();
    ASSERT_EQ(frames, 3u);

    RUN_OPTIONS options;
    options.cwd = dir.path();
    RUN_RESULT r = run_program(program_path("picprobe"), {"-p", "anim.gif"}, options);
    EXPECT_NE(r.out.find("VIOLATION: a application extension cannot follow a graphic "
                         "control extension\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 1);

    // At -e0 the same violation no longer stops the walk: picprobe must list as many frames as
    // identify did and reach the terminator with status 0.
    r = run_program(program_path("picprobe"), {"-p", "-e0", "anim.gif"}, options);
    EXPECT_EQ(picprobe_frames(r.out).size(), frames) << r.out;
    EXPECT_NE(r.out.find("GIF TERMINATOR\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;

    // printf adds no newline, so exactly the 4 bytes named in the STRIP line are appended.
    ASSERT_TRUE(shell(dir, "printf 'junk' >> anim.gif"));
    r = run_program(program_path("picprobe"), {"-p", "-e0", "anim.gif"}, options);
    EXPECT_EQ(picprobe_frames(r.out).size(), frames) << r.out;
    EXPECT_NE(r.out.find("STRIP: 4 trailing junk bytes.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 4);
}

}  // namespace
