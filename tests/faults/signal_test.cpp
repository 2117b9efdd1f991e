// picscrub broken off at many points of a run: by SIGINT and SIGTERM, which
// its break handler catches, and by SIGKILL, which nothing can catch. After
// every run the picture's path must hold the complete old or the complete new
// bytes; only -o, which erases the original before recopying, may lose it, and
// then only a kept disk share PICSCRUB.$$$ can hold the new bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fault_fixture.h"
#include "run_program.h"

namespace {

const std::string scratch_name = "PICSCRUB.$$$";

// Built once: the picture, what picscrub makes of it, and how long that takes.
const PICTURE& picture() {
    static const PICTURE made = make_picture(1024, 4000, 3);
    return made;
}

bool is_temp_name(const std::string& name) {
    return name.size() == 12 && name.compare(0, 3, "$$$") == 0 && name.compare(8, 4, ".$$$") == 0;
}

enum class OUTCOME { ORIGINAL, REBUILT, PARTIAL, MISSING };

const char* outcome_name(OUTCOME outcome) {
    switch (outcome) {
        case OUTCOME::ORIGINAL:
            return "original";
        case OUTCOME::REBUILT:
            return "rebuilt";
        case OUTCOME::PARTIAL:
            return "partial";
        case OUTCOME::MISSING:
            return "missing";
    }
    return "?";
}

struct BROKEN_RUN {
    RUN_RESULT run;
    OUTCOME outcome = OUTCOME::MISSING;
    bool scratch_left = false;
    bool scratch_complete = false;  // PICSCRUB.$$$ holds exactly the rebuilt bytes
    int temp_files_left = 0;        // $$$NNNNN.$$$ recopy files
    std::vector<std::string> names;
};

BROKEN_RUN run_broken_off(const std::vector<std::string>& options, int sig, long delay_us) {
    const PICTURE& p = picture();
    PICTURE_DIR at(p.original);
    auto& [dir, spawn] = at;
    std::vector<std::string> args = options;
    args.push_back(picture_name);
    spawn.signal = sig;
    spawn.signal_delay_us = delay_us;

    BROKEN_RUN broken;
    broken.run = run_program(program_path("picscrub"), args, spawn);
    broken.names = directory_names(dir.path());
    for (const auto& name : broken.names) {
        if (name == picture_name) {
            const std::string now = read_file(dir.file(name));
            broken.outcome = now == p.original  ? OUTCOME::ORIGINAL
                             : now == p.rebuilt ? OUTCOME::REBUILT
                                                : OUTCOME::PARTIAL;
        } else if (name == scratch_name) {
            broken.scratch_left = true;
            broken.scratch_complete = read_file(dir.file(name)) == p.rebuilt;
        } else if (is_temp_name(name)) {
            ++broken.temp_files_left;
        }
    }
    return broken;
}

std::string describe(const std::vector<std::string>& options, int sig, long delay_us,
                     const BROKEN_RUN& b) {
    std::string text = "picscrub";
    for (const auto& option : options) text += " " + option;
    text += " signal " + std::to_string(sig) + " after " + std::to_string(delay_us) +
            " us: status " + std::to_string(b.run.status) + ", path " + outcome_name(b.outcome) +
            ", left:";
    for (const auto& name : b.names) text += " " + name;
    return text;
}

// Delays spread evenly over a little more than an undisturbed run, each with
// a jitter from a fixed seed, so that every stage of the run is hit.
std::vector<long> spread_delays(int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    const long span = picture().run_us * 6 / 5 + 1;
    std::vector<long> delays;
    for (int i = 0; i < count; ++i) {
        delays.push_back(span * i / count + static_cast<long>(random() % static_cast<std::uint32_t>(
                                                                             span / count + 1)));
    }
    return delays;
}

struct TALLY {
    std::map<std::string, int> counts;
    void add(const std::string& key) { ++counts[key]; }
    std::string text() const {
        std::string out;
        for (const auto& [key, count] : counts) out += " " + key + "=" + std::to_string(count);
        return out;
    }
};

struct SIGNAL_CASE {
    const char* name;
    std::vector<std::string> options;
    int sig;
    int runs;
};

void PrintTo(const SIGNAL_CASE& c, std::ostream* out) {
    *out << c.name;
}

class CaughtSignals : public ::testing::TestWithParam<SIGNAL_CASE> {};

// The break handler removes the scratch file and any half-written recopy file,
// then ends the run by the same signal (128 + n to the parent); the path keeps
// the old or gets the new bytes. A run that ended before the signal came has
// status 0.
TEST_P(CaughtSignals, LeaveTheOldOrTheNewFileAndNoScratch) {
    const SIGNAL_CASE& c = GetParam();
    TALLY tally;
    for (long delay : spread_delays(c.runs, 7u + static_cast<std::uint32_t>(c.sig))) {
        const BROKEN_RUN b = run_broken_off(c.options, c.sig, delay);
        const std::string what = describe(c.options, c.sig, delay, b);
        ASSERT_FALSE(b.run.timed_out) << what;
        EXPECT_TRUE(b.run.status == 0 || b.run.status == 128 + c.sig) << what;
        if (b.run.status == 0) {
            EXPECT_EQ(b.outcome, OUTCOME::REBUILT) << what;
        }
        EXPECT_EQ(b.names, std::vector<std::string>{picture_name}) << what;
        EXPECT_EQ(b.temp_files_left, 0) << what;
        EXPECT_TRUE(b.outcome == OUTCOME::ORIGINAL || b.outcome == OUTCOME::REBUILT) << what;
        EXPECT_FALSE(b.scratch_left) << what;
        tally.add(outcome_name(b.outcome));
    }
    RecordProperty("outcomes", tally.text());
    std::printf("%s: %d runs over %ld us:%s\n", c.name, c.runs, picture().run_us,
                tally.text().c_str());
}

INSTANTIATE_TEST_SUITE_P(Picscrub, CaughtSignals,
                         ::testing::Values(SIGNAL_CASE{"SigintMemory", {}, SIGINT, 40},
                                           SIGNAL_CASE{"SigtermMemory", {}, SIGTERM, 40},
                                           SIGNAL_CASE{"SigintDiskScratch", {"-s"}, SIGINT, 40},
                                           SIGNAL_CASE{"SigtermDiskScratch", {"-s"}, SIGTERM, 40}),
                         [](const ::testing::TestParamInfo<SIGNAL_CASE>& info) {
                             return std::string(info.param.name);
                         });

// -o with a disk share: the old file goes before the recopy, the scratch file
// is kept from then on, so a break leaves either a complete file at the path
// or the complete new bytes in PICSCRUB.$$$.
TEST(CaughtSignalsOverwrite, KeepTheNewBytesInTheScratchFileOnceTheOriginalIsGone) {
    TALLY tally;
    for (int sig : {SIGINT, SIGTERM}) {
        for (long delay : spread_delays(40, 11u + static_cast<std::uint32_t>(sig))) {
            const BROKEN_RUN b = run_broken_off({"-o", "-s"}, sig, delay);
            const std::string what = describe({"-o", "-s"}, sig, delay, b);
            ASSERT_FALSE(b.run.timed_out) << what;
            EXPECT_TRUE(b.run.status == 0 || b.run.status == 128 + sig) << what;
            EXPECT_EQ(b.temp_files_left, 0) << what;
            const bool path_complete =
                b.outcome == OUTCOME::ORIGINAL || b.outcome == OUTCOME::REBUILT;
            if (!path_complete) {
                EXPECT_TRUE(b.scratch_complete) << "new bytes lost: " << what;
            }
            if (b.scratch_left) {
                EXPECT_TRUE(b.scratch_complete) << "scratch kept but partial: " << what;
            }
            tally.add(std::string(outcome_name(b.outcome)) + (b.scratch_left ? "+scratch" : ""));
        }
    }
    RecordProperty("outcomes", tally.text());
    std::printf("-o -s, SIGINT and SIGTERM: 80 runs:%s\n", tally.text().c_str());
}

struct KILL_CASE {
    const char* name;
    std::vector<std::string> options;
    int runs;
};

void PrintTo(const KILL_CASE& c, std::ostream* out) {
    *out << c.name;
}

class KilledRuns : public ::testing::TestWithParam<KILL_CASE> {};

// SIGKILL runs no handler: a half-written scratch or recopy file may stay, but
// in safe mode the path still holds a complete file, because the new one only
// takes its place by one rename.
TEST_P(KilledRuns, SafeRecopyNeverLeavesAPartialFile) {
    const KILL_CASE& c = GetParam();
    TALLY tally;
    for (long delay : spread_delays(c.runs, 23u + static_cast<std::uint32_t>(c.runs))) {
        const BROKEN_RUN b = run_broken_off(c.options, SIGKILL, delay);
        const std::string what = describe(c.options, SIGKILL, delay, b);
        ASSERT_FALSE(b.run.timed_out) << what;
        EXPECT_TRUE(b.run.status == 0 || b.run.status == 128 + SIGKILL) << what;
        EXPECT_TRUE(b.outcome == OUTCOME::ORIGINAL || b.outcome == OUTCOME::REBUILT) << what;
        EXPECT_LE(b.temp_files_left, 1) << what;
        tally.add(std::string(outcome_name(b.outcome)) + (b.scratch_left ? "+scratch" : "") +
                  (b.temp_files_left ? "+temp" : ""));
    }
    RecordProperty("outcomes", tally.text());
    std::printf("%s: %d runs:%s\n", c.name, c.runs, tally.text().c_str());
}

INSTANTIATE_TEST_SUITE_P(Picscrub, KilledRuns,
                         ::testing::Values(KILL_CASE{"Memory", {}, 90},
                                           KILL_CASE{"DiskScratch", {"-s"}, 60}),
                         [](const ::testing::TestParamInfo<KILL_CASE>& info) {
                             return std::string(info.param.name);
                         });

// -o erases the original first by design. Killed, a run with a disk share
// leaves a complete file at the path or the complete new bytes in
// PICSCRUB.$$$; a run held only in memory can lose the picture, and this test
// measures how often.
TEST(KilledRunsOverwrite, LoseDataOnlyWithoutADiskShare) {
    TALLY with_disk;
    for (long delay : spread_delays(60, 31u)) {
        const BROKEN_RUN b = run_broken_off({"-o", "-s"}, SIGKILL, delay);
        const std::string what = describe({"-o", "-s"}, SIGKILL, delay, b);
        ASSERT_FALSE(b.run.timed_out) << what;
        const bool path_complete = b.outcome == OUTCOME::ORIGINAL || b.outcome == OUTCOME::REBUILT;
        if (!path_complete) {
            EXPECT_TRUE(b.scratch_complete) << "new bytes lost: " << what;
        }
        with_disk.add(
            std::string(outcome_name(b.outcome)) +
            (b.scratch_left ? (b.scratch_complete ? "+scratch" : "+partial-scratch") : ""));
    }
    TALLY in_memory;
    for (long delay : spread_delays(30, 37u)) {
        const BROKEN_RUN b = run_broken_off({"-o"}, SIGKILL, delay);
        ASSERT_FALSE(b.run.timed_out);
        EXPECT_FALSE(b.scratch_left);
        in_memory.add(outcome_name(b.outcome));
    }
    RecordProperty("with_disk_share", with_disk.text());
    RecordProperty("memory_only", in_memory.text());
    std::printf("-o -s killed: 60 runs:%s\n-o killed: 30 runs:%s\n", with_disk.text().c_str(),
                in_memory.text().c_str());
}

}  // namespace

namespace {

struct CREATION_CASE {
    const char* name;
    std::vector<std::string> options;
    const char* created;  // the end of the new file's path at which the break comes
    int sig;
};

void PrintTo(const CREATION_CASE& c, std::ostream* out) {
    *out << c.name;
}

class BreakAtCreation : public ::testing::TestWithParam<CREATION_CASE> {};

// The break arrives the moment the scratch or recopy file exists, before the
// program has done anything else: the handler must still remove it, or a
// PICSCRUB.$$$ left behind blocks every later run in that directory.
TEST_P(BreakAtCreation, RemovesTheFileJustCreated) {
    const CREATION_CASE& c = GetParam();
    const PICTURE& p = picture();
    PICTURE_DIR at(p.original);
    auto& [dir, options] = at;
    options.env = {{"LD_PRELOAD", BREAK_SHIM_PATH},
                   {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                   {"BREAK_SHIM_SUFFIX", c.created},
                   {"BREAK_SHIM_SIGNAL", std::to_string(c.sig)}};
    std::vector<std::string> args = c.options;
    args.push_back(picture_name);
    const RUN_RESULT run = run_program(program_path("picscrub"), args, options);
    // A break ends the run by its signal; a critical error with status 3.
    EXPECT_EQ(run.status, c.sig == SIGXFSZ ? 3 : 128 + c.sig) << run.out << run.err;
    EXPECT_EQ(directory_names(dir.path()), std::vector<std::string>{picture_name});
    EXPECT_EQ(read_file(dir.file(picture_name)), p.original);
}

INSTANTIATE_TEST_SUITE_P(
    Picscrub, BreakAtCreation,
    ::testing::Values(CREATION_CASE{"ScratchFileSigterm", {"-s"}, "/PICSCRUB.$$$", SIGTERM},
                      CREATION_CASE{"ScratchFileSigint", {"-s"}, "/PICSCRUB.$$$", SIGINT},
                      CREATION_CASE{"ScratchFileOverwrite", {"-o", "-s"}, "/PICSCRUB.$$$", SIGHUP},
                      CREATION_CASE{"ScratchFileDiskFull", {"-s"}, "/PICSCRUB.$$$", SIGXFSZ},
                      CREATION_CASE{"RecopyFileSigterm", {}, "/$$$00000.$$$", SIGTERM},
                      CREATION_CASE{
                          "RecopyFileAfterScratchSigint", {"-s"}, "/$$$00000.$$$", SIGINT}),
    [](const ::testing::TestParamInfo<CREATION_CASE>& info) {
        return std::string(info.param.name);
    });

}  // namespace
