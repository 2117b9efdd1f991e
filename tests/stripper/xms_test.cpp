/*
 * Tests the XMS layer against a virtual machine whose XMS driver each test sets up itself. The
 * fixture installs a driver with chosen free extended blocks and upper memory blocks. A hook
 * records every driver call, plus the move length and source offset for function 0Bh, and can
 * answer with an error byte the test picks. start() must come first in any test that needs a
 * working layer: it resets the layer, initialises it and drops the calls init made. Conventional
 * memory at segments 6000h, 6100h and 7000h is scratch space for filling blocks and reading them
 * back.
 */
#include "stripper/xms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/vm/vm_machine.h"
#include "row_cases.h"

namespace {

// One recorded driver call: the registers on entry and, only for function 0Bh, two fields copied
// from the 16-byte move structure at DS:SI; for every other function they stay 0.
struct DRIVER_CALL {
    VM_REGS regs;
    std::uint32_t move_length = 0;  // function 0Bh
    std::uint32_t move_source_offset = 0;
};

class Xms : public ::testing::Test {
  protected:
    std::vector<DRIVER_CALL> calls;
    // When set, it chooses the error byte the hook returns for each call; when empty, every call
    // gets 0.
    std::function<std::uint8_t(const VM_REGS&)> refuse;

    void install(std::vector<std::uint32_t> kilobytes, std::vector<std::uint16_t> umb = {},
                 bool umb_services = true) {
        VM_MACHINE_CONFIG config;
        config.xms = VM_XMS_CONFIG{};
        config.xms->free_kilobytes = std::move(kilobytes);
        config.xms->umb_paragraphs = std::move(umb);
        config.xms->umb_services = umb_services;
        config.xms->hook = [this](const VM_REGS& r) {
            DRIVER_CALL call{r};
            if (vm_high(r.ax) == 0x0B) {
                std::uint8_t move[16];
                vm_read(move, FAR_PTR{r.ds, r.si}, 16);
                // Bytes 0..3 of the move structure are the length and bytes 6..9 the source
                // offset, which for handle 0 holds a segment in its high word and an offset in its
                // low word, so 0x20000000 below means 2000:0000.
                std::memcpy(&call.move_length, move, 4);
                std::memcpy(&call.move_source_offset, move + 6, 4);
            }
            calls.push_back(call);
            return refuse ? refuse(r) : std::uint8_t{0};
        };
        vm_setup(config);
        // Reset after the new machine is set up, so the layer starts uninitialised against this
        // driver; the no-driver test relies on this to see NOT_INIT.
        xms_reset();
    }
    void start(std::vector<std::uint32_t> kilobytes = {1024}, std::vector<std::uint16_t> umb = {},
               bool umb_services = true) {
        install(std::move(kilobytes), std::move(umb), umb_services);
        ASSERT_EQ(xms_init(), 0);
        // Init's own driver calls are dropped, so counts and move lengths in a test cover only
        // what the test itself does.
        calls.clear();
    }
    std::vector<std::uint32_t> move_lengths() const {
        std::vector<std::uint32_t> lengths;
        for (const DRIVER_CALL& c : calls) {
            if (vm_high(c.regs.ax) == 0x0B) lengths.push_back(c.move_length);
        }
        return lengths;
    }
    std::uint16_t block(std::uint32_t bytes) {
        const std::int32_t handle = xms_alloc(bytes);
        EXPECT_GT(handle, 0);
        return static_cast<std::uint16_t>(handle);
    }
    // Fills a block's first bytes through conventional memory.
    void fill(std::uint16_t handle, const std::string& bytes) {
        vm_write(FAR_PTR{0x6000, 0}, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // Handle 0 with 0x60000000 names conventional 6000:0000 as the source; the block is the
        // destination at offset 0.
        ASSERT_EQ(xms_move(static_cast<std::uint32_t>(bytes.size()), 0, 0x60000000, handle, 0), 0);
    }
    std::string contents(std::uint16_t handle, std::uint32_t size) {
        // Even sizes keep the read-back off the odd-length path that several tests here are
        // checking.
        EXPECT_EQ(size % 2, 0u);
        EXPECT_EQ(xms_move(size, handle, 0, 0, 0x61000000), 0);
        std::string out(size, '\0');
        vm_read(out.data(), FAR_PTR{0x6100, 0}, size);
        return out;
    }
};

TEST_F(Xms, WithoutDriverInitFailsAndNothingWorks) {
    VM_MACHINE_CONFIG config;
    config.xms.reset();
    vm_setup(config);
    xms_reset();
    EXPECT_EQ(xms_alloc(10), -1) << "before init";
    EXPECT_EQ(xms_last_error, XMS_ERR_NOT_INIT);
    EXPECT_EQ(xms_init(), -2);
    EXPECT_EQ(xms_last_error, XMS_ERR_NO_DRIVER);
    std::uint32_t size = 99;
    XMS_REGISTERS record{};
    // Each entry turns its call's failure into -1: calls that fail with 0 or FAR_NULL have 1
    // subtracted or are mapped, so one loop checks them all.
    const std::vector<std::pair<const char*, std::function<long()>>> operations = {
        {"alloc", [] { return long{xms_alloc(10)}; }},
        {"free", [] { return long{xms_free(1)}; }},
        {"move", [] { return long{xms_move(2, 0, 0, 1, 0)}; }},
        {"move rows", [] { return long{xms_move_rows(2, 2, 0, 0, 0, 1, 0, 0)}; }},
        {"call", [&record] { return long{xms_call(record)}; }},
        {"umb free",
         [] {
             return long{xms_umb_free(FAR_PTR{0xE000, 0})};
         }},
        {"version", [] { return long{xms_version()} - 1; }},
        {"largest", [] { return long(xms_largest_free()) - 1; }},
        {"umb total", [] { return long(xms_umb_total()) - 1; }},
        {"umb alloc",
         [&size] { return xms_umb_alloc(16, size) == FAR_NULL && size == 0 ? -1L : 0L; }},
    };
    for (const auto& [what, operation] : operations) {
        // Cleared first so each operation must set NOT_INIT itself rather than inherit it.
        xms_last_error = 0;
        EXPECT_EQ(operation(), -1) << what;
        EXPECT_EQ(xms_last_error, XMS_ERR_NOT_INIT) << what;
    }
}

TEST_F(Xms, VersionIsAskedOnce) {
    start();
    EXPECT_EQ(xms_version(), 0x0200);
    EXPECT_EQ(xms_version(), 0x0200);
    // Two version queries after init reach the driver once between them.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Xms, AllocationAsksForWholeKilobytes) {
    start({65535});
    struct CASE {
        std::uint32_t bytes;
        std::uint16_t kilobytes;
    };
    // Bytes round up to whole kilobytes in DX: 1025 bytes is 1 KB and 1 byte, so 2 KB; 0 bytes
    // asks for 0 KB and still gets a handle.
    for (const CASE c : {CASE{1, 1}, CASE{1024, 1}, CASE{1025, 2}, CASE{0, 0}}) {
        calls.clear();
        const std::int32_t handle = xms_alloc(c.bytes);
        ASSERT_GT(handle, 0) << c.bytes;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].regs.dx, c.kilobytes) << c.bytes;
        EXPECT_EQ(xms_free(static_cast<std::uint16_t>(handle)), 0);
    }
    calls.clear();
    // 0x03FFFFFF bytes round up to 65536 KB, one more than DX holds, so it is refused like the
    // larger sizes before any driver call.
    for (std::uint32_t bytes : {0x04000000u, 0x03FFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(xms_alloc(bytes), -1) << bytes;
        EXPECT_EQ(xms_last_error, XMS_ERR_TOO_LARGE) << bytes;
    }
    EXPECT_TRUE(calls.empty()) << "refused without asking the driver";
    // An error from the driver itself comes back as the driver's own byte.
    EXPECT_EQ(xms_free(999), -1);
    EXPECT_EQ(xms_last_error, 0xA2) << "the driver's byte for a bad handle";
}

// Free sizes come back in bytes, kilobytes times 1024: free blocks of 8192 and 1024 KB give 8 MiB
// as largest and 9 MiB as total.
TEST_F(Xms, FreeMemoryQueries) {
    start({8192, 1024});
    EXPECT_EQ(xms_largest_free(), 8192u * 1024);
    EXPECT_EQ(xms_total_free(), 9216u * 1024);
    block(8192 * 1024);
    EXPECT_EQ(xms_largest_free(), 1024u * 1024) << "the blocks stay apart";
    block(1024 * 1024);
    EXPECT_EQ(xms_largest_free(), 0u);
    EXPECT_EQ(xms_last_error, 0) << "all allocated is no error";
    EXPECT_EQ(xms_total_free(), 0u);
    EXPECT_EQ(xms_alloc(1), -1);
    EXPECT_EQ(xms_last_error, 0xA0);
    // With a refusing driver, the query still answers 0 and passes on the driver's byte.
    refuse = [](const VM_REGS&) { return std::uint8_t{0x8E}; };
    EXPECT_EQ(xms_largest_free(), 0u);
    EXPECT_EQ(xms_last_error, 0x8E);
}

TEST_F(Xms, OneByteMoveKeepsTheNeighbourByte) {
    start();
    struct CASE {
        std::uint32_t offset;
        const char* after;
    };
    // Byte 0 is the low half of the word at 0; byte 5 the high half of the word at 4.
    for (const CASE c : {CASE{0, "xBCDEFGH"}, CASE{5, "ABCDExGH"}, CASE{7, "ABCDEFGx"}}) {
        const std::uint16_t handle = block(1024);
        fill(handle, "ABCDEFGH");
        vm_write(FAR_PTR{0x7000, 3}, "x", 1);
        calls.clear();
        ASSERT_EQ(xms_move(1, 0, 0x70000003, handle, c.offset), 0) << c.offset;
        // Every move the driver sees is two bytes long: the single byte travels inside a word, and
        // its neighbour is written back as it was.
        for (std::uint32_t length : move_lengths()) EXPECT_EQ(length, 2u);
        EXPECT_EQ(contents(handle, 8), c.after) << c.offset;
    }
}

TEST_F(Xms, OneByteMoveOutOfABlockIntoConventionalMemory) {
    start();
    const std::uint16_t handle = block(1024);
    fill(handle, "ABCDEFGH");
    vm_write(FAR_PTR{0x7000, 0}, "0123", 4);
    // Byte 6 ('G') goes to 7000:0001 and byte 0 ('A') to 7000:0002; the '0' and '3' on either side
    // must survive.
    ASSERT_EQ(xms_move(1, handle, 6, 0, 0x70000001), 0);
    ASSERT_EQ(xms_move(1, handle, 0, 0, 0x70000002), 0);
    char out[5] = {};
    vm_read(out, FAR_PTR{0x7000, 0}, 4);
    EXPECT_STREQ(out, "0GA3");
}

TEST_F(Xms, OneByteMoveFromTheStartOfASegmentStepsBackOneByteLinearly) {
    start();
    const std::uint16_t handle = block(1024);
    fill(handle, "ABCD");
    vm_write(FAR_PTR{0x1000, 0xFFFF}, "yz", 2);  // linear 1FFFFh and 20000h
    // 2000:0000 is not offset 0, so its word starts one byte before: at linear 1FFFFh.
    ASSERT_EQ(xms_move(1, 0, 0x20000000, handle, 1), 0);
    // 'z' came from linear 20000h, the high half of the word at 1FFFFh, and landed at block offset
    // 1.
    EXPECT_EQ(contents(handle, 4), "AzCD");
    ASSERT_EQ(xms_move(1, handle, 2, 0, 0x20000000), 0);
    char out[3] = {};
    // 1FFF:000F is linear 1FFFFh, the byte just before 2000:0000, so the 'y' there must stay while
    // 'C' lands after it.
    vm_read(out, FAR_PTR{0x1FFF, 0xF}, 2);
    EXPECT_STREQ(out, "yC") << "the byte before is written back unchanged";
}

TEST_F(Xms, OddMoveIsATwoByteMoveAndAnEvenRest) {
    start();
    const std::uint16_t handle = block(1024);
    fill(handle, "abcdefghij");
    vm_write(FAR_PTR{0x7000, 0}, "1234567", 7);
    calls.clear();
    ASSERT_EQ(xms_move(7, 0, 0x70000000, handle, 1), 0);
    // Seven bytes go to block offset 1. A two-byte move carries the first byte together with the
    // kept 'a' at offset 0, then one even move takes the remaining 6.
    EXPECT_EQ(move_lengths(), (std::vector<std::uint32_t>{2, 6}));
    EXPECT_EQ(contents(handle, 10), "a1234567ij");
}

TEST_F(Xms, OddMoveFromOffsetFFFFhContinuesInTheNextSegment) {
    start();
    const std::uint16_t handle = block(1024);
    const std::string data = "PQRSTUVWX";
    vm_write(FAR_PTR{0x1000, 0xFFFF}, data.data(), 9);  // linear 1FFFFh on
    calls.clear();
    ASSERT_EQ(xms_move(9, 0, 0x1000FFFF, handle, 0), 0);
    ASSERT_EQ(calls.size(), 2u);
    // The second move must start at linear 20000h, written as 2000:0000, rather than wrapping
    // round to 1000:0000.
    EXPECT_EQ(calls[1].move_source_offset, 0x20000000u) << "offset 0 of the segment 1000h higher";
    // Only nine bytes were moved; the tenth byte of the new block reads as 0.
    EXPECT_EQ(contents(handle, 10), data + '\0');
}

TEST_F(Xms, RowsLandAtTheirStrides) {
    start();
    const std::uint16_t handle = block(1024);
    fill(handle, std::string(48, '.'));
    vm_write(FAR_PTR{0x7000, 0}, "0123456789abcdefghijABCDEFGHIJ", 30);
    // The arguments are rows, row length, source skip, source handle and offset, destination
    // handle and offset, and destination skip. Here 3 rows of 10, packed at 7000:0000, land every
    // 16 bytes: 10 plus a skip of 6.
    ASSERT_EQ(xms_move_rows(3, 10, 0, 0, 0x70000000, handle, 0, 6), 0);
    EXPECT_EQ(contents(handle, 48), "0123456789......abcdefghij......ABCDEFGHIJ......");
}

TEST_F(Xms, OddRowsIntoConventionalMemoryNormaliseThePointer) {
    start();
    const std::uint16_t handle = block(1024);
    fill(handle, "ABCDEFGHIJKLMNO");
    vm_write(FAR_PTR{0x6FFF, 0xFFF8}, std::string(80, '.').data(), 80);
    // Offset FFF8h plus 5 + 27 would overflow the offset word without normalising.
    ASSERT_EQ(xms_move_rows(3, 5, 0, handle, 0, 0, 0x6FFFFFF8, 27), 0);
    std::string out(80, '\0');
    vm_read(out.data(), FAR_PTR{0x6FFF, 0xFFF8}, 80);
    // Rows of 5 with a skip of 27 start every 32 bytes, at 0, 32 and 64, and the dots between them
    // stay untouched.
    EXPECT_EQ(out.substr(0, 72), "ABCDE" + std::string(27, '.') + "FGHIJ" + std::string(27, '.') +
                                     "KLMNO" + std::string(3, '.'));
}

TEST_F(Xms, RowLimits) {
    start();
    const std::uint16_t handle = block(64 * 1024);
    // A length of 0x4002 is refused, while the 0x4000 rows of the last case reach the driver. The
    // limits apply only with more than one row, and no rows or zero length succeed at once. Five
    // rows of 0x4000 need 80 KB, past the 64 KB block, so the driver's 0xA6 comes back.
    expect_row_cases(
        {
            {"row too long", 2, 0x4002, 0, 0, -1, XMS_ERR_ROW_LENGTH},
            {"source skip too long", 2, 2, 0x8001, 0, -1, XMS_ERR_SKIP},
            {"destination skip too long", 2, 2, 0, 0x8001, -1, XMS_ERR_SKIP},
            {"one row has no limits", 1, 0x5000, 0x9000, 0x9000, 0, 0},
            {"no rows", 0, 0x5000, 0, 0, 0, 0},
            {"zero length", 3, 0, 0x9000, 0, 0, 0},
            {"rows beyond the block: the driver's byte", 5, 0x4000, 0, 0, -1, 0xA6},
        },
        [&](const ROW_CASE& c) {
            return xms_move_rows(c.rows, c.length, c.source_skip, 0, 0x20000000, handle, 0,
                                 c.destination_skip);
        },
        xms_last_error);
}

TEST_F(Xms, RawCallPassesRegistersBothWays) {
    start();
    // Function 0 returns the version in AX; function 0Ah with handle 1234h fails, and the AX of 0
    // the driver left is still copied back into the record.
    XMS_REGISTERS record{0x0000, 0, 0, 0, 0};
    EXPECT_EQ(xms_call(record), 0);
    EXPECT_EQ(record.ax, 0x0200);
    record = XMS_REGISTERS{0x0A00, 0, 0x1234, 0, 0};
    EXPECT_EQ(xms_call(record), -1);
    EXPECT_EQ(xms_last_error, 0xA2);
    EXPECT_EQ(record.ax, 0);
}

// Upper memory sizes are paragraphs times 16, so blocks of 100h and 80h paragraphs give 1000h as
// largest and 1800h as total. Asking for the total twice gives the same figure, so the query
// leaves every block free.
TEST_F(Xms, UpperMemoryTotalsLeaveEveryBlockFree) {
    start({1024}, {0x100, 0x80});
    EXPECT_EQ(xms_umb_largest(), 0x100u * 16);
    EXPECT_EQ(xms_umb_total(), (0x100u + 0x80u) * 16);
    EXPECT_EQ(xms_last_error, 0);
    EXPECT_EQ(xms_umb_total(), (0x100u + 0x80u) * 16) << "nothing stayed allocated";
    std::uint32_t size = 0;
    // Asking for exactly the largest block returns its size in bytes and a pointer at offset 0 of
    // its segment.
    const FAR_PTR big = xms_umb_alloc(0x100 * 16, size);
    ASSERT_NE(big, FAR_NULL);
    EXPECT_EQ(size, 0x100u * 16);
    EXPECT_EQ(big.offset, 0);
    EXPECT_EQ(xms_umb_largest(), 0x80u * 16);
    EXPECT_EQ(xms_umb_free(big), 0);
}

TEST_F(Xms, UpperMemoryRefusalsAndErrors) {
    start({1024}, {0x10});
    std::uint32_t size = 99;
    // 0x100000 bytes is 10000h paragraphs, one more than DX holds.
    EXPECT_EQ(xms_umb_alloc(0x100000, size), FAR_NULL);
    EXPECT_EQ(xms_last_error, XMS_ERR_UMB_SIZE);
    EXPECT_EQ(xms_umb_alloc(0xFFFF1, size), FAR_NULL) << "10000h paragraphs do not fit DX";
    EXPECT_EQ(xms_last_error, XMS_ERR_UMB_SIZE);
    // A request larger than every block is no error: the pointer is null, the size 0 and the error
    // byte 0.
    EXPECT_EQ(xms_umb_alloc(0x11 * 16, size), FAR_NULL) << "larger than any block";
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(xms_last_error, 0);
    // 0x10 * 16 - 15 bytes rounds up to 10h paragraphs, the whole block.
    const FAR_PTR all = xms_umb_alloc(0x10 * 16 - 15, size);
    ASSERT_NE(all, FAR_NULL);
    EXPECT_EQ(xms_umb_largest(), 0u) << "none left";
    EXPECT_EQ(xms_last_error, 0);
    // An offset that is not a multiple of 16 is refused. Offset 16 one segment lower names the
    // same address and frees the block, so freeing it again gets the driver's 0xB2.
    EXPECT_EQ(xms_umb_free(FAR_PTR{all.segment, 8}), -1);
    EXPECT_EQ(xms_last_error, XMS_ERR_UMB_ALIGN);
    EXPECT_EQ(xms_umb_free(FAR_PTR{static_cast<std::uint16_t>(all.segment - 1), 16}), 0)
        << "segment plus offset / 16";
    EXPECT_EQ(xms_umb_free(all), -1);
    EXPECT_EQ(xms_last_error, 0xB2);

    // The request for the reported size refused: the services answer unexpectedly.
    refuse = [](const VM_REGS& r) {
        return vm_high(r.ax) == 0x10 && r.dx != 0xFFFF ? std::uint8_t{0xB1} : std::uint8_t{0};
    };
    EXPECT_EQ(xms_umb_total(), 0u);
    EXPECT_EQ(xms_last_error, XMS_ERR_UMB_STRANGE);
    refuse = [](const VM_REGS& r) {
        return vm_high(r.ax) == 0x10 ? std::uint8_t{0x8F} : std::uint8_t{0};
    };
    // Any refusal of function 10h comes back as the driver's own byte.
    EXPECT_EQ(xms_umb_largest(), 0u);
    EXPECT_EQ(xms_last_error, 0x8F);
}

// With upper memory services off, the queries answer 0 and allocation gives null with size 0, all
// without setting an error byte.
TEST_F(Xms, DriverWithoutUpperMemoryServicesOffersNone) {
    start({1024}, {}, false);
    EXPECT_EQ(xms_umb_largest(), 0u);
    EXPECT_EQ(xms_umb_total(), 0u);
    std::uint32_t size = 99;
    EXPECT_EQ(xms_umb_alloc(16, size), FAR_NULL);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(xms_last_error, 0);
}

}  // namespace
