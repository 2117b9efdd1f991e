/*
 * Checks the emulated memory of the virtual machine. vm_parse_memory turns text such as
 * "conv=448K,ems=2M" into a VM_MACHINE_CONFIG or into an exact error message, and vm_setup or
 * vm_setup_from_environment installs that machine as shared global state. Every later test calls
 * vm_setup first, so each one starts from its own machine rather than from what the last test
 * left. The other tests drive the machine as a real-mode program would: far heap allocation in
 * paragraphs, segment:offset reads and writes that wrap at 1 MB, the EMS manager through interrupt
 * 67h, and the XMS driver through the entry point that interrupt 2Fh returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/vm/vm_machine.h"

namespace {

// One text and the machine it must yield, in the units the config keeps: bytes of far heap, 16K
// EMS pages, XMS kilobytes per block and upper memory blocks in paragraphs, so "umb=4K+2K" gives
// 256 and 128.
struct GOOD_CASE {
    const char* text;
    std::uint32_t far_heap;
    std::uint16_t near_free;
    std::uint16_t ems_pages;                   // 0: no manager
    std::vector<std::uint32_t> xms_kilobytes;  // empty: no driver
    std::vector<std::uint16_t> umb;
};

// The empty text gives the default machine: 448K of far heap, C000h near bytes free, no EMS and
// one XMS block of 1 GiB. Sizes take K in either case, "ems=2M" is 2M / 16K = 128 pages, and
// conv=0 is accepted.
TEST(MemoryParse, ValidValuesGiveTheMachine) {
    const GOOD_CASE cases[] = {
        {"", 448 * 1024, 0xC000, 0, {1024 * 1024}, {}},
        {"conv=448K,ems=2M,xms=8M+1M", 448 * 1024, 0xC000, 128, {8192, 1024}, {}},
        {"ems=0,xms=0", 448 * 1024, 0xC000, 0, {}, {}},
        {"xms=0,conv=0", 0, 0xC000, 0, {}, {}},
        {"conv=512k,near=20000", 512 * 1024, 20000, 0, {1024 * 1024}, {}},
        {"ems=16K,xms=1G", 448 * 1024, 0xC000, 1, {1024 * 1024}, {}},
        {"xms=3K+5K+1M,umb=4K+2K", 448 * 1024, 0xC000, 0, {3, 5, 1024}, {256, 128}},
        {"umb=64K", 448 * 1024, 0xC000, 0, {1024 * 1024}, {4096}},
        {"conv=65536", 65536, 0xC000, 0, {1024 * 1024}, {}},
    };
    for (const GOOD_CASE& c : cases) {
        std::string error;
        const auto config = vm_parse_memory(c.text, error);
        ASSERT_TRUE(config.has_value()) << c.text << ": " << error;
        EXPECT_EQ(config->far_heap_bytes, c.far_heap) << c.text;
        EXPECT_EQ(config->near_heap_free, c.near_free) << c.text;
        // An absent EMS manager compares as 0 pages and an absent XMS driver as no blocks, the
        // same markers the table uses.
        EXPECT_EQ(config->ems ? config->ems->total_pages : 0, c.ems_pages) << c.text;
        EXPECT_EQ(config->xms ? config->xms->free_kilobytes : std::vector<std::uint32_t>{},
                  c.xms_kilobytes)
            << c.text;
        if (config->xms) {
            EXPECT_EQ(config->xms->umb_paragraphs, c.umb) << c.text;
        }
    }
}

struct BAD_CASE {
    const char* text;
    const char* error;
};

// Each message quotes the offending size and the whole item, or names the rule broken. conv=100
// fails because 100 is not a multiple of 16, and a 20-digit size is reported as larger than 1024G
// rather than wrapping.
TEST(MemoryParse, MalformedValuesAreExplained) {
    const BAD_CASE cases[] = {
        {"ems=2Q", "\"2Q\" in \"ems=2Q\" is not a size (digits with an optional K, M or G)"},
        {"conv", "\"conv\" is not of the form key=value"},
        {"conv=", "\"\" in \"conv=\" is not a size (digits with an optional K, M or G)"},
        {"disk=1M", "unknown key \"disk\" in \"disk=1M\" (keys: conv, near, ems, xms, umb)"},
        {"ems=1M,ems=2M", "key \"ems\" given twice"},
        {"conv=600K", "\"conv=600K\": the far heap must be a multiple of 16 bytes, at most 512K"},
        {"conv=100", "\"conv=100\": the far heap must be a multiple of 16 bytes, at most 512K"},
        {"near=64K", "\"near=64K\": the near heap has at most 65535 free bytes"},
        {"ems=100K", "\"ems=100K\": EMS comes in pages of 16K, at most 65535 of them"},
        {"ems=1G", "\"ems=1G\": EMS comes in pages of 16K, at most 65535 of them"},
        {"ems=1M+1M",
         "\"1M+1M\" in \"ems=1M+1M\" is not a size (digits with an optional K, M or G)"},
        {"xms=8M+", "\"\" in \"xms=8M+\" is not a size (digits with an optional K, M or G)"},
        {"xms=1500", "\"xms=1500\": every block must be a whole number of kilobytes above 0"},
        {"xms=1M+0", "\"xms=1M+0\": every block must be a whole number of kilobytes above 0"},
        {"umb=8", "\"umb=8\": every block must be a whole number of paragraphs (16 bytes) above 0"},
        {"umb=32K+32K", "\"umb=32K+32K\": upper memory blocks must fit in the 64K at E000h"},
        {"xms=0,umb=1K", "upper memory blocks need an XMS driver (umb= with xms=0)"},
        {"xms=99999999999999999999K",
         "\"99999999999999999999K\" in \"xms=99999999999999999999K\" is "
         "larger than 1024G, the largest size taken"},
        {"xms=4096G", "\"4096G\" in \"xms=4096G\" is larger than 1024G, the largest size taken"},
        {"ems=2048G", "\"2048G\" in \"ems=2048G\" is larger than 1024G, the largest size taken"},
        {"xms=1M+4096Q",
         "\"4096Q\" in \"xms=1M+4096Q\" is not a size (digits with an optional K, M or G)"},
        {"ems= 1M", "\" 1M\" in \"ems= 1M\" is not a size (digits with an optional K, M or G)"},
    };
    for (const BAD_CASE& c : cases) {
        std::string error;
        EXPECT_FALSE(vm_parse_memory(c.text, error).has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A rejected PICSCRUB_MEMORY leaves the machine already set up in place, here a 4096-byte far
// heap, and the message is prefixed with the variable's name. An unset variable restores the
// default machine.
TEST(MemoryEnvironment, MalformedValueKeepsTheMachineAndNamesTheVariable) {
    VM_MACHINE_CONFIG small;
    small.far_heap_bytes = 4096;
    vm_setup(small);
    ::setenv("PICSCRUB_MEMORY", "conv=1M", 1);
    std::string error;
    EXPECT_FALSE(vm_setup_from_environment(error));
    EXPECT_EQ(error,
              "PICSCRUB_MEMORY: \"conv=1M\": the far heap must be a multiple of 16 bytes, "
              "at most 512K");
    EXPECT_EQ(vm_far_heap_free(), 4096u);

    ::setenv("PICSCRUB_MEMORY", "conv=32K,ems=0", 1);
    EXPECT_TRUE(vm_setup_from_environment(error));
    EXPECT_EQ(vm_far_heap_free(), 32768u);
    ::unsetenv("PICSCRUB_MEMORY");
    EXPECT_TRUE(vm_setup_from_environment(error));
    EXPECT_EQ(vm_far_heap_free(), 448u * 1024);
}

// vm_far_heap_free reports the largest free block, not the total, which the release of a alone
// shows.
TEST(FarHeap, AllocatesWholeParagraphsAndMergesOnRelease) {
    VM_MACHINE_CONFIG config;
    config.far_heap_bytes = 1024;
    vm_setup(config);
    EXPECT_EQ(vm_far_alloc(0), FAR_NULL);
    // One byte still takes a whole 16-byte paragraph, so the next block starts one segment on.
    const FAR_PTR a = vm_far_alloc(1);
    // 100 bytes round up to 7 paragraphs, 112 bytes, leaving 1024 - 16 - 112 = 896 in one piece.
    const FAR_PTR b = vm_far_alloc(100);
    ASSERT_NE(a, FAR_NULL);
    EXPECT_EQ(a, (FAR_PTR{VM_FAR_HEAP_SEGMENT, 0}));
    EXPECT_EQ(b, (FAR_PTR{VM_FAR_HEAP_SEGMENT + 1, 0}));
    EXPECT_EQ(vm_far_heap_free(), 1024u - 16 - 112);
    // Only 896 bytes remain in one piece.
    EXPECT_EQ(vm_far_alloc(1024), FAR_NULL);
    vm_far_release(a);
    // The freed paragraph is apart from the rest, so the largest block is unchanged.
    EXPECT_EQ(vm_far_heap_free(), 1024u - 16 - 112);
    vm_far_release(b);
    EXPECT_EQ(vm_far_heap_free(), 1024u);
    vm_far_release(FAR_PTR{0x1234, 0});  // unknown: ignored
    EXPECT_EQ(vm_far_heap_free(), 1024u);
}

// A far pointer's linear address is segment * 16 + offset, taken modulo 1 MB.
TEST(ConventionalMemory, FarRangesRunLinearlyAndWrapAtOneMegabyte) {
    vm_setup(VM_MACHINE_CONFIG{});
    // FFFF0h + 10h = 100000h, which wraps to 0.
    EXPECT_EQ(vm_linear(FAR_PTR{0xFFFF, 0x0010}), 0u);
    // 1000h * 16 + 1234h = 11234h, which normalises to segment 1123h with offset 4.
    EXPECT_EQ(vm_normalise(FAR_PTR{0x1000, 0x1234}), (FAR_PTR{0x1123, 0x4}));
    const char text[] = "ABCDEFGH";
    vm_write(FAR_PTR{0xFFFF, 0x000C}, text, 8);  // linear FFFFCh: wraps after 4 bytes
    char out[9] = {};
    vm_read(out, FAR_PTR{0x0000, 0x0000}, 4);
    EXPECT_STREQ(out, "EFGH");
    vm_read(out, FAR_PTR{0xF000, 0xFFFC}, 8);  // the same bytes by another name
    EXPECT_STREQ(out, "ABCDEFGH");
    vm_copy(FAR_PTR{0x2000, 2}, FAR_PTR{0xFFFF, 0x000C}, 8);
    // The expected ABABCDEF is what copying the untouched source gives. A byte-at-a-time forward
    // copy would leave ABABABAB.
    vm_copy(FAR_PTR{0x2000, 4}, FAR_PTR{0x2000, 2}, 8);  // overlapping, forwards
    vm_read(out, FAR_PTR{0x2000, 2}, 8);
    EXPECT_EQ(std::string(out, 8), "ABABCDEF");
}

// The page frame starts at D000h with 16K physical pages, so physical page 1 is at D400h. AH = 43h
// allocates BX pages and returns the handle in DX. AH = 44h maps logical page BX of handle DX into
// physical page AL. AH = 0 on return means success.
TEST(EmsManager, MappedPageShowsInItsWindowUntilUnmapped) {
    VM_MACHINE_CONFIG config;
    config.ems = VM_EMS_CONFIG{};
    config.ems->total_pages = 4;
    vm_setup(config);
    VM_REGS regs;
    regs.ax = 0x4300;
    regs.bx = 2;
    vm_interrupt(0x67, regs);
    ASSERT_EQ(vm_high(regs.ax), 0);
    const std::uint16_t handle = regs.dx;
    const FAR_PTR window{0xD400, 0};  // physical page 1

    regs = VM_REGS{};
    regs.ax = 0x4401;
    regs.bx = 1;
    regs.dx = handle;
    vm_interrupt(0x67, regs);
    ASSERT_EQ(vm_high(regs.ax), 0);
    char out[6] = {};
    vm_read(out, window, 5);
    EXPECT_EQ(std::string(out, 5), std::string(5, '\0')) << "a fresh page reads zeros";
    // Linear D3FFEh: D3FFEh and D3FFFh lie in conventional memory, and the Z lands at D4000h, the
    // first byte of the mapped page.
    vm_write(FAR_PTR{0xD3FF, 0x000E}, "XYZ", 3);  // two bytes below the window, one in it
    vm_read(out, window, 1);
    EXPECT_EQ(out[0], 'Z');

    // regs is not cleared from here on, so DX still carries the handle that mapping and unmapping
    // need.
    regs.ax = 0x4401;
    regs.bx = 0xFFFF;  // unmap
    vm_interrupt(0x67, regs);
    ASSERT_EQ(vm_high(regs.ax), 0);
    vm_read(out, window, 1);
    EXPECT_EQ(out[0], '\0') << "conventional memory behind the window is untouched";

    // Maps the same logical page 1 into physical page 0, at D000h.
    regs.ax = 0x4400;
    regs.bx = 1;
    vm_interrupt(0x67, regs);
    vm_read(out, FAR_PTR{0xD000, 0}, 1);
    EXPECT_EQ(out[0], 'Z') << "the page keeps its bytes wherever it is mapped";
}

// AX = 4310h on interrupt 2Fh returns the driver's entry point in ES:BX. Function 09h allocates DX
// kilobytes and returns the handle in DX, with AX = 1 on success. Function 08h returns the largest
// free block in AX.
TEST(XmsDriver, LargeFreeMemoryIsTakenOnlyWhereWritten) {
    vm_setup(VM_MACHINE_CONFIG{});  // 1 GiB free
    VM_REGS regs;
    regs.ax = 0x4310;
    vm_interrupt(0x2F, regs);
    const FAR_PTR entry{regs.es, regs.bx};
    std::vector<std::uint16_t> handles;
    for (int i = 0; i < 16; ++i) {  // all of it, in the largest blocks 2.0 can ask for
        regs = VM_REGS{};
        regs.ax = 0x0900;
        regs.dx = 0xFFFF;
        vm_far_call(entry, regs);
        ASSERT_EQ(regs.ax, 1) << i;
        handles.push_back(regs.dx);
    }
    regs = VM_REGS{};
    regs.ax = 0x0800;
    vm_far_call(entry, regs);
    EXPECT_EQ(regs.ax, 16u) << "1 GiB less 16 blocks of FFFFh KB leaves 16 KB";

    // Move 4 bytes from the far end of the last block to conventional memory.
    std::uint8_t move[16] = {4, 0, 0, 0};
    move[4] = static_cast<std::uint8_t>(handles.back());
    const std::uint32_t far_end = 0xFFFFu * 1024 - 4;
    std::memcpy(move + 6, &far_end, 4);  // little-endian host
    // Handle 0 makes the offset a real-mode segment:offset pointer, here 3000h:0000h. The
    // destination handle in move[10] stays 0.
    const std::uint32_t destination = 0x30000000;
    std::memcpy(move + 12, &destination, 4);
    vm_write(FAR_PTR{0x3000, 0}, "JUNK", 4);
    vm_write(FAR_PTR{0x1000, 0x100}, move, 16);
    regs = VM_REGS{};
    regs.ax = 0x0B00;
    regs.ds = 0x1000;
    regs.si = 0x100;
    vm_far_call(entry, regs);
    ASSERT_EQ(regs.ax, 1);
    char out[4];
    vm_read(out, FAR_PTR{0x3000, 0}, 4);
    // The zeros that replace JUNK show that bytes never written to the block read as zero.
    EXPECT_EQ(std::string(out, 4), std::string(4, '\0'));
}

// Issues function 0Bh with this move structure; the driver's BL, 0 on success.
std::uint8_t driver_move(FAR_PTR entry, std::uint32_t length, std::uint16_t source_handle,
                         std::uint32_t source_offset, std::uint16_t destination_handle,
                         std::uint32_t destination_offset) {
    // The 16-byte move structure holds length, source handle, source offset, destination handle
    // and destination offset at byte offsets 0, 4, 6, 10 and 12. It is placed at 1000h:0100h and
    // passed in DS:SI.
    std::uint8_t move[16];
    std::memcpy(move, &length, 4);  // little-endian host
    std::memcpy(move + 4, &source_handle, 2);
    std::memcpy(move + 6, &source_offset, 4);
    std::memcpy(move + 10, &destination_handle, 2);
    std::memcpy(move + 12, &destination_offset, 4);
    vm_write(FAR_PTR{0x1000, 0x100}, move, 16);
    VM_REGS regs;
    regs.ax = 0x0B00;
    regs.ds = 0x1000;
    regs.si = 0x100;
    vm_far_call(entry, regs);
    // On failure the driver leaves AX other than 1 and its error code in BL.
    return regs.ax == 1 ? 0 : vm_low(regs.bx);
}

// The default config already has an XMS driver, so free_kilobytes can be set in place. The 4K of
// free memory gives a 2K block, 2048 bytes, to check ranges against.
TEST(XmsDriver, MoveChecksLengthHandlesAndRanges) {
    VM_MACHINE_CONFIG config;
    config.xms->free_kilobytes = {4};
    vm_setup(config);
    VM_REGS regs;
    regs.ax = 0x0900;
    regs.dx = 2;
    vm_far_call(VM_XMS_ENTRY, regs);
    ASSERT_EQ(regs.ax, 1);
    const std::uint16_t handle = regs.dx;
    struct CASE {
        const char* what;
        std::uint32_t length;
        std::uint16_t source_handle;
        std::uint32_t source_offset;
        std::uint16_t destination_handle;
        std::uint32_t destination_offset;
        std::uint8_t error;
    };
    // Ranges are checked as offset plus length against the block. 2047 + 2 and 2046 + 4 both pass
    // 2048, while 2048 bytes from offset 0 just fit. FFFFFFFFh + 2 would wrap to 1 in 32 bits and
    // is still refused. 110002h bytes between conventional addresses get A7h, the same code as an
    // odd length.
    const CASE cases[] = {
        {"even, to the last byte", 2048, 0, 0x30000000, handle, 0, 0},
        {"odd length", 3, 0, 0x30000000, handle, 0, 0xA7},
        {"bad source handle", 2, 77, 0, handle, 0, 0xA3},
        {"source past the block", 2, handle, 2047, 0, 0x30000000, 0xA4},
        {"bad destination handle", 2, handle, 0, 77, 0, 0xA5},
        {"destination past the block", 4, 0, 0x30000000, handle, 2046, 0xA6},
        {"offset near 4 GB", 2, 0, 0x30000000, handle, 0xFFFFFFFF, 0xA6},
        {"more than real mode reaches", 0x110002, 0, 0, 0, 0x10000000, 0xA7},
    };
    // Each case writes a fresh move structure to the same address, so no case depends on the one
    // before.
    for (const CASE& c : cases) {
        EXPECT_EQ(driver_move(VM_XMS_ENTRY, c.length, c.source_handle, c.source_offset,
                              c.destination_handle, c.destination_offset),
                  c.error)
            << c.what;
    }
}

}  // namespace
