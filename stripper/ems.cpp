/*
 * Drives an expanded-memory manager in the emulated machine through interrupt 67h and tracks it in
 * one state record: the version, the count of mappable pages, the segment of the working physical
 * page, and which logical page of which handle sits in that page. ems_init finds the device
 * through DOS calls, then asks for the version, page count and frame segment. Every other entry
 * point needs that to have succeeded. Copies run through transfer and transfer_rows: each checks
 * the handle's size, maps the first logical page (unless the cache shows it is already there),
 * then copies piece by piece, mapping each following page in turn. ems_map records every mapping
 * of the working page, ems_free and ems_restore_map drop that record, and every result passes
 * through fail or succeed, which set ems_last_error.
 */
#include "stripper/ems.h"

#include <cstring>

#include "platform/vm/vm_int.h"

const MODULE_BANNER ems_banner = ZARVEL_BANNER("EMS interface library version 2.31");

// Set to 0 by succeed and to a status or library code by fail; initialised() sets EMS_ERR_NOT_INIT
// on its own.
std::uint8_t ems_last_error = 0;

namespace {

constexpr std::uint8_t EMS_INTERRUPT = 0x67;
constexpr std::uint8_t DOS_INTERRUPT = 0x21;
constexpr std::uint16_t DEVICE_BIT = 0x80;

// The library's near data, in the part of the data segment kept for it.
constexpr FAR_PTR DEVICE_NAME_AREA{VM_DATA_SEGMENT, 0xF000};
// 64 entries of 4 bytes end at F110h, where HANDLE_NAME_AREA begins; 64 matches
// EMS_MAX_PHYSICAL_PAGES.
constexpr FAR_PTR FRAME_TABLE_AREA{VM_DATA_SEGMENT, 0xF010};  // 64 entries of 4 bytes
constexpr FAR_PTR HANDLE_NAME_AREA{VM_DATA_SEGMENT, 0xF110};  // 8 bytes
constexpr char DEVICE_NAME[] = "EMMXXXX0";

// version 0 and physical_pages FFFFh mean "not asked yet". cached_handle and cached_logical name
// the page in work_page only while cache_valid is true.
struct EMS_STATE {
    bool initialised = false;
    std::uint8_t version = 0;
    std::uint16_t physical_pages = 0xFFFF;
    std::uint16_t work_page = EMS_WORK_PAGE;
    std::uint16_t work_segment = 0;
    std::uint16_t cached_handle = 0xFFFF;
    std::uint16_t cached_logical = 0;
    bool cache_valid = false;
    bool cache_enabled = true;
    EMS_SAVE_PROVIDER save_provider = nullptr;
    bool save_enabled = false;
};

EMS_STATE state;

// Returns -1 so that a caller can forward a failure with a single return statement.
int fail(std::uint8_t error) {
    ems_last_error = error;
    return -1;
}

int succeed(int result = 0) {
    ems_last_error = 0;
    return result;
}

// Interrupt 67h; the status byte the manager returned in AH.
std::uint8_t call(VM_REGS& regs) {
    // AH is 0 on success, so a non-zero result is the manager's error, ready to pass to fail.
    vm_interrupt(EMS_INTERRUPT, regs);
    return vm_high(regs.ax);
}

bool initialised() {
    if (state.initialised) return true;
    ems_last_error = EMS_ERR_NOT_INIT;
    return false;
}

// Opens the device name with DOS function 3Dh; sizeof includes the terminating zero that DOS
// needs. Function 4400h must report bit 80h in DX, and 4407h a non-zero AL. The handle is closed
// whenever the open succeeded, and a failed close also makes the device unusable.
bool device_present() {
    vm_write(DEVICE_NAME_AREA, DEVICE_NAME, sizeof DEVICE_NAME);
    VM_REGS regs;
    regs.ax = 0x3D00;  // open for reading
    regs.ds = DEVICE_NAME_AREA.segment;
    regs.dx = DEVICE_NAME_AREA.offset;
    vm_interrupt(DOS_INTERRUPT, regs);
    if (regs.carry) return false;
    const std::uint16_t handle = regs.ax;

    // The registers are cleared before each call, so no value from the previous call reaches the
    // next one.
    regs = VM_REGS{};
    regs.ax = 0x4400;
    regs.bx = handle;
    vm_interrupt(DOS_INTERRUPT, regs);
    bool usable = !regs.carry && (regs.dx & DEVICE_BIT) != 0;
    if (usable) {
        regs = VM_REGS{};
        regs.ax = 0x4407;
        regs.bx = handle;
        vm_interrupt(DOS_INTERRUPT, regs);
        usable = !regs.carry && vm_low(regs.ax) != 0;
    }
    regs = VM_REGS{};
    regs.ax = 0x3E00;
    regs.bx = handle;
    vm_interrupt(DOS_INTERRUPT, regs);
    return usable && !regs.carry;
}

// Handle pages x 16384 through function 4Ch, or -1.
std::int64_t handle_bytes(std::uint16_t handle) {
    VM_REGS regs;
    regs.ax = 0x4C00;
    regs.dx = handle;
    if (std::uint8_t status = call(regs)) return fail(status);
    // BX pages times 16384, so 3 pages give 49152. The 64-bit result leaves -1 free to mean
    // failure.
    return std::int64_t{regs.bx} * EMS_PAGE_BYTES;
}

// Maps the first page of a copy unless the cache says it is in place already.
int map_first(std::uint16_t handle, std::uint16_t logical) {
    // The cached page is trusted only while caching is on and no free, restore or cache switch has
    // cleared cache_valid.
    if (state.cache_enabled && state.cache_valid && state.cached_handle == handle &&
        state.cached_logical == logical) {
        return 0;
    }
    return ems_map(state.work_page, handle, logical);
}

int map_next(std::uint16_t handle) {
    // Relies on cached_logical being the page just copied. ems_map sets it on every map of the
    // work page, and a cache hit in map_first leaves it already correct.
    return ems_map(state.work_page, handle, static_cast<std::uint16_t>(state.cached_logical + 1));
}

FAR_PTR window(std::uint32_t within) {
    return FAR_PTR{state.work_segment, static_cast<std::uint16_t>(within)};
}

// Each 64 KB carried out of the offset adds 1000h to the segment. For example, 1000:F000 plus
// 2000h bytes gives offset 11000h, so the result is 2000:1000, the same linear address 21000h.
FAR_PTR advance(FAR_PTR p, std::uint32_t bytes) {
    const std::uint32_t offset = p.offset + bytes;
    return vm_normalise(FAR_PTR{static_cast<std::uint16_t>(p.segment + (offset >> 16 << 12)),
                                static_cast<std::uint16_t>(offset)});
}

// One piece between conventional memory and the window.
void piece(bool to_ems, FAR_PTR conventional, std::uint32_t within, std::uint32_t bytes) {
    if (to_ems) {
        vm_copy(window(within), conventional, bytes);
    } else {
        vm_copy(conventional, window(within), bytes);
    }
}

int transfer(bool to_ems, std::uint32_t length, FAR_PTR conventional, std::uint16_t handle,
             std::uint32_t offset) {
    if (!initialised()) return -1;
    if (length == 0) return succeed();
    const std::int64_t size = handle_bytes(handle);
    if (size < 0) return -1;
    // In 64 bits, so that an offset near 4 GB cannot wrap past the check; see
    // decisions: EMS sizes near 4 GB.
    if (std::int64_t{offset} + length > size) return fail(EMS_ERR_BEYOND_HANDLE);
    // For example, offset 40000 selects logical page 2 and a start of 40000 - 32768 = 7232 within
    // the window.
    if (map_first(handle, static_cast<std::uint16_t>(offset / EMS_PAGE_BYTES)) != 0) return -1;
    conventional = vm_normalise(conventional);
    const std::uint32_t within = offset % EMS_PAGE_BYTES;
    // The whole copy fits between the start position and the end of the first page.
    if (length <= EMS_PAGE_BYTES - within) {
        piece(to_ems, conventional, within, length);
        return succeed();
    }
    // Fills up to the end of the first page: from a start of 7232 the first piece is 9152 bytes.
    std::uint32_t first = EMS_PAGE_BYTES - within;
    piece(to_ems, conventional, within, first);
    conventional = advance(conventional, first);
    length -= first;
    // The test is > and not >=, so a final full page is left to the mapping after the loop. With
    // 16384 bytes left, the loop does not run and the tail copies all 16384.
    while (length > EMS_PAGE_BYTES) {
        if (map_next(handle) != 0) return -1;
        piece(to_ems, conventional, 0, EMS_PAGE_BYTES);
        conventional = advance(conventional, EMS_PAGE_BYTES);
        length -= EMS_PAGE_BYTES;
    }
    if (map_next(handle) != 0) return -1;
    piece(to_ems, conventional, 0, length);
    return succeed();
}

// Copies rows of length bytes. The conventional side moves on by length plus conventional_skip,
// and the EMS side by length plus ems_skip.
int transfer_rows(bool to_ems, std::uint32_t rows, std::uint16_t length,
                  std::uint16_t conventional_skip, FAR_PTR conventional, std::uint16_t handle,
                  std::uint32_t offset, std::uint16_t ems_skip) {
    if (!initialised()) return -1;
    if (rows == 0 || length == 0) return succeed();
    // A row no longer than one page crosses at most one page boundary, so one map_next per row is
    // enough.
    if (length > EMS_PAGE_BYTES) return fail(EMS_ERR_ROW_LENGTH);
    // Keeps within at or below 16384 + 32768 after a skip, so a jump of up to 3 pages is all that
    // can happen.
    if (conventional_skip > 0x8000 || ems_skip > 0x8000) return fail(EMS_ERR_SKIP);
    // The last row is followed by no skip. For example, 3 rows of 100 with a skip of 20 cover 300
    // + 40 = 340 bytes of the handle. rows is at least 1 here, so rows - 1 cannot wrap.
    const std::uint64_t span = std::uint64_t{rows} * length + std::uint64_t{rows - 1} * ems_skip;
    if (span > 0xFFFFFFFFu) return fail(EMS_ERR_SPAN);
    const std::int64_t size = handle_bytes(handle);
    if (size < 0) return -1;
    if (std::int64_t{offset} + static_cast<std::int64_t>(span) > size) {
        return fail(EMS_ERR_BEYOND_HANDLE);
    }
    if (map_first(handle, static_cast<std::uint16_t>(offset / EMS_PAGE_BYTES)) != 0) return -1;
    conventional = vm_normalise(conventional);
    std::uint32_t within = offset % EMS_PAGE_BYTES;
    for (std::uint32_t row = 0;; ++row) {
        // within may reach exactly 16384 here. Even with a skip of 0, the step below then maps the
        // next page and resets within to 0.
        if (within + length <= EMS_PAGE_BYTES) {
            piece(to_ems, conventional, within, length);
            within += length;
        } else {
            // A split row: its head ends the current page, and its tail starts the next page at
            // window offset 0.
            const std::uint32_t first = EMS_PAGE_BYTES - within;
            piece(to_ems, conventional, within, first);
            if (map_next(handle) != 0) return -1;
            piece(to_ems, advance(conventional, first), 0, length - first);
            within = length - first;
        }
        if (row + 1 == rows) break;
        conventional = advance(conventional, std::uint32_t{length} + conventional_skip);
        within += ems_skip;
        if (within >= EMS_PAGE_BYTES) {
            // Pages are counted from cached_logical, the page the row just used. For example, a
            // within of 20000 after the skip maps 1 page further on and leaves 3616.
            const std::uint32_t pages = within / EMS_PAGE_BYTES;
            within %= EMS_PAGE_BYTES;
            if (ems_map(state.work_page, handle,
                        static_cast<std::uint16_t>(state.cached_logical + pages)) != 0) {
                return -1;
            }
        }
    }
    return succeed();
}

}  // namespace

int ems_init() {
    // Returns -2 when there is no device. initialised is set first because the queries below
    // refuse to run without it. On failure, ems_last_error keeps the error from the query that
    // failed.
    if (!device_present()) return -2;
    state.initialised = true;
    const std::int32_t segment =
        ems_version() < 0 || ems_physical_pages() < 0 ? -1 : ems_frame_segment(state.work_page);
    if (segment < 0) {
        // Without a working segment a copy would land at segment 0; see decisions:
        // EMS manager without a usable frame.
        state.initialised = false;
        return -1;
    }
    state.work_segment = static_cast<std::uint16_t>(segment);
    return succeed();
}

int ems_version() {
    if (!initialised()) return -1;
    // Accepted versions are 30h or above, so 0 can only mean "not asked yet".
    if (state.version != 0) return succeed(state.version);
    VM_REGS regs;
    regs.ax = 0x4600;
    if (std::uint8_t status = call(regs)) return fail(status);
    if (vm_low(regs.ax) < 0x30) return fail(EMS_ERR_VERSION);
    state.version = vm_low(regs.ax);
    return succeed(state.version);
}

namespace {

// True when the manager's version is least or newer; otherwise the last error
// says why (EMS_ERR_VERSION for an older manager).
bool version_at_least(int least) {
    // least is packed BCD, as in 32h for version 3.2.
    const int version = ems_version();
    if (version < 0) return false;
    if (version >= least) return true;
    fail(EMS_ERR_VERSION);
    return false;
}

}  // namespace

std::int32_t ems_physical_pages() {
    if (!initialised()) return -1;
    if (state.physical_pages == 0xFFFF) {
        const int version = ems_version();
        if (version < 0) return -1;
        // Before version 4.0 there are always 4 pages. This value is returned without being
        // stored, so physical_pages stays FFFFh.
        if (version < 0x40) return succeed(4);
        VM_REGS regs;
        regs.ax = 0x5801;
        if (std::uint8_t status = call(regs)) return fail(status);
        state.physical_pages = regs.cx;
    }
    // More pages than 1 MiB can hold would overrun the frame table; see decisions:
    // EMS mappable page limit.
    if (state.physical_pages < 4 || state.physical_pages > EMS_MAX_PHYSICAL_PAGES) {
        return fail(EMS_ERR_FEW_PAGES);
    }
    return succeed(state.physical_pages);
}

int ems_frame_table(EMS_FRAME_ENTRY* table) {
    const int version = ems_version();
    if (version < 0) return -1;
    VM_REGS regs;
    // Function 41h gives the frame segment in BX, and the four pages sit 400h paragraphs (16 KB)
    // apart. For example, BX = D000h gives D000h, D400h, D800h and DC00h for pages 0 to 3.
    if (version < 0x40) {
        regs.ax = 0x4100;
        if (std::uint8_t status = call(regs)) return fail(status);
        for (std::uint16_t page = 0; page < 4; ++page) {
            table[page] = EMS_FRAME_ENTRY{static_cast<std::uint16_t>(regs.bx + page * 0x400), page};
        }
        return succeed();
    }
    const std::int32_t count = ems_physical_pages();
    if (count < 0) return -1;
    regs.ax = 0x5800;
    regs.es = FRAME_TABLE_AREA.segment;
    regs.di = FRAME_TABLE_AREA.offset;
    if (std::uint8_t status = call(regs)) return fail(status);
    // The manager writes count pairs of little-endian words (segment, page). count is at most 64,
    // so the read stays within 256 bytes.
    std::uint8_t raw[EMS_MAX_PHYSICAL_PAGES * 4];
    vm_read(raw, FRAME_TABLE_AREA, static_cast<std::uint32_t>(count) * 4);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = raw + i * 4;
        table[i] = EMS_FRAME_ENTRY{static_cast<std::uint16_t>(entry[0] | entry[1] << 8),
                                   static_cast<std::uint16_t>(entry[2] | entry[3] << 8)};
    }
    return succeed();
}

std::int32_t ems_frame_segment(std::uint16_t physical_page) {
    if (!initialised()) return -1;
    const std::int32_t count = ems_physical_pages();
    if (count < 0) return -1;
    EMS_FRAME_ENTRY table[EMS_MAX_PHYSICAL_PAGES];
    if (ems_frame_table(table) != 0) return -1;
    for (std::int32_t i = 0; i < count; ++i) {
        // Matches on the page number in each entry, not on the entry's position in the table.
        if (table[i].page == physical_page) return succeed(table[i].segment);
    }
    return fail(EMS_ERR_NO_WORK_PAGE);
}

int ems_map(std::uint16_t physical_page, std::uint16_t handle, std::uint16_t logical_page) {
    if (!initialised()) return -1;
    VM_REGS regs;
    // AH = 44h selects the map function and AL the physical page.
    regs.ax = vm_word(0x44, static_cast<std::uint8_t>(physical_page));
    regs.bx = logical_page;
    regs.dx = handle;
    if (std::uint8_t status = call(regs)) return fail(status);
    // Only a successful map of the work page updates the cache; maps of other physical pages leave
    // it as it is.
    if (physical_page == state.work_page) {
        state.cached_handle = handle;
        state.cached_logical = logical_page;
        state.cache_valid = true;
    }
    return succeed();
}

std::int32_t ems_available() {
    if (!initialised()) return -1;
    VM_REGS regs;
    regs.ax = 0x4200;
    if (std::uint8_t status = call(regs)) return fail(status);
    // At most 65535 pages times 16384 bytes is still below 2^31, so the product fits the signed
    // result.
    return succeed(static_cast<std::int32_t>(std::uint32_t{regs.bx} * EMS_PAGE_BYTES));
}

std::int32_t ems_alloc_pages(std::uint16_t pages) {
    const int version = ems_version();
    if (version < 0) return -1;
    VM_REGS regs;
    // Function 43h is used before version 4.0 and 5Ah from 4.0 on. Either way the new handle comes
    // back in DX.
    regs.ax = version < 0x40 ? 0x4300 : 0x5A00;
    regs.bx = pages;
    if (std::uint8_t status = call(regs)) return fail(status);
    return succeed(regs.dx);
}

std::int32_t ems_alloc(std::uint32_t bytes) {
    if (!initialised()) return -1;
    // Rounded in 64 bits: a count near 4 GB must not wrap round to a small one; see
    // decisions: EMS sizes near 4 GB.
    const std::uint64_t rounded =
        (std::uint64_t{bytes} + EMS_PAGE_BYTES - 1) / EMS_PAGE_BYTES * EMS_PAGE_BYTES;
    // Anything below 2^30 is at most 65536 pages, and a size under 2^30 rounded to whole pages is
    // at most 65535 of them, so the cast below keeps the count. Zero bytes still ask for 1 page.
    if (rounded >= (std::uint64_t{1} << 30)) return fail(EMS_ERR_TOO_LARGE);
    const std::uint64_t pages = rounded / EMS_PAGE_BYTES;
    return ems_alloc_pages(static_cast<std::uint16_t>(pages == 0 ? 1 : pages));
}

int ems_free(std::uint16_t handle) {
    if (!initialised()) return -1;
    VM_REGS regs;
    regs.ax = 0x4500;
    regs.dx = handle;
    if (std::uint8_t status = call(regs)) return fail(status);
    // The number may come back for a new handle whose pages are not mapped; see
    // decisions: EMS handle freed while cached.
    if (handle == state.cached_handle) state.cache_valid = false;
    return succeed();
}

void ems_cache_on() {
    if (!initialised()) return;
    state.cache_enabled = true;
    // Turning the cache on or off clears cache_valid, so the next copy always maps its first page
    // itself.
    state.cache_valid = false;
    succeed();
}

void ems_cache_off() {
    if (!initialised()) return;
    state.cache_enabled = false;
    state.cache_valid = false;
    succeed();
}

int ems_write(std::uint32_t length, FAR_PTR source, std::uint16_t handle, std::uint32_t offset) {
    return transfer(true, length, source, handle, offset);
}

int ems_read(std::uint32_t length, std::uint16_t handle, std::uint32_t offset,
             FAR_PTR destination) {
    return transfer(false, length, destination, handle, offset);
}

int ems_write_rows(std::uint32_t rows, std::uint16_t length, std::uint16_t source_skip,
                   FAR_PTR source, std::uint16_t handle, std::uint32_t offset,
                   std::uint16_t destination_skip) {
    return transfer_rows(true, rows, length, source_skip, source, handle, offset, destination_skip);
}

int ems_read_rows(std::uint32_t rows, std::uint16_t length, std::uint16_t source_skip,
                  std::uint16_t handle, std::uint32_t offset, FAR_PTR destination,
                  std::uint16_t destination_skip) {
    // The skip arguments change places here: in a read, the EMS handle is the source, so
    // source_skip becomes the EMS-side skip.
    return transfer_rows(false, rows, length, destination_skip, destination, handle, offset,
                         source_skip);
}

int ems_set_save_buffer(EMS_SAVE_PROVIDER provider) {
    // The page-map functions of 4Eh need version 3.2 or newer.
    if (!version_at_least(0x32)) return -1;
    state.save_provider = provider;
    state.save_enabled = true;
    return succeed();
}

FAR_PTR ems_save_map() {
    if (!initialised()) return FAR_NULL;
    if (!state.save_enabled) {
        fail(EMS_ERR_NO_SAVE);
        return FAR_NULL;
    }
    VM_REGS regs;
    // Function 4E03h returns the size of a save area in AL. The provider must then supply a buffer
    // of that size, and function 4E00h saves into ES:DI.
    regs.ax = 0x4E03;
    if (std::uint8_t status = call(regs)) {
        fail(status);
        return FAR_NULL;
    }
    const FAR_PTR buffer =
        state.save_provider != nullptr ? state.save_provider(vm_low(regs.ax)) : FAR_NULL;
    if (buffer == FAR_NULL) {
        fail(EMS_ERR_NO_SAVE_BUFFER);
        return FAR_NULL;
    }
    regs = VM_REGS{};
    regs.ax = 0x4E00;
    regs.es = buffer.segment;
    regs.di = buffer.offset;
    if (std::uint8_t status = call(regs)) {
        fail(status);
        return FAR_NULL;
    }
    succeed();
    return buffer;
}

int ems_restore_map(FAR_PTR buffer) {
    if (!initialised()) return -1;
    if (!state.save_enabled) return fail(EMS_ERR_NO_SAVE);
    VM_REGS regs;
    regs.ax = 0x4E01;
    regs.ds = buffer.segment;
    regs.si = buffer.offset;
    const std::uint8_t status = call(regs);
    // Cleared even when the restore fails, because the work page may then hold some other logical
    // page.
    state.cache_valid = false;
    if (status != 0) return fail(status);
    return succeed();
}

int ems_set_name(std::uint16_t handle, const char name[8]) {
    if (!version_at_least(0x40)) return -1;
    // Exactly 8 bytes are copied; a name is not expected to end with a terminating zero.
    vm_write(HANDLE_NAME_AREA, name, 8);
    VM_REGS regs;
    regs.ax = 0x5301;
    regs.dx = handle;
    regs.ds = HANDLE_NAME_AREA.segment;
    regs.si = HANDLE_NAME_AREA.offset;
    if (std::uint8_t status = call(regs)) return fail(status);
    return succeed();
}

int ems_get_name(std::uint16_t handle, char buffer[9]) {
    const int version = ems_version();
    if (version < 0) return -1;
    if (version < 0x40) {
        // Managers before version 4.0 report every name as 9 zero bytes, and the call counts as a
        // success.
        std::memset(buffer, 0, 9);
        return succeed();
    }
    VM_REGS regs;
    regs.ax = 0x5300;
    regs.dx = handle;
    regs.es = HANDLE_NAME_AREA.segment;
    regs.di = HANDLE_NAME_AREA.offset;
    if (std::uint8_t status = call(regs)) return fail(status);
    vm_read(buffer, HANDLE_NAME_AREA, 8);
    // Adds a terminator, so a name that fills all eight bytes still ends properly.
    buffer[8] = '\0';
    return succeed();
}

void ems_reset() {
    // This also forgets the stored version, the page count, the cache and the save provider.
    state = EMS_STATE{};
    ems_last_error = 0;
}
