// Large files, which the safe recopy copies from ranges of the input (walking
// long chains in a map of it), must come out byte for byte as the memory
// file's path makes them (-o, and the disk share with -s, still take it), with
// the same report and status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gif_recipe.h"
#include "run_program.h"

namespace {

using namespace recipe;

// Image data of about megabytes MB in sub-blocks of 255 bytes, after the code
// size byte.
std::string image_data(double megabytes) {
    std::string data(static_cast<std::size_t>(megabytes * 1024 * 1024), '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 13 + i / 509) % 256);
    return bytes({8}) + sub_blocks(data);
}

// The same data in sub-blocks of varied lengths: runs of full ones broken by
// short ones, whose data bytes are 255 where a length byte would otherwise be.
std::string varied_image_data(double megabytes) {
    const auto size = static_cast<std::size_t>(megabytes * 1024 * 1024);
    std::string chain;
    for (std::size_t done = 0, i = 0; done < size; ++i) {
        const std::size_t length = std::min<std::size_t>(size - done, i % 37 == 0 ? 254 : 255);
        chain += static_cast<char>(length);
        chain.append(length, '\xFF');
        done += length;
    }
    return bytes({8}) + chain + bytes({0});
}

struct LARGE_CASE {
    const char* what;
    std::string file;
    std::string clean;  // what every recopy must leave
    std::vector<std::string> options;
    int status = 0;
};

std::vector<LARGE_CASE> large_cases() {
    const std::string screen = header("89a", 1000, 1000, 0xF7) + table(256);
    const std::string comment = extension(0xFE, std::string(600, 'c'));
    const std::string image = descriptor(0, 0, 1000, 1000, 0) + image_data(1.5);
    const std::string local = descriptor(5, 5, 10, 10, 0x87) + table(256) + image_data(0.6);
    std::vector<LARGE_CASE> cases;
    const std::string clean = screen + comment + image + trailer();
    cases.push_back({"junk between blocks and after the trailer",
                     screen + comment + "between" + image + trailer() + std::string(5000, 'T'),
                     clean,
                     {}});
    cases.push_back({"junk before the signature", "leading junk" + clean + "tail", clean, {"-m"}});
    cases.push_back({"clean, forced", clean, clean, {"-f"}});
    // GIF87a has neither the sort flag nor an aspect ratio: the screen
    // descriptor is rebuilt, not copied.
    const std::string old_screen = header("87a", 1000, 1000, 0xFF, 0, 49) + table(256);
    const std::string old_clean = header("87a", 1000, 1000, 0xF7) + table(256);
    cases.push_back({"corrected screen, two images, junk between them",
                     old_screen + image + "x" + local + trailer() + "tail",
                     old_clean + image + local + trailer(),
                     {}});
    const std::string varied = descriptor(0, 0, 1000, 1000, 0) + varied_image_data(1.5);
    cases.push_back({"sub-blocks of varied lengths",
                     screen + varied + trailer() + "tail",
                     screen + varied + trailer(),
                     {}});
    // Cut inside the image data: refused alike, and left as it is.
    const std::string cut = (screen + comment + image).substr(0, 1200 * 1000);
    cases.push_back({"cut inside the image data", cut, cut, {}, 2});
    // More pieces than a list of ranges holds: the rebuild goes on in the
    // memory file.
    std::string scattered = screen;
    std::string scattered_clean = screen;
    for (int i = 0; i < 6000; ++i) {
        const std::string block =
            extension(0xFE, std::string(200, static_cast<char>('a' + i % 26)));
        scattered += block + "j";
        scattered_clean += block;
    }
    cases.push_back({"junk after each of 6000 comments",
                     scattered + image + trailer(),
                     scattered_clean + image + trailer(),
                     {}});
    return cases;
}

TEST(LargeRebuild, SafeRecopyMatchesTheMemoryFilePath) {
    for (const LARGE_CASE& c : large_cases()) {
        std::string first_report;
        for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"-o"}, {"-s"}}) {
            TEMP_DIR dir;
            dir.write("a.gif", c.file);
            RUN_OPTIONS options;
            options.cwd = dir.path();
            options.unset_env.push_back("PICSCRUB_MEMORY");
            std::vector<std::string> args = c.options;
            args.insert(args.end(), mode.begin(), mode.end());
            args.push_back("a.gif");
            const RUN_RESULT result = run_program(program_path("picscrub"), args, options);
            const std::string what = std::string(c.what) + (mode.empty() ? "" : " " + mode[0]);
            EXPECT_EQ(result.status, c.status) << what << "\n" << result.out;
            // Compared as a flag: a dump of megabytes says nothing useful.
            EXPECT_TRUE(read_file(dir.file("a.gif")) == c.clean) << what;
            EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{"a.gif"}) << what;
            if (first_report.empty()) first_report = result.out;
            EXPECT_EQ(result.out, first_report) << what;
        }
    }
}

}  // namespace
