// The picture the fault tests break runs on: large enough that a run of
// picscrub takes several milliseconds, with junk between blocks and after the
// trailer so that every run rebuilds it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gif_fixtures.h"
#include "run_program.h"

inline const std::string picture_name = "pic.gif";

// A fresh directory holding bytes as picture_name, and the options that run a
// program in it; `auto& [dir, options] = at;` names both.
struct PICTURE_DIR {
    explicit PICTURE_DIR(const std::string& bytes) {
        dir.write(picture_name, bytes);
        options.cwd = dir.path();
    }
    TEMP_DIR dir;
    RUN_OPTIONS options;
};

struct PICTURE {
    std::string original;
    std::string rebuilt;
    long run_us = 0;  // an undisturbed run, to spread signals over
};

// A junk-laden picture, what picscrub makes of it, and the middle time of
// `runs` undisturbed runs.
inline PICTURE make_picture(int side, std::size_t junk, int runs) {
    PICTURE p;
    p.original = junk_laden_gif(side, junk);
    std::vector<long> times;
    for (int i = 0; i < runs; ++i) {
        PICTURE_DIR at(p.original);
        const RUN_RESULT run = run_program(program_path("picscrub"), {picture_name}, at.options);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        p.rebuilt = read_file(at.dir.file(picture_name));
        times.push_back(static_cast<long>(run.seconds * 1e6));
    }
    std::sort(times.begin(), times.end());
    p.run_us = times[times.size() / 2];
    return p;
}
