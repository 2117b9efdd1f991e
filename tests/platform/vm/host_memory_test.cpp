// Under an address-space limit the host may refuse the memory behind an XMS
// block or an EMS handle. The manager then refuses the allocation and picscrub
// reports it like any other refusal, instead of dying half-way through a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gif_builder.h"
#include "run_program.h"

namespace {

// Large enough for the program itself, too small for a 64 MB block.
constexpr const char* address_space_kb = "65536";

struct REFUSAL_CASE {
    const char* name;
    const char* machine;  // PICSCRUB_MEMORY; empty for the default machine (XMS)
    off_t file_bytes;
    int status;
    std::string out;
};

// Test listings show the case's name, not its bytes.
void PrintTo(const REFUSAL_CASE& refusal, std::ostream* out) {
    *out << refusal.name;
}

class HostMemory : public ::testing::TestWithParam<REFUSAL_CASE> {};

TEST_P(HostMemory, RefusedMemoryIsAnErrorNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
    const REFUSAL_CASE& c = GetParam();
    TEMP_DIR dir;
    // A sound start and then a hole up to the size: the memory file is sized
    // from the file before a byte of it is read.
    const std::string head = GifBuilder::start().simple_image(4, 4).trailer().bytes();
    dir.write("a.gif", head);
    ASSERT_EQ(truncate(dir.file("a.gif").c_str(), c.file_bytes), 0);
    RUN_OPTIONS options;
    options.cwd = dir.path();
    if (*c.machine != '\0') {
        options.env["PICSCRUB_MEMORY"] = c.machine;
    } else {
        options.unset_env.push_back("PICSCRUB_MEMORY");
    }
    const RUN_RESULT run =
        run_program("/bin/sh",
                    {"-c", std::string("ulimit -v ") + address_space_kb + " && exec \"$0\" a.gif",
                     program_path("picscrub")},
                    options);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    if (c.status == 3) {
        EXPECT_EQ(run.out, "\nProcessing a.gif...\n" + c.out);
        EXPECT_EQ(std::filesystem::file_size(dir.file("a.gif")),
                  static_cast<std::uintmax_t>(c.file_bytes));
    } else {
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_EQ(read_file(dir.file("a.gif")), head);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Picscrub, HostMemory,
    ::testing::Values(REFUSAL_CASE{"ExtendedMemory", "", off_t{256} << 20, 3,
                                   "ERROR: Critical error A0h in XMS management routines.\n"},
                      REFUSAL_CASE{"ExpandedMemory", "conv=0,ems=512M,xms=0", off_t{256} << 20, 3,
                                   "ERROR: Critical error 80h in EMS management routines.\n"},
                      // The limit leaves room for what a small file needs: the junk goes.
                      REFUSAL_CASE{"SmallFileStillStripped", "", 4096, 0, "Recopying... done.\n"},
                      REFUSAL_CASE{"SmallFileStillStrippedInEms", "conv=0,ems=512M,xms=0", 4096, 0,
                                   "Recopying... done.\n"}),
    [](const ::testing::TestParamInfo<REFUSAL_CASE>& info) {
        return std::string(info.param.name);
    });

}  // namespace
