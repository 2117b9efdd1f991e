// Runs picprobe on one fixture and gives the parts of its report that the
// tests compare.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "run_program.h"

// Writes bytes as t.gif in a fresh directory and runs picprobe there with the
// options followed by the target t.gif.
inline RUN_RESULT probe(const std::string& bytes, std::vector<std::string> options = {}) {
    TEMP_DIR dir;
    dir.write("t.gif", bytes);
    options.push_back("t.gif");
    RUN_OPTIONS run;
    run.cwd = dir.path();
    return run_program(program_path("picprobe"), options, run);
}

// The report head of GifBuilder::start(): a 4 x 4 GIF89a screen with four grey
// levels 0..3, in the compact form.
inline std::string start_head(std::size_t file_size, const std::string& version = "89a") {
    char size[16];
    std::snprintf(size, sizeof size, "%8zu", file_size);
    std::string head =
        "\nProcessing t.gif...\nFILE t.gif   GIF" + version + "   " + size + " bytes\n";
    head += version == "89a" ? "   logical screen:      4 x     4   aspect ---\n"
                             : "   logical screen:      4 x     4\n";
    head +=
        "   2 bits per color available on source\n"
        "GLOBAL COLOR TABLE:\n";
    head += version == "89a" ? "   2 bits (4 colors)   unsorted   bg index 0 (000/000/000)\n"
                             : "   2 bits (4 colors)   bg index 0 (000/000/000)\n";
    head += "   4 unique colors.\n";
    return head;
}

// The data lines of a 4 x 4 image of four colours as simple_image encodes it.
inline std::string simple_image_data_report() {
    return "   code size 2 bits\n"
           "   Reached end of codes in block 0\n"
           "   totals: 12 codes packed into 6 bytes in 1 blocks\n"
           "        16 pixels extracted\n"
           "        code table cleared 1 times\n"
           "        compressed data is 150% of the size of uncompressed image\n"
           "        4 colors referenced (4 unique)\n";
}

// The compact report of GifBuilder::simple_image(4, 4) as image number n.
inline std::string simple_image_report(int n = 1) {
    const std::string number = std::to_string(n);
    return "IMAGE " + number +
           ":\n"
           "   size     4 x     4   corner     0,     0   sequentially\n"
           "   This image uses the global color table (no local color table).\n"
           "   IMAGE DATA FOR IMAGE " +
           number + ":\n" + simple_image_data_report();
}

// One run of picprobe on a file and what its report must show. Tables of these
// name each case in its failures.
struct PROBE_CASE {
    const char* name;
    std::string bytes;
    std::vector<std::string> options = {};
    std::optional<std::string> report = std::nullopt;  // the whole standard output
    std::vector<std::string> holds = {};               // parts the output must hold
    std::vector<std::string> lacks = {};               // parts it must not hold
    std::optional<int> status = std::nullopt;
};

inline void expect_probes(const std::vector<PROBE_CASE>& cases) {
    for (const PROBE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const RUN_RESULT r = probe(c.bytes, c.options);
        if (c.report) {
            EXPECT_EQ(r.out, *c.report);
        }
        for (const std::string& part : c.holds)
            EXPECT_NE(r.out.find(part), std::string::npos) << "missing:\n"
                                                           << part << "\nin:\n"
                                                           << r.out;
        for (const std::string& part : c.lacks)
            EXPECT_EQ(r.out.find(part), std::string::npos) << "present:\n"
                                                           << part << "\nin:\n"
                                                           << r.out;
        if (c.status) {
            EXPECT_EQ(r.status, *c.status);
        }
    }
}
