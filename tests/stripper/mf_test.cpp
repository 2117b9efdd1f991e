/*
 * Tests the memory file, one fixed-size byte store that mf_open spreads over the tiers it may use,
 * filled in the order far heap, EMS, XMS, then a disk scratch file. mf_write fills it from the
 * start, mf_rewind turns it around for mf_read, and mf_close gives every share back. The memory
 * file and the machine are global state. So each test builds an exact simulated machine with
 * vm_setup and resets the EMS and XMS libraries, and the fixture closes whatever a test left open.
 * Reading is accepted only after a rewind. Further tests cover status codes, scratch names that
 * never overwrite an existing file, error texts, and the signal handlers that remove the disk
 * share.
 */
#include "stripper/mf.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fb.h"
#include "common/status.h"
#include "platform/vm/vm.h"
#include "platform/vm/vm_machine.h"
#include "run_program.h"
#include "stripper/ems.h"
#include "stripper/picscrub_status_text.h"
#include "stripper/xms.h"

namespace {

// A machine with exactly the tiers a test wants; EMS and XMS only when given.
void set_up_machine(std::uint32_t far_heap, std::optional<VM_EMS_CONFIG> ems,
                    std::optional<VM_XMS_CONFIG> xms) {
    // The libraries are reset after vm_setup and initialized only when their tier is configured,
    // so a test without EMS or XMS never calls ems_init or xms_init. A failed ASSERT here returns
    // from this helper only, not from the test.
    VM_MACHINE_CONFIG config;
    config.far_heap_bytes = far_heap;
    config.ems = std::move(ems);
    config.xms = std::move(xms);
    vm_setup(config);
    ems_reset();
    xms_reset();
    if (config.ems) {
        ASSERT_EQ(ems_init(), 0);
    }
    if (config.xms) {
        ASSERT_EQ(xms_init(), 0);
    }
}

// The i / 251 term moves the sequence by one every 251 bytes, so it does not repeat every 256
// bytes and a block landing at a wrong multiple of 256 compares unequal. For example, byte 251 is
// (1757 + 1) mod 256 = 222, not 221.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Writes bytes in pieces of the given sizes (cycling), then rewinds.
void write_all(const std::vector<std::uint8_t>& bytes, std::vector<std::uint16_t> pieces) {
    // The last piece is clipped to what remains: 100000 bytes in pieces {60000, 40000} are two
    // writes, and 10 bytes in pieces of 4 are writes of 4, 4 and 2. Every write must return 0, and
    // the closing rewind is what makes mf_read accepted afterwards.
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::uint16_t n = pieces[i % pieces.size()];
        if (n > bytes.size() - at) n = static_cast<std::uint16_t>(bytes.size() - at);
        ASSERT_EQ(mf_write(bytes.data() + at, n), 0u) << "at " << at;
        at += n;
    }
    ASSERT_EQ(mf_rewind(), 0u);
}

// Each read asks for at most piece bytes and must return 0 with exactly the count asked. EXPECT is
// used because ASSERT cannot return from a function that yields a value. A failed read still
// advances, and the partly filled result then fails the caller's comparison.
std::vector<std::uint8_t> read_all(std::size_t size, std::uint16_t piece) {
    std::vector<std::uint8_t> bytes(size);
    std::size_t at = 0;
    while (at < size) {
        std::uint16_t n = piece;
        if (n > size - at) n = static_cast<std::uint16_t>(size - at);
        std::uint16_t got = 0;
        EXPECT_EQ(mf_read(bytes.data() + at, n, &got), 0u) << "at " << at;
        EXPECT_EQ(got, n);
        at += n;
    }
    return bytes;
}

// SetUp gives each test a 448 KB far heap without EMS or XMS and clears mf_keep_disk, so mf_close
// removes the disk share. TearDown closes a file that a failed test left open; otherwise the next
// mf_open would report MF_ALREADY_OPEN.
class MemoryFile : public ::testing::Test {
  protected:
    void SetUp() override {
        fb_init(5, 8192);
        mf_keep_disk = 0;
        set_up_machine(448 * 1024, std::nullopt, std::nullopt);
    }
    void TearDown() override {
        if (mf_state() != MF_STATE_CLOSED) mf_close();
        mf_keep_disk = 0;
    }
    // 16 KB of far heap, 32 KB of EMS, two XMS blocks of 8 KB and 4 KB, then
    // disk: a memory file of four_tier_size bytes fills every tier.
    static constexpr std::uint32_t four_tier_size = 16 * 1024 + 32 * 1024 + 12 * 1024 + 5000;
    // Two EMS pages give the 32 KB EMS share, and the XMS blocks give 8 KB and 4 KB. With the 16
    // KB far heap, four_tier_size (16384 + 32768 + 12288 + 5000 = 66440 bytes) leaves 5000 bytes
    // for disk. The machine is rebuilt here, replacing the one SetUp made.
    void open_four_tiers() {
        VM_EMS_CONFIG ems;
        ems.total_pages = 2;
        VM_XMS_CONFIG xms;
        xms.free_kilobytes = {8, 4};
        set_up_machine(16 * 1024, ems, xms);
        ASSERT_EQ(mf_open(MF_USE_CONVENTIONAL | MF_USE_EMS | MF_USE_XMS | MF_USE_DISK,
                          four_tier_size, dir_.path().c_str()),
                  0u);
    }
    // The first scratch name in the test directory, which a share takes when no file of that name
    // exists.
    std::string disk_file() const { return dir_.file(MF_DISK_NAME); }
    bool disk_file_exists() const { return std::filesystem::exists(disk_file()); }

    TEMP_DIR dir_;
};

// A size of zero opens with no share at all and creates no scratch file. After a rewind the first
// read reports MF_EOF and sets got to 0; the starting value of 99 proves that got was written.
TEST_F(MemoryFile, SizeZeroHoldsNothingAndReadsEndOfFile) {
    ASSERT_EQ(mf_open(MF_USE_CONVENTIONAL | MF_USE_DISK, 0, dir_.path().c_str()), 0u);
    MF_SHARES shares = mf_shares();
    EXPECT_EQ(shares.conventional + shares.ems + shares.xms + shares.disk, 0u);
    EXPECT_FALSE(disk_file_exists());
    ASSERT_EQ(mf_rewind(), 0u);
    std::uint8_t byte = 0;
    std::uint16_t got = 99;
    EXPECT_EQ(mf_read(&byte, 1, &got), MF_EOF);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(mf_close(), 0u);
}

// A mask of 0 permits no tier, and 0xFFFFFFFF bytes can never fit on disk. Each failed open must
// leave the state closed and no scratch file behind.
TEST_F(MemoryFile, NoPermittedStorageOrTooLittleDiskIsNoSpace) {
    EXPECT_EQ(mf_open(0, 1, dir_.path().c_str()), MF_NO_SPACE);
    EXPECT_EQ(mf_state(), MF_STATE_CLOSED);
    // Free space is reported as at most 0x7FFFFFFF bytes, so this never fits.
    EXPECT_EQ(mf_open(MF_USE_DISK, 0xFFFFFFFFu, dir_.path().c_str()), MF_NO_SPACE);
    EXPECT_EQ(mf_state(), MF_STATE_CLOSED);
    EXPECT_FALSE(disk_file_exists());
    // Conventional memory taken before the disk tier failed is given back.
    std::uint32_t free_before = vm_far_heap_free();
    // Far heap taken for the conventional share must be returned when the disk tier then fails, so
    // the free count matches its value before the open.
    EXPECT_EQ(mf_open(MF_USE_CONVENTIONAL | MF_USE_DISK, 0xFFFFFFFFu, dir_.path().c_str()),
              MF_NO_SPACE);
    EXPECT_EQ(vm_far_heap_free(), free_before);
}

// The 64 KB far heap becomes a 65536-byte conventional share, and the remaining 34464 bytes go to
// disk. Reads of 7000 bytes cross the boundary in the tenth read, which covers bytes 63000 to
// 69999. Closing with mf_keep_disk at 0 removes the scratch file.
TEST_F(MemoryFile, WriteStraddlingConventionalAndDiskReadsBackInOrder) {
    set_up_machine(64 * 1024, std::nullopt, std::nullopt);
    const auto bytes = pattern(100000);
    ASSERT_EQ(mf_open(MF_USE_CONVENTIONAL | MF_USE_DISK, 100000, dir_.path().c_str()), 0u);
    MF_SHARES shares = mf_shares();
    EXPECT_EQ(shares.conventional, 65536u);
    EXPECT_EQ(shares.disk, 100000u - 65536u);
    EXPECT_TRUE(disk_file_exists());
    // The second piece crosses the boundary at 65536.
    write_all(bytes, {60000, 40000});
    EXPECT_EQ(read_all(bytes.size(), 7000), bytes);
    EXPECT_EQ(mf_close(), 0u);
    EXPECT_FALSE(disk_file_exists());
}

// The shares report each tier's part of four_tier_size and the number of XMS blocks used, so both
// the 8 KB and the 4 KB block must be taken.
TEST_F(MemoryFile, AllFourTiersFilledInOrderAndReadBack) {
    const std::uint32_t size = four_tier_size;
    const auto bytes = pattern(size);
    open_four_tiers();
    MF_SHARES shares = mf_shares();
    EXPECT_EQ(shares.conventional, 16u * 1024);
    EXPECT_EQ(shares.ems, 32u * 1024);
    EXPECT_EQ(shares.xms, 12u * 1024);
    EXPECT_EQ(shares.xms_blocks, 2u);
    EXPECT_EQ(shares.disk, 5000u);
    // Odd piece sizes exercise the one-byte and odd-length XMS moves and cross
    // every boundary at an odd offset.
    write_all(bytes, {255, 1, 4097, 33});
    EXPECT_EQ(read_all(bytes.size(), 1001), bytes);
    EXPECT_EQ(mf_close(), 0u);
    // Everything was given back.
    EXPECT_EQ(ems_available(), 32 * 1024);
    // After the close, EMS is back to its 32 KB and the largest free XMS block is 8 KB again, so
    // every handle was released.
    EXPECT_EQ(xms_largest_free(), 8u * 1024);
    EXPECT_FALSE(disk_file_exists());
}

// Near data kept in the transfer area goes to every tier and comes back into
// it from where it lies, at any offset of the area.
TEST_F(MemoryFile, BytesKeptInTheTransferAreaCrossEveryTier) {
    // Each write copies its piece to the end of the transfer area: a full-size piece starts at
    // offset 0, and shorter ones end at the area's last byte. The offset comes from the piece, not
    // from the clipped n, so a clipped last piece still lies inside the area. Reads use the piece
    // sizes shifted by one step, at an offset halfway to the end, so reads differ from the writes
    // in both size and position.
    const std::uint32_t size = four_tier_size;
    const auto bytes = pattern(size);
    open_four_tiers();
    std::uint8_t* const area = vm_transfer_bytes();
    const std::uint16_t pieces[] = {VM_TRANSFER_BYTES, 4097, 1, 255};
    for (std::uint32_t at = 0, i = 0; at < size; ++i) {
        const std::uint16_t piece = pieces[i % 4];
        const auto n = static_cast<std::uint16_t>(std::min<std::uint32_t>(piece, size - at));
        const std::uint16_t offset = VM_TRANSFER_BYTES - piece;  // the end of the area
        std::copy_n(bytes.begin() + at, n, area + offset);
        ASSERT_EQ(mf_write(area + offset, n), 0u) << "at " << at;
        at += n;
    }
    ASSERT_EQ(mf_rewind(), 0u);
    std::vector<std::uint8_t> back;
    for (std::uint32_t at = 0, i = 0; at < size; ++i) {
        const std::uint16_t piece = pieces[(i + 1) % 4];
        const auto n = static_cast<std::uint16_t>(std::min<std::uint32_t>(piece, size - at));
        const std::uint16_t offset = (VM_TRANSFER_BYTES - piece) / 2;
        std::uint16_t got = 0;
        ASSERT_EQ(mf_read(area + offset, n, &got), 0u) << "at " << at;
        back.insert(back.end(), area + offset, area + offset + n);
        at += n;
    }
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(mf_close(), 0u);
}

// With the disk alone, 70001 bytes go out as writes of 65535 and 4466, and the scratch file ends
// at exactly the size opened. Reads of 40000 and 30001 bring it back, and TearDown closes it.
TEST_F(MemoryFile, DiskOnlyLargeWritesAndReadsSplitIntoPieces) {
    const auto bytes = pattern(70001);
    ASSERT_EQ(mf_open(MF_USE_DISK, 70001, dir_.path().c_str()), 0u);
    write_all(bytes, {65535});
    EXPECT_EQ(std::filesystem::file_size(disk_file()), 70001u);
    EXPECT_EQ(read_all(bytes.size(), 40000), bytes);
}

// Writing 11 bytes into a 10-byte file reports MF_BEYOND_END yet stores the first 10. Reading 11
// then reports MF_EOF with got 10, and only those 10 bytes are compared.
TEST_F(MemoryFile, WritePastTheEndKeepsWhatFits) {
    const auto bytes = pattern(11);
    ASSERT_EQ(mf_open(MF_USE_CONVENTIONAL, 10, dir_.path().c_str()), 0u);
    EXPECT_EQ(mf_write(bytes.data(), 11), MF_BEYOND_END);
    ASSERT_EQ(mf_rewind(), 0u);
    std::vector<std::uint8_t> back(11);
    std::uint16_t got = 0;
    EXPECT_EQ(mf_read(back.data(), 11, &got), MF_EOF);
    EXPECT_EQ(got, 10);
    back.resize(10);
    EXPECT_EQ(back, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10));
}

// Every call before mf_open reports MF_NOT_OPEN, and the empty directory is accepted because no
// disk tier is permitted. After that, a second mf_open reports MF_ALREADY_OPEN, a read before
// mf_rewind reports MF_NOT_OPEN, and a second mf_close reports MF_NOT_OPEN.
TEST_F(MemoryFile, CallsInTheWrongStateChangeNothing) {
    std::uint8_t byte = 1;
    std::uint16_t got = 0;
    EXPECT_EQ(mf_write(&byte, 1), MF_NOT_OPEN);
    EXPECT_EQ(mf_rewind(), MF_NOT_OPEN);
    EXPECT_EQ(mf_read(&byte, 1, &got), MF_NOT_OPEN);
    ASSERT_EQ(mf_open(MF_USE_CONVENTIONAL, 4, ""), 0u);
    EXPECT_EQ(mf_open(MF_USE_CONVENTIONAL, 4, ""), MF_ALREADY_OPEN);
    EXPECT_EQ(mf_read(&byte, 1, &got), MF_NOT_OPEN);
    EXPECT_EQ(mf_close(), 0u);
    EXPECT_EQ(mf_close(), MF_NOT_OPEN);
}

// Setting mf_keep_disk just before the close is enough for the scratch file to stay, holding
// exactly the bytes written.
TEST_F(MemoryFile, KeepDiskLeavesTheShareBehind) {
    ASSERT_EQ(mf_open(MF_USE_DISK, 3, dir_.path().c_str()), 0u);
    write_all({'a', 'b', 'c'}, {3});
    mf_keep_disk = 1;
    EXPECT_EQ(mf_close(), 0u);
    EXPECT_EQ(read_file(disk_file()), "abc");
}

// A scratch file of an earlier run may hold the only copy of a picture: it is
// never truncated or reused, and the next free name is taken instead.
TEST_F(MemoryFile, ExistingShareIsNeverTruncatedAndTheNextNameTaken) {
    // The first name and PICSCRUB.$01 both exist, so the share takes PICSCRUB.$02.
    // mf_scratch_skipped lists the skipped full paths in the order they were tried.
    dir_.write(MF_DISK_NAME, "only copy");
    dir_.write("PICSCRUB.$01", "another");
    ASSERT_EQ(mf_open(MF_USE_DISK, 3, dir_.path().c_str()), 0u);
    EXPECT_EQ(mf_scratch_skipped(),
              (std::vector<std::string>{dir_.file(MF_DISK_NAME), dir_.file("PICSCRUB.$01")}));
    write_all({'a', 'b', 'c'}, {3});
    mf_keep_disk = 1;
    EXPECT_EQ(mf_close(), 0u);
    EXPECT_EQ(read_file(disk_file()), "only copy");
    EXPECT_EQ(read_file(dir_.file("PICSCRUB.$01")), "another");
    EXPECT_EQ(read_file(dir_.file("PICSCRUB.$02")), "abc");
}

// With the first name and every spare name up to MF_DISK_SPARE_NAMES taken, the open fails with
// MF_SYSTEM_ERROR. mf_system_cause names the directory and the range of names, and the existing
// file keeps its bytes.
TEST_F(MemoryFile, EveryScratchNameTakenGivesTheCause) {
    dir_.write(MF_DISK_NAME, "only copy");
    for (int spare = 1; spare <= MF_DISK_SPARE_NAMES; ++spare) {
        char name[16];
        std::snprintf(name, sizeof name, "PICSCRUB.$%02d", spare);
        dir_.write(name, "x");
    }
    EXPECT_EQ(mf_open(MF_USE_DISK, 100, dir_.path().c_str()), MF_SYSTEM_ERROR);
    EXPECT_EQ(std::string(mf_system_cause()),
              "scratch directory " + dir_.path() +
                  ": every scratch name (PICSCRUB.$$$, PICSCRUB.$01 to $99) is taken");
    EXPECT_EQ(read_file(disk_file()), "only copy");
    EXPECT_EQ(mf_state(), MF_STATE_CLOSED);
}

// The cause is the directory followed by the system's error text, here for a missing directory and
// for a plain file in its place. dir_.write returns the path it made, so the second case's
// directory is that file.
TEST_F(MemoryFile, ScratchDirectoryFailuresNameTheSystemsCause) {
    struct CASE {
        std::string directory;
        std::string cause;
    } cases[] = {
        {dir_.file("none"),
         "scratch directory " + dir_.file("none") + ": No such file or directory"},
        {dir_.write("plain", "x"), "scratch directory " + dir_.file("plain") + ": Not a directory"},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(mf_open(MF_USE_DISK, 100, c.directory.c_str()), MF_SYSTEM_ERROR) << c.directory;
        EXPECT_EQ(std::string(mf_system_cause()), c.cause);
        EXPECT_EQ(mf_state(), MF_STATE_CLOSED);
    }
}

// The close between the two runs removes the share, so the second check finds the file the second
// open made, not one left by the first.
TEST_F(MemoryFile, DirectoryWithOrWithoutSlashNamesTheSameShare) {
    for (std::string directory : {dir_.path(), dir_.path() + "/"}) {
        ASSERT_EQ(mf_open(MF_USE_DISK, 1, directory.c_str()), 0u) << directory;
        EXPECT_TRUE(disk_file_exists()) << directory;
        mf_close();
    }
}

// status_link registers the tables that status_text reads. EMS and XMS errors show the library's
// last error byte as two hex digits followed by h. The code 0x0004000B prints as FATAL ERROR with
// its eight hex digits, and mf_message returns null for 0x00020016.
TEST_F(MemoryFile, LibraryErrorsShowTheirByteInHex) {
    status_link(picscrub_status_modules);
    ems_last_error = 0x8A;
    EXPECT_STREQ(status_text(MF_EMS_ERROR),
                 "ERROR: Critical error 8Ah in EMS management routines.");
    xms_last_error = 0xA0;
    EXPECT_STREQ(status_text(MF_XMS_ERROR),
                 "ERROR: Critical error A0h in XMS management routines.");
    EXPECT_STREQ(status_text(MF_NO_SPACE), "ERROR: Not enough space for temporary storage.");
    // The table's text; the stripper prints mf_system_cause in its place.
    EXPECT_STREQ(status_text(MF_SYSTEM_ERROR), "ERROR: The system refused the scratch file.");
    EXPECT_STREQ(status_text(0x0004000B), "FATAL ERROR: 0004000B");
    EXPECT_EQ(mf_message(0x00020016), nullptr);
}

// The hook returns error byte 0x88 for two EMS functions and success for the rest. The open then
// fails with MF_EMS_ERROR, ems_last_error holds the hook's byte, and the far heap taken for the
// conventional share is back.
TEST_F(MemoryFile, EmsRefusalAtOpenReleasesEverything) {
    VM_EMS_CONFIG ems;
    ems.hook = [](const VM_REGS& regs) -> std::uint8_t {
        return vm_high(regs.ax) == 0x5A || vm_high(regs.ax) == 0x43 ? 0x88 : 0;
    };
    set_up_machine(16 * 1024, ems, std::nullopt);
    std::uint32_t far_free = vm_far_heap_free();
    EXPECT_EQ(mf_open(MF_USE_CONVENTIONAL | MF_USE_EMS, 40000, ""), MF_EMS_ERROR);
    EXPECT_EQ(ems_last_error, 0x88);
    EXPECT_EQ(mf_state(), MF_STATE_CLOSED);
    EXPECT_EQ(vm_far_heap_free(), far_free);
}

// The break handler runs inside a signal handler: the child raises the signal
// with the disk share open and must end with status 0.
int break_in_child(const std::string& directory, bool keep, int signal_number) {
    // The child installs the handlers, opens a 4-byte disk share and writes 2 bytes before raising
    // the signal. Exit codes 10 and 11 tell which step failed, and 12 that the signal returned.
    // The parent reports a normal exit by its code and a death by signal as 128 plus the signal,
    // as a shell does.
    pid_t child = fork();
    if (child == 0) {
        mf_install_handlers();
        if (mf_open(MF_USE_DISK, 4, directory.c_str()) != 0) _exit(10);
        std::uint8_t bytes[2] = {1, 2};
        if (mf_write(bytes, 2) != 0) _exit(11);
        mf_keep_disk = keep ? 1 : 0;
        raise(signal_number);
        _exit(12);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(MemoryFile, BreakSignalsRemoveTheShareUnlessKept) {
    // A break ends the process by its own signal, a critical error with 3.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        // SIGXFSZ must end the child with exit code 3, and every other signal must kill it with
        // that same signal; each time the share must be gone. With mf_keep_disk set, SIGINT still
        // kills the child, but the scratch file stays.
        const int expected = signal_number == SIGXFSZ ? 3 : 128 + signal_number;
        EXPECT_EQ(break_in_child(dir_.path(), false, signal_number), expected) << signal_number;
        EXPECT_FALSE(disk_file_exists()) << signal_number;
    }
    EXPECT_EQ(break_in_child(dir_.path(), true, SIGINT), 128 + SIGINT);
    EXPECT_TRUE(disk_file_exists());
}

}  // namespace
