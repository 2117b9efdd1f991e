// FB is initialised once per process. Every scenario here runs in a child
// process forked from a parent that never initialises it, so each one starts
// from an uninitialised module.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/fb.h"
#include "fb_test_util.h"
#include "run_program.h"

namespace {

#define SCENARIO_CHECK(condition)                                               \
    do {                                                                        \
        if (!(condition)) {                                                     \
            std::fprintf(stderr, "line %d: %s failed\n", __LINE__, #condition); \
            std::_Exit(1);                                                      \
        }                                                                       \
    } while (0)

template <typename Scenario>
void expect_in_fresh_process(Scenario scenario) {
    EXPECT_EXIT(
        {
            scenario();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FbFresh, EveryOperationFailsBeforeInit) {
    expect_in_fresh_process([] {
        TEMP_DIR dir;
        std::string path = dir.write("f", "abc");
        char byte = 0;
        fb_last_status = 0;
        SCENARIO_CHECK(fb_open(path.c_str(), 'r', nullptr) == nullptr);
        SCENARIO_CHECK(fb_last_status == FB_NOT_INIT);
        std::FILE* stream = std::fopen(path.c_str(), "rb");
        fb_last_status = 0;
        SCENARIO_CHECK(fb_attach(stream, 'r') == nullptr);
        SCENARIO_CHECK(fb_last_status == FB_NOT_INIT);
        std::fclose(stream);
        fb_last_status = 0;
        SCENARIO_CHECK(fb_tell(nullptr) == -1);
        SCENARIO_CHECK(fb_last_status == FB_NOT_INIT);
        fb_last_status = 0;
        SCENARIO_CHECK(fb_getc(nullptr) == -1);
        SCENARIO_CHECK(fb_last_status == FB_NOT_INIT);
        fb_last_status = 0;
        SCENARIO_CHECK(fb_read(nullptr, &byte, 1) == 0);
        SCENARIO_CHECK(fb_last_status == FB_NOT_INIT);
        SCENARIO_CHECK(fb_close(nullptr) == FB_NOT_INIT);
        SCENARIO_CHECK(fb_seek(nullptr, 0) == FB_NOT_INIT);
        SCENARIO_CHECK(fb_flush(nullptr) == FB_NOT_INIT);
        SCENARIO_CHECK(fb_write(nullptr, &byte, 1) == FB_NOT_INIT);
        SCENARIO_CHECK(fb_putc(nullptr, 'a') == FB_NOT_INIT);

        // A negative handle count leaves the module uninitialised.
        SCENARIO_CHECK(fb_init(-1, 512) == FB_BAD_PARAM);
        SCENARIO_CHECK(fb_open(path.c_str(), 'r', nullptr) == nullptr);
        SCENARIO_CHECK(fb_last_status == FB_NOT_INIT);

        // No handles at all is allowed; every open then fails.
        SCENARIO_CHECK(fb_init(0, 512) == 0);
        SCENARIO_CHECK(fb_open(path.c_str(), 'r', nullptr) == nullptr);
        SCENARIO_CHECK(fb_last_status == FB_NO_HANDLES);
    });
}

// The buffer size shows in where bytes stop coming from the buffer: after the
// first byte loads it, the file is replaced, and only bytes past the buffer
// come from the new content.
TEST(FbFresh, BufferSizeRules) {
    struct CASE {
        std::int16_t requested;
        int effective;
    } cases[] = {{-1, 32767}, {0, 512}, {511, 512}, {600, 600}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.requested);
        expect_in_fresh_process([c] {
            SCENARIO_CHECK(fb_init(1, c.requested) == 0);
            TEMP_DIR dir;
            std::string before = fb_pattern(40000, 0), after = fb_pattern(40000, 1);
            FB_HANDLE* h = fb_open(dir.write("f", before).c_str(), 'r', nullptr);
            SCENARIO_CHECK(fb_getc(h) == byte_at(before, 0));
            dir.write("f", after);
            SCENARIO_CHECK(fb_seek(h, c.effective - 1) == 0);
            SCENARIO_CHECK(fb_getc(h) == byte_at(before, c.effective - 1));
            SCENARIO_CHECK(fb_getc(h) == byte_at(after, c.effective));
            SCENARIO_CHECK(fb_close(h) == 0);
        });
    }
}

// A drain that the file system cuts short keeps the handle open with the
// unwritten bytes, so that a later close can still write them.
TEST(FbFresh, FailedDrainKeepsTheHandleAndItsBytes) {
    expect_in_fresh_process([] {
        std::signal(SIGXFSZ, SIG_IGN);
        SCENARIO_CHECK(fb_init(1, 4096) == 0);
        TEMP_DIR dir;
        std::string path = dir.file("out");
        std::string bytes = fb_pattern(1500);
        FB_HANDLE* h = fb_open(path.c_str(), 'w', nullptr);
        SCENARIO_CHECK(fb_write(h, bytes.data(), 1500) == 0);

        rlimit original{};
        getrlimit(RLIMIT_FSIZE, &original);
        rlimit small = original;
        small.rlim_cur = 1000;
        SCENARIO_CHECK(setrlimit(RLIMIT_FSIZE, &small) == 0);
        SCENARIO_CHECK(fb_close(h) == FB_ACCESS_ERROR);
        SCENARIO_CHECK(std::filesystem::file_size(path) == 1000);
        SCENARIO_CHECK(fb_tell(h) == 1500);
        SCENARIO_CHECK(fb_open(path.c_str(), 'r', nullptr) == nullptr);
        SCENARIO_CHECK(fb_last_status == FB_NO_HANDLES);

        SCENARIO_CHECK(setrlimit(RLIMIT_FSIZE, &original) == 0);
        SCENARIO_CHECK(fb_close(h) == 0);
        SCENARIO_CHECK(read_file(path) == bytes);
    });
}

}  // namespace
