/*
 * Tests the EMS library against a virtual machine whose expanded-memory manager passes every
 * request to a hook, so each test can log the requests and make the manager refuse chosen ones.
 * The fixture's install builds that machine and resets the library, and start also runs ems_init
 * and clears the log, so later counts see only the test's own requests. The tests cover setup
 * across manager versions and frame layouts, allocation rounding and limits, copies across page
 * and segment boundaries, the mapping cache, strided row copies, page-map saving and handle names.
 * After each failing call the test checks ems_last_error, which holds either a library code or the
 * manager's own status byte.
 */
#include "stripper/ems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/vm/vm_machine.h"
#include "row_cases.h"

namespace {

// Every call the manager receives, and the refusal a test wants for some of them.
struct MANAGER_LOG {
    // Registers of each request the manager received, in arrival order. Refused requests are
    // logged too, because the hook records before it decides.
    std::vector<VM_REGS> calls;
    // When set, its result is the status byte the manager answers with. When empty, the hook
    // answers 0, which is success.
    std::function<std::uint8_t(const VM_REGS&)> refuse;

    // Keeps the requests with AH = 44h, the EMS map function, and collects BX, the logical page,
    // so a test sees which pages were mapped and in what order.
    std::vector<std::uint16_t> mapped_logical_pages() const {
        std::vector<std::uint16_t> pages;
        for (const VM_REGS& r : calls) {
            if (vm_high(r.ax) == 0x44) pages.push_back(r.bx);
        }
        return pages;
    }
    // Compares the whole AX, so subfunctions are told apart: 5800h and 5801h are counted
    // separately.
    int count(std::uint16_t ax) const {
        int n = 0;
        for (const VM_REGS& r : calls) n += r.ax == ax;
        return n;
    }
};

class Ems : public ::testing::Test {
  protected:
    MANAGER_LOG log;

    // A machine with a manager of this version and size, the library reset.
    void install(std::uint8_t version, std::uint16_t pages, std::vector<VM_EMS_FRAME> frames = {}) {
        // No XMS, and a fresh EMS configuration, so nothing from an earlier machine carries over.
        VM_MACHINE_CONFIG config;
        config.xms.reset();
        config.ems = VM_EMS_CONFIG{};
        config.ems->version = version;
        config.ems->total_pages = pages;
        config.ems->frames = std::move(frames);
        config.ems->hook = [this](const VM_REGS& r) {
            log.calls.push_back(r);
            return log.refuse ? log.refuse(r) : std::uint8_t{0};
        };
        vm_setup(config);
        // Clears library state left by an earlier test or loop pass, so the next ems_init starts
        // from nothing.
        ems_reset();
    }
    void start(std::uint8_t version, std::uint16_t pages) {
        install(version, pages);
        ASSERT_EQ(ems_init(), 0);
        // Drops the requests made by ems_init, so a test's counts include only its own requests.
        log.calls.clear();
    }
    // Asks the manager directly with function 4Ch and bypasses the library, so the page count
    // comes from the manager itself. This request also lands in the log.
    std::uint16_t handle_pages(std::uint16_t handle) {
        VM_REGS r;
        r.ax = 0x4C00;
        r.dx = handle;
        vm_interrupt(0x67, r);
        return r.bx;
    }
};

// A recognisable pattern in conventional memory.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    // seed + 7i alone would repeat every 256 bytes. The i/251 term breaks that: i = 256 gives seed
    // + 1792 + 1, which is seed + 1 modulo 256.
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

std::vector<std::uint8_t> read_back(std::uint16_t handle, std::uint32_t offset,
                                    std::uint32_t size) {
    // Copies through segment 5000h and then reads the machine's memory. It uses EXPECT, so a
    // failed read still returns bytes for the caller to compare.
    const FAR_PTR scratch{0x5000, 0};
    EXPECT_EQ(ems_read(size, handle, offset, scratch), 0);
    std::vector<std::uint8_t> bytes(size);
    vm_read(bytes.data(), scratch, size);
    return bytes;
}

TEST_F(Ems, WithoutManagerInitReportsNoneAndEverythingElseFailsNotInitialised) {
    VM_MACHINE_CONFIG config;  // the default machine has no EMS manager
    vm_setup(config);
    ems_reset();
    // -2 means no manager was found, unlike the -1 that UnusableManagersAreRefusedAtInit gets for
    // a manager that is present but unusable.
    EXPECT_EQ(ems_init(), -2);
    char name[9];
    const std::vector<std::pair<const char*, std::function<long()>>> operations = {
        {"version", [] { return long{ems_version()}; }},
        {"physical pages", [] { return long{ems_physical_pages()}; }},
        {"frame segment", [] { return long{ems_frame_segment(2)}; }},
        {"map", [] { return long{ems_map(2, 1, 0)}; }},
        {"available", [] { return long{ems_available()}; }},
        {"alloc", [] { return long{ems_alloc(100)}; }},
        {"free", [] { return long{ems_free(1)}; }},
        {"write",
         [] {
             return long{ems_write(10, FAR_PTR{0x3000, 0}, 1, 0)};
         }},
        {"read rows",
         [] {
             return long{ems_read_rows(2, 10, 0, 1, 0, FAR_PTR{0x3000, 0}, 0)};
         }},
        {"save buffer", [] { return long{ems_set_save_buffer(nullptr)}; }},
        {"get name", [&name] { return long{ems_get_name(1, name)}; }},
    };
    // ems_last_error is zeroed before each call, so each check proves that this operation set it.
    for (const auto& [what, operation] : operations) {
        ems_last_error = 0;
        EXPECT_EQ(operation(), -1) << what;
        EXPECT_EQ(ems_last_error, EMS_ERR_NOT_INIT) << what;
    }
    ems_last_error = 0;
    // ems_save_map returns a pointer, so it signals failure with FAR_NULL instead of -1.
    EXPECT_EQ(ems_save_map(), FAR_NULL);
    EXPECT_EQ(ems_last_error, EMS_ERR_NOT_INIT);
}

TEST_F(Ems, Version40ManagerIsAskedForItsPagesAndFrame) {
    install(0x40, 8);
    EXPECT_EQ(ems_init(), 0);
    EXPECT_EQ(ems_last_error, 0);
    EXPECT_EQ(ems_version(), 0x40);
    // With the default frames the work page's segment is D800h. In the table below, physical page
    // 3 is at DC00h, so the pages are spaced 400h paragraphs apart.
    EXPECT_EQ(ems_physical_pages(), 4);
    EXPECT_EQ(ems_frame_segment(EMS_WORK_PAGE), 0xD800);
    EXPECT_EQ(log.count(0x4600), 1) << "the version is asked once";
    EXPECT_EQ(log.count(0x5801), 1) << "the page count is asked once";
    EMS_FRAME_ENTRY table[EMS_MAX_PHYSICAL_PAGES];
    ASSERT_EQ(ems_frame_table(table), 0);
    EXPECT_EQ(table[3].segment, 0xDC00);
    EXPECT_EQ(table[3].page, 3);
}

TEST_F(Ems, Version32ManagerGetsABuiltFrameTableAndNoNames) {
    install(0x32, 8);
    ASSERT_EQ(ems_init(), 0);
    EXPECT_EQ(ems_physical_pages(), 4);
    // With no frame table from the manager, the library builds one from the frame segment: page n
    // sits at D000h + n × 400h.
    EXPECT_EQ(log.count(0x5801), 0) << "a 3.2 manager has no function 5801h";
    EMS_FRAME_ENTRY table[EMS_MAX_PHYSICAL_PAGES] = {};
    ASSERT_EQ(ems_frame_table(table), 0);
    for (std::uint16_t page = 0; page < 4; ++page) {
        EXPECT_EQ(table[page].segment, 0xD000 + page * 0x400);
        EXPECT_EQ(table[page].page, page);
    }
    // Setting a name on 3.2 fails with a version error, yet getting a name succeeds and fills all
    // 9 bytes with zeros.
    EXPECT_EQ(ems_set_name(1, "PICSCRUB"), -1);
    EXPECT_EQ(ems_last_error, EMS_ERR_VERSION);
    char name[9];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(ems_get_name(1, name), 0);
    EXPECT_EQ(std::string(name, 9), std::string(9, '\0'));
    EXPECT_EQ(ems_set_save_buffer(nullptr), 0) << "3.2 can save page maps";
}

TEST_F(Ems, UnusableManagersAreRefusedAtInit) {
    struct CASE {
        const char* what;
        std::uint8_t version;
        std::vector<VM_EMS_FRAME> frames;
        std::uint16_t refused_ax;
        std::uint8_t error;
    };
    // The first three cases fail on version or frame layout alone. Each of the others refuses one
    // request and expects that status byte to come back unchanged.
    const CASE cases[] = {
        {"version below 3.0", 0x20, {}, 0, EMS_ERR_VERSION},
        {"three mappable pages",
         0x40,
         {{0xD000, 0}, {0xD400, 1}, {0xD800, 2}},
         0,
         EMS_ERR_FEW_PAGES},
        {"no page 2 among them",
         0x40,
         {{0xD000, 0}, {0xD400, 1}, {0xD800, 5}, {0xDC00, 3}},
         0,
         EMS_ERR_NO_WORK_PAGE},
        {"version refused", 0x40, {}, 0x4600, 0x80},
        {"page count refused", 0x40, {}, 0x5801, 0x84},
        {"frame table refused", 0x40, {}, 0x5800, 0x81},
        {"frame segment refused", 0x32, {}, 0x4100, 0x80},
    };
    for (const CASE& c : cases) {
        // Clears both the calls and any refuse rule from the previous case.
        log = {};
        install(c.version, 4, c.frames);
        // The rule is set after install but before ems_init, so it applies to the requests made
        // during setup.
        log.refuse = [&c](const VM_REGS& r) {
            return r.ax == c.refused_ax ? c.error : std::uint8_t{0};
        };
        EXPECT_EQ(ems_init(), -1) << c.what;
        EXPECT_EQ(ems_last_error, c.error) << c.what;
        // An unusable manager leaves nothing to copy through.
        EXPECT_EQ(ems_alloc(1), -1) << c.what;
        EXPECT_EQ(ems_last_error, EMS_ERR_NOT_INIT) << c.what;
    }
}

TEST_F(Ems, AllocationRoundsUpToWholePages) {
    for (std::uint8_t version : {std::uint8_t{0x32}, std::uint8_t{0x40}}) {
        start(version, 64);
        struct CASE {
            std::uint32_t bytes;
            std::uint16_t pages;
        };
        // Requests round up to 16 KB pages with a minimum of one: 0 and 16384 bytes give 1 page,
        // and 16385 bytes give 2. A 3.x manager is asked with 43h and a 4.0 manager with 5A00h.
        for (const CASE c : {CASE{0, 1}, CASE{1, 1}, CASE{16384, 1}, CASE{16385, 2}}) {
            const std::int32_t handle = ems_alloc(c.bytes);
            ASSERT_GT(handle, 0) << c.bytes;
            EXPECT_EQ(handle_pages(static_cast<std::uint16_t>(handle)), c.pages) << c.bytes;
        }
        EXPECT_EQ(log.count(version < 0x40 ? 0x4300 : 0x5A00), 4);
        const std::size_t calls = log.calls.size();
        // Each size needs 65536 pages, one more than a 16-bit count holds; for example 0x3FFFC001
        // is 65535 × 16384 + 1. 0xFFFFFFFF also checks that rounding up does not wrap.
        for (std::uint32_t bytes : {0x40000000u, 0xFFFFFFFFu, 0x3FFFC001u}) {
            EXPECT_EQ(ems_alloc(bytes), -1) << bytes;
            EXPECT_EQ(ems_last_error, EMS_ERR_TOO_LARGE) << bytes;
        }
        EXPECT_EQ(log.calls.size(), calls) << "too large is refused without asking";
        // 65 pages exceeds the 64 total and gets 87h. The earlier allocations took 1 + 1 + 1 + 2 =
        // 5 pages and left 59, so asking for 60 gets 88h.
        EXPECT_EQ(ems_alloc(65 * 16384), -1);
        EXPECT_EQ(ems_last_error, 0x87) << "the manager's own byte: more than total";
        EXPECT_EQ(ems_alloc(60 * 16384), -1);
        EXPECT_EQ(ems_last_error, 0x88) << "the manager's own byte: more than free";
    }
}

TEST_F(Ems, AvailableCountsFreePagesOrFails) {
    start(0x40, 3);
    // 3 free pages × 16384 = 49152 bytes.
    EXPECT_EQ(ems_available(), 3 * 16384);
    ASSERT_GT(ems_alloc(3 * 16384), 0);
    EXPECT_EQ(ems_available(), 0);
    EXPECT_EQ(ems_last_error, 0);
    // Refusing function 42h, the page count, makes ems_available fail and pass the manager's byte
    // on.
    log.refuse = [](const VM_REGS& r) {
        return vm_high(r.ax) == 0x42 ? std::uint8_t{0x80} : std::uint8_t{0};
    };
    EXPECT_EQ(ems_available(), -1);
    EXPECT_EQ(ems_last_error, 0x80);
}

TEST_F(Ems, WriteAcrossAPageBoundaryMapsEachPage) {
    start(0x40, 8);
    ems_cache_off();
    const auto handle = static_cast<std::uint16_t>(ems_alloc(2 * 16384));
    const auto data = pattern(900, 1);
    vm_write(FAR_PTR{0x3000, 0}, data.data(), 900);
    log.calls.clear();
    // Starting at offset 16284, the first 100 bytes fill the end of page 0 and the other 800 go to
    // page 1.
    ASSERT_EQ(ems_write(900, FAR_PTR{0x3000, 0}, handle, 16384 - 100), 0);
    EXPECT_EQ(log.mapped_logical_pages(), (std::vector<std::uint16_t>{0, 1}));
    EXPECT_EQ(read_back(handle, 16384 - 100, 900), data);
    const auto head = read_back(handle, 0, 16384 - 100);
    // Fresh pages read as zeros in this machine, so any stray write would show here.
    EXPECT_EQ(head, std::vector<std::uint8_t>(16384 - 100)) << "nothing before the offset changed";
}

TEST_F(Ems, CopiesStopAtTheEndOfTheHandle) {
    start(0x40, 8);
    const auto handle = static_cast<std::uint16_t>(ems_alloc(2 * 16384));
    const FAR_PTR buffer{0x3000, 0};
    // Offset 32767 plus 2 bytes ends at 32769, one byte past the two-page handle.
    EXPECT_EQ(ems_write(2, buffer, handle, 2 * 16384 - 1), -1);
    EXPECT_EQ(ems_last_error, EMS_ERR_BEYOND_HANDLE);
    // In 32 bits, 0xFFFFFFFF + 2 is 1, which an unchecked sum would accept.
    EXPECT_EQ(ems_read(2, handle, 0xFFFFFFFF, buffer), -1) << "the end must not wrap round";
    EXPECT_EQ(ems_last_error, EMS_ERR_BEYOND_HANDLE);
    EXPECT_EQ(ems_write(2, buffer, handle, 2 * 16384 - 2), 0);
    EXPECT_EQ(ems_write(0, buffer, handle, 0xFFFFFFFF), 0) << "zero bytes always succeed";
    // Handle 77 was never allocated, so the manager itself answers 83h.
    EXPECT_EQ(ems_write(1, buffer, 77, 0), -1);
    EXPECT_EQ(ems_last_error, 0x83) << "the manager's byte for a bad handle";
}

TEST_F(Ems, LongCopyCrossesSegmentsAndPagesBothWays) {
    start(0x40, 8);
    ems_cache_off();
    const auto handle = static_cast<std::uint16_t>(ems_alloc(4 * 16384));
    const auto data = pattern(50000, 9);
    // Not normalised, and crossing a 64 KB boundary of conventional memory.
    const FAR_PTR source{0x2F00, 0xF123};
    vm_write(source, data.data(), 50000);
    ASSERT_EQ(ems_write(50000, source, handle, 5000), 0);
    EXPECT_EQ(log.mapped_logical_pages(), (std::vector<std::uint16_t>{0, 1, 2, 3}));
    const FAR_PTR destination{0x4000, 0xFFF1};
    ASSERT_EQ(ems_read(50000, handle, 5000, destination), 0);
    std::vector<std::uint8_t> out(50000);
    vm_read(out.data(), destination, 50000);
    EXPECT_EQ(out, data);
}

TEST_F(Ems, CacheSkipsTheFirstMappingOnlyWhileEnabled) {
    start(0x40, 8);
    const auto handle = static_cast<std::uint16_t>(ems_alloc(16384));
    const FAR_PTR buffer{0x3000, 0};
    // With the cache on, the second write to the same page needs no new mapping. With it off, each
    // of the two later writes maps again, giving 3 mappings in all.
    ASSERT_EQ(ems_write(10, buffer, handle, 0), 0);
    ASSERT_EQ(ems_write(10, buffer, handle, 100), 0);
    EXPECT_EQ(log.mapped_logical_pages().size(), 1u);
    ems_cache_off();
    ASSERT_EQ(ems_write(10, buffer, handle, 0), 0);
    ASSERT_EQ(ems_write(10, buffer, handle, 100), 0);
    EXPECT_EQ(log.mapped_logical_pages().size(), 3u);
}

TEST_F(Ems, FreedHandleNumberReusedWithCacheOnIsMappedAfresh) {
    start(0x40, 8);
    const FAR_PTR buffer{0x3000, 0};
    // The manager gives the freed number back. A new handle under an old number must not count as
    // already mapped.
    const auto first = static_cast<std::uint16_t>(ems_alloc(16384));
    ASSERT_EQ(ems_write(10, buffer, first, 0), 0);
    ASSERT_EQ(ems_free(first), 0);
    const auto second = static_cast<std::uint16_t>(ems_alloc(16384));
    ASSERT_EQ(second, first);
    vm_write(buffer, "fresh data", 10);
    log.calls.clear();
    ASSERT_EQ(ems_write(10, buffer, second, 0), 0);
    EXPECT_EQ(log.mapped_logical_pages(), (std::vector<std::uint16_t>{0}));
    ems_cache_off();
    // The cache is turned off so read_back really maps the page and reads the manager's data.
    const auto back = read_back(second, 0, 10);
    EXPECT_EQ(std::string(back.begin(), back.end()), "fresh data");
}

TEST_F(Ems, RowsAdvanceTheWindowPageByPage) {
    start(0x40, 8);
    ems_cache_off();
    const auto handle = static_cast<std::uint16_t>(ems_alloc(3 * 16384));
    const auto data = pattern(300, 3);
    const FAR_PTR source{0x3000, 0};
    vm_write(source, data.data(), 300);
    // A destination skip of 16284 makes the stride 16384, so row r starts at r × 16384 and each
    // row needs its own page.
    ASSERT_EQ(ems_write_rows(3, 100, 0, source, handle, 0, 16384 - 100), 0);
    EXPECT_EQ(log.mapped_logical_pages(), (std::vector<std::uint16_t>{0, 1, 2}));
    for (std::uint32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(
            read_back(handle, row * 16384, 100),
            std::vector<std::uint8_t>(data.begin() + row * 100, data.begin() + row * 100 + 100))
            << row;
    }
    EXPECT_EQ(read_back(handle, 100, 16284), std::vector<std::uint8_t>(16284)) << "gaps untouched";
}

TEST_F(Ems, RowsSplitAtTheWindowEdgeAndReadBackWithGaps) {
    start(0x40, 8);
    ems_cache_off();
    const auto handle = static_cast<std::uint16_t>(ems_alloc(3 * 16384));
    const auto data = pattern(3 * 150, 5);
    const FAR_PTR source{0x3000, 0};
    vm_write(source, data.data(), 450);
    // Rows of 100 bytes taken every 150 bytes, stored every 130 bytes from near the
    // end of page 0: the second row crosses into page 1.
    ASSERT_EQ(ems_write_rows(3, 100, 50, source, handle, 16384 - 180, 30), 0);
    const FAR_PTR destination{0x3800, 0};
    vm_write(destination, std::vector<std::uint8_t>(450, 0xEE).data(), 450);
    // The skips are swapped for the read, so the rows land at 0, 150 and 300 and each 50-byte gap
    // keeps its EEh.
    ASSERT_EQ(ems_read_rows(3, 100, 30, handle, 16384 - 180, destination, 50), 0);
    std::vector<std::uint8_t> out(450);
    vm_read(out.data(), destination, 450);
    for (std::size_t i = 0; i < 450; ++i) {
        EXPECT_EQ(out[i], i % 150 < 100 ? data[i] : 0xEE) << i;
    }
}

TEST_F(Ems, RowArgumentsAreCheckedBeforeAnyCopy) {
    start(0x40, 8);
    const auto handle = static_cast<std::uint16_t>(ems_alloc(2 * 16384));
    const FAR_PTR buffer{0x3000, 0};
    // 0x100000 rows × (16384 + 32768) overflows 32 bits. Three full rows need 3 pages, but the
    // handle has 2.
    expect_row_cases(
        {
            {"row longer than a page", 2, 16385, 0, 0, -1, EMS_ERR_ROW_LENGTH},
            {"source skip too long", 2, 10, 32769, 0, -1, EMS_ERR_SKIP},
            {"destination skip too long", 2, 10, 0, 32769, -1, EMS_ERR_SKIP},
            {"span beyond 32 bits", 0x00100000, 16384, 0, 32768, -1, EMS_ERR_SPAN},
            {"span beyond the handle", 3, 16384, 0, 0, -1, EMS_ERR_BEYOND_HANDLE},
        },
        [&](const ROW_CASE& c) {
            return ems_write_rows(c.rows, c.length, c.source_skip, buffer, handle, 0,
                                  c.destination_skip);
        },
        ems_last_error);
    // A count of zero succeeds even with an over-long row, so no row is checked when there is
    // nothing to copy.
    EXPECT_EQ(ems_write_rows(0, 16385, 0, buffer, handle, 0, 0), 0) << "no rows";
    // Two rows of 16384 bytes fill the two-page handle exactly.
    EXPECT_EQ(ems_read_rows(2, 16384, 0, handle, 0, buffer, 0), 0) << "exactly fits";
}

// The allocator handed to ems_set_save_buffer receives the size the library needs. no_save_area
// stands for an allocation that fails.
FAR_PTR save_area(std::uint16_t size) {
    return vm_far_alloc(size);
}
FAR_PTR no_save_area(std::uint16_t) {
    return FAR_NULL;
}

TEST_F(Ems, PageMapSaveAndRestore) {
    start(0x40, 8);
    // Until a save buffer is set, both saving and restoring fail with EMS_ERR_NO_SAVE.
    EXPECT_EQ(ems_save_map(), FAR_NULL);
    EXPECT_EQ(ems_last_error, EMS_ERR_NO_SAVE);
    EXPECT_EQ(ems_restore_map(FAR_PTR{0x3000, 0}), -1);
    EXPECT_EQ(ems_last_error, EMS_ERR_NO_SAVE);

    ASSERT_EQ(ems_set_save_buffer(no_save_area), 0);
    EXPECT_EQ(ems_save_map(), FAR_NULL);
    EXPECT_EQ(ems_last_error, EMS_ERR_NO_SAVE_BUFFER);

    ASSERT_EQ(ems_set_save_buffer(save_area), 0);
    const auto a = static_cast<std::uint16_t>(ems_alloc(16384));
    const auto b = static_cast<std::uint16_t>(ems_alloc(16384));
    vm_write(FAR_PTR{0x3000, 0}, "AAAA", 4);
    vm_write(FAR_PTR{0x3000, 4}, "BBBB", 4);
    ASSERT_EQ(ems_write(4, FAR_PTR{0x3000, 4}, b, 0), 0);
    // b is written first and a last, so a's page 0 is the mapping that gets saved.
    ASSERT_EQ(ems_write(4, FAR_PTR{0x3000, 0}, a, 0), 0);  // a's page 0 is now in the window
    const FAR_PTR saved = ems_save_map();
    ASSERT_NE(saved, FAR_NULL);
    // Mapping b over the work page and then restoring brings a back: the window at D800h reads
    // AAAA.
    ASSERT_EQ(ems_map(EMS_WORK_PAGE, b, 0), 0);
    ASSERT_EQ(ems_restore_map(saved), 0);
    char window[5] = {};
    vm_read(window, FAR_PTR{0xD800, 0}, 4);
    EXPECT_STREQ(window, "AAAA");
    // The cache no longer trusts the mapping: a copy from b maps b again.
    log.calls.clear();
    ASSERT_EQ(ems_read(4, b, 0, FAR_PTR{0x3000, 8}), 0);
    EXPECT_EQ(log.mapped_logical_pages().size(), 1u);

    ems_reset();
    // A 3.0 manager refuses save buffers, while the 3.2 test accepted one.
    install(0x30, 4);
    ASSERT_EQ(ems_init(), 0);
    EXPECT_EQ(ems_set_save_buffer(save_area), -1);
    EXPECT_EQ(ems_last_error, EMS_ERR_VERSION);
}

TEST_F(Ems, HandleNamesOnA40Manager) {
    start(0x40, 8);
    const auto handle = static_cast<std::uint16_t>(ems_alloc(1));
    ASSERT_EQ(ems_set_name(handle, "PICSCRUB"), 0);
    char name[9];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(ems_get_name(handle, name), 0);
    // The 8-character name comes back with its terminator, overwriting the x fill.
    EXPECT_STREQ(name, "PICSCRUB");
    EXPECT_EQ(ems_get_name(99, name), -1);
    EXPECT_EQ(ems_last_error, 0x83);
}

TEST_F(Ems, MapPassesTheManagersErrorBytes) {
    start(0x40, 8);
    const auto handle = static_cast<std::uint16_t>(ems_alloc(16384));
    // Logical page 1 lies outside a one-page handle (8Ah), and physical page 9 lies outside the
    // four frames (8Bh). A success sets ems_last_error back to 0.
    EXPECT_EQ(ems_map(EMS_WORK_PAGE, handle, 1), -1);
    EXPECT_EQ(ems_last_error, 0x8A);
    EXPECT_EQ(ems_map(9, handle, 0), -1);
    EXPECT_EQ(ems_last_error, 0x8B);
    EXPECT_EQ(ems_map(EMS_WORK_PAGE, handle, 0), 0);
    EXPECT_EQ(ems_last_error, 0);
}

}  // namespace
