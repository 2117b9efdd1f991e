/*
 * Emulates an XMS driver reached through vm_xms_call: an optional hook can refuse a call, dispatch
 * runs the function chosen by AH, and vm_xms_call turns the result into AX = 1, or AX = 0 with the
 * error in BL. All state lives in one DRIVER, created by vm_install_xms and dropped by
 * vm_remove_xms. It tracks extended memory in kilobytes and upper memory in paragraphs with
 * VM_RANGES, and keeps each handle's block with its own host memory. Moves copy between block
 * memory and conventional memory, the latter through the machine's linear reads and writes.
 */
#include "platform/vm/vm_xms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/vm/vm_internal.h"
#include "platform/vm/vm_ranges.h"

namespace {

enum : std::uint8_t {
    XMS_NOT_IMPLEMENTED = 0x80,
    XMS_NO_MEMORY = 0xA0,
    XMS_NO_HANDLES = 0xA1,
    XMS_BAD_HANDLE = 0xA2,
    XMS_BAD_SOURCE_HANDLE = 0xA3,
    XMS_BAD_SOURCE_OFFSET = 0xA4,
    XMS_BAD_DESTINATION_HANDLE = 0xA5,
    XMS_BAD_DESTINATION_OFFSET = 0xA6,
    XMS_BAD_LENGTH = 0xA7,
    XMS_NOT_LOCKED = 0xAA,
    XMS_LOCKED = 0xAB,
    XMS_UMB_SMALLER = 0xB0,
    XMS_UMB_NONE = 0xB1,
    XMS_UMB_BAD_SEGMENT = 0xB2,
};

// Moves within conventional memory go through a buffer in pieces of this size.
constexpr std::uint32_t PIECE_BYTES = 0x10000;
// Extended memory starts above the high memory area, as lock reports it.
constexpr std::uint32_t EXTENDED_BASE = 0x110000;
// Longest move allowed when either side is conventional memory.
constexpr std::uint32_t CONVENTIONAL_REACH = 0x110000;
// Upper memory blocks are laid out from segment E000h and must end at or below F000h.
constexpr std::uint16_t UMB_FIRST_SEGMENT = 0xE000;
constexpr std::uint16_t UMB_END_SEGMENT = 0xF000;

// One handle's extended memory: its start in the extended free list, its lock count, and its host
// memory, which stays null for a zero-sized block.
struct BLOCK {
    std::uint32_t start_kb = 0;
    std::uint32_t size_kb = 0;
    std::uint8_t locks = 0;
    VM_HOST_MEMORY memory;

    std::uint32_t bytes() const { return size_kb * 1024; }
};

struct DRIVER {
    VM_XMS_CONFIG config;
    VM_RANGES extended;  // kilobytes
    VM_RANGES upper;     // paragraphs, by segment
    std::map<std::uint16_t, BLOCK> blocks;
};

// The helpers below dereference it; vm_xms_call reaches them only when it is set.
std::unique_ptr<DRIVER> driver;

// The structure function 0Bh reads at DS:SI, with its 32-bit fields built from two little-endian
// words.
struct MOVE {
    std::uint32_t length;
    std::uint16_t source_handle;
    std::uint32_t source_offset;
    std::uint16_t destination_handle;
    std::uint32_t destination_offset;
};

std::uint32_t word_at(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
}

// Layout: length at 0, source handle at 4, source offset at 6, destination handle at 10,
// destination offset at 12. Each 32-bit field comes low word first.
MOVE read_move(FAR_PTR at) {
    std::uint8_t raw[16];
    vm_read(raw, at, sizeof raw);
    return MOVE{word_at(raw) | word_at(raw + 2) << 16, static_cast<std::uint16_t>(word_at(raw + 4)),
                word_at(raw + 6) | word_at(raw + 8) << 16,
                static_cast<std::uint16_t>(word_at(raw + 10)),
                word_at(raw + 12) | word_at(raw + 14) << 16};
}

BLOCK* find_block(std::uint16_t handle) {
    const auto found = driver->blocks.find(handle);
    return found == driver->blocks.end() ? nullptr : &found->second;
}

// Checks one side of a move; the block or nullptr for conventional memory.
std::uint8_t check_side(std::uint16_t handle, std::uint32_t offset, std::uint32_t length,
                        std::uint8_t bad_handle, std::uint8_t bad_offset, BLOCK*& block) {
    block = nullptr;
    // Handle 0 means the offset is a segment:offset pair in conventional memory, which is not
    // range-checked here.
    if (handle == 0) return 0;
    block = find_block(handle);
    if (block == nullptr) return bad_handle;
    // The sum is taken in 64 bits so that an offset near 4 GiB cannot wrap. Example: a 4 KiB block
    // with offset 4000 and length 200 gives 4200 > 4096, so the offset is bad.
    if (std::uint64_t{offset} + length > block->bytes()) return bad_offset;
    return 0;
}

std::uint8_t move(const MOVE& m) {
    // Real mode reaches at most 1 MiB and the high memory area above it.
    const bool conventional = m.source_handle == 0 || m.destination_handle == 0;
    // Length is checked before either handle, so an odd move that also has a bad handle reports
    // A7h.
    if (m.length % 2 != 0 || (conventional && m.length > CONVENTIONAL_REACH)) return XMS_BAD_LENGTH;
    BLOCK* source = nullptr;
    BLOCK* destination = nullptr;
    if (std::uint8_t e = check_side(m.source_handle, m.source_offset, m.length,
                                    XMS_BAD_SOURCE_HANDLE, XMS_BAD_SOURCE_OFFSET, source)) {
        return e;
    }
    if (std::uint8_t e =
            check_side(m.destination_handle, m.destination_offset, m.length,
                       XMS_BAD_DESTINATION_HANDLE, XMS_BAD_DESTINATION_OFFSET, destination)) {
        return e;
    }
    // A zero-length move succeeds only after both sides have been checked.
    if (m.length == 0) return 0;
    // Conventional addresses are segment:offset pairs with the offset in the low word.
    const auto linear = [](std::uint32_t far) {
        return vm_linear(
            FAR_PTR{static_cast<std::uint16_t>(far >> 16), static_cast<std::uint16_t>(far)});
    };
    // Block memory is one host range, so a block side is copied in one step;
    // overlapping ranges of one block copy as memmove does.
    if (source != nullptr && destination != nullptr) {
        std::memmove(destination->memory.get() + m.destination_offset,
                     source->memory.get() + m.source_offset, m.length);
        return 0;
    }
    if (source != nullptr) {
        vm_write_linear(linear(m.destination_offset), source->memory.get() + m.source_offset,
                        m.length);
        return 0;
    }
    if (destination != nullptr) {
        vm_read_linear(destination->memory.get() + m.destination_offset, linear(m.source_offset),
                       m.length);
        return 0;
    }
    // Within conventional memory whole pieces go through a buffer, so
    // overlapping ranges copy correctly when the pieces run backwards over a
    // forward overlap.
    const bool backwards = linear(m.destination_offset) > linear(m.source_offset);
    std::vector<std::uint8_t> buffer(std::min(m.length, PIECE_BYTES));
    std::uint32_t done = 0;
    while (done < m.length) {
        const std::uint32_t piece = std::min<std::uint32_t>(m.length - done, PIECE_BYTES);
        const std::uint32_t at = backwards ? m.length - done - piece : done;
        vm_read_linear(buffer.data(), linear(m.source_offset) + at, piece);
        vm_write_linear(linear(m.destination_offset) + at, buffer.data(), piece);
        done += piece;
    }
    return 0;
}

// Values above FFFFh come back as FFFFh, the most a 16-bit register holds.
std::uint16_t clamp16(std::uint64_t value) {
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(value, 0xFFFF));
}

std::uint8_t allocate(VM_REGS& regs) {
    std::uint16_t handle = 0;
    // The lowest unused handle from 1 up to max_handles. Handle 0 is never given out, since moves
    // use it for conventional memory.
    for (std::uint16_t n = 1; n <= driver->config.max_handles; ++n) {
        if (!driver->blocks.contains(n)) {
            handle = n;
            break;
        }
    }
    if (handle == 0) return XMS_NO_HANDLES;
    BLOCK block;
    block.size_kb = regs.dx;
    // A zero-kilobyte request gets a handle with no extended range and no host memory.
    if (block.size_kb != 0) {
        const auto start = driver->extended.allocate(block.size_kb);
        if (!start) return XMS_NO_MEMORY;
        block.start_kb = *start;
    }
    if (block.size_kb != 0) {
        // A host refusal is the driver's refusal; see decisions: vm-host-memory-refused.
        block.memory = vm_map_host_memory(block.bytes());
        if (!block.memory) {
            // Gives the extended range back, so a host refusal leaves the free list as it was.
            driver->extended.release(block.start_kb);
            return XMS_NO_MEMORY;
        }
    }
    driver->blocks.emplace(handle, std::move(block));
    regs.dx = handle;
    return 0;
}

std::uint8_t release(std::uint16_t handle) {
    BLOCK* block = find_block(handle);
    if (block == nullptr) return XMS_BAD_HANDLE;
    // A locked block stays allocated until function 0Dh has undone every lock.
    if (block->locks != 0) return XMS_LOCKED;
    if (block->size_kb != 0) driver->extended.release(block->start_kb);
    driver->blocks.erase(handle);
    return 0;
}

std::uint8_t request_upper(VM_REGS& regs) {
    if (!driver->config.umb_services) return XMS_NOT_IMPLEMENTED;
    // DX is the size in paragraphs. On failure DX becomes the largest free block, and the error is
    // B0h when a smaller block exists or B1h when none does.
    const auto segment = driver->upper.allocate(regs.dx);
    if (segment) {
        regs.bx = static_cast<std::uint16_t>(*segment);
        return 0;
    }
    const std::uint32_t largest = driver->upper.largest_free();
    regs.dx = static_cast<std::uint16_t>(largest);
    return largest != 0 ? XMS_UMB_SMALLER : XMS_UMB_NONE;
}

// The driver's functions; 0 or the error byte for BL. AX = 1 follows on success.
std::uint8_t dispatch(VM_REGS& regs) {
    switch (vm_high(regs.ax)) {
        case 0x00:
            // These values survive because vm_xms_call sets AX = 1 only for functions other than
            // 00h and 08h.
            regs.ax = driver->config.version;
            regs.bx = driver->config.revision;
            regs.dx = 0;
            return 0;
        case 0x08: {
            const std::uint32_t largest = driver->extended.largest_free();
            const std::uint64_t total = driver->extended.total_free();
            regs.dx = clamp16(total);
            // DX is set before this check, so a failure still reports the total in DX while AX
            // becomes 0 and BL A0h.
            if (largest == 0) return XMS_NO_MEMORY;
            regs.ax = clamp16(largest);
            vm_set_low(regs.bx, 0);
            return 0;
        }
        case 0x09:
            return allocate(regs);
        case 0x0A:
            return release(regs.dx);
        case 0x0B:
            return move(read_move(FAR_PTR{regs.ds, regs.si}));
        case 0x0C: {
            BLOCK* block = find_block(regs.dx);
            if (block == nullptr) return XMS_BAD_HANDLE;
            // Example: a block starting at kilobyte 3 locks at 110000h + 3 * 1024 = 110C00h,
            // returned as DX = 0011h, BX = 0C00h.
            const std::uint32_t address = EXTENDED_BASE + block->start_kb * 1024;
            // The count stops at FFh instead of wrapping to zero.
            if (block->locks != 0xFF) ++block->locks;
            regs.dx = static_cast<std::uint16_t>(address >> 16);
            regs.bx = static_cast<std::uint16_t>(address);
            return 0;
        }
        case 0x0D: {
            BLOCK* block = find_block(regs.dx);
            if (block == nullptr) return XMS_BAD_HANDLE;
            if (block->locks == 0) return XMS_NOT_LOCKED;
            --block->locks;
            return 0;
        }
        case 0x0E: {
            const BLOCK* block = find_block(regs.dx);
            if (block == nullptr) return XMS_BAD_HANDLE;
            // Free handles are max_handles minus the live blocks, capped at FFh for BL. BH gets
            // the lock count and DX the size in kilobytes.
            const auto free_handles = driver->config.max_handles - driver->blocks.size();
            regs.bx = vm_word(block->locks,
                              static_cast<std::uint8_t>(std::min<std::size_t>(free_handles, 0xFF)));
            regs.dx = static_cast<std::uint16_t>(block->size_kb);
            return 0;
        }
        case 0x10:
            return request_upper(regs);
        case 0x11:
            if (!driver->config.umb_services) return XMS_NOT_IMPLEMENTED;
            // DX is a segment; release succeeds only for a segment that starts a current
            // allocation.
            return driver->upper.release(regs.dx) ? 0 : XMS_UMB_BAD_SEGMENT;
        default:
            return XMS_NOT_IMPLEMENTED;
    }
}

}  // namespace

void vm_install_xms(const VM_XMS_CONFIG& config) {
    driver = std::make_unique<DRIVER>();
    driver->config = config;
    // One kilobyte kept between the configured blocks stops them merging into one.
    std::uint64_t start = 0;
    for (std::uint32_t kilobytes : config.free_kilobytes) {
        if (start + kilobytes > 0xFFFFFFFFu) break;
        driver->extended.add_free(static_cast<std::uint32_t>(start), kilobytes);
        start += std::uint64_t{kilobytes} + 1;
    }
    // Upper blocks go from E000h up, one paragraph apart. A block that would pass F000h ends the
    // list, and the rest are not added.
    std::uint32_t segment = UMB_FIRST_SEGMENT;
    for (std::uint16_t paragraphs : config.umb_paragraphs) {
        if (segment + paragraphs > UMB_END_SEGMENT) break;
        driver->upper.add_free(segment, paragraphs);
        segment += paragraphs + 1u;
    }
}

void vm_remove_xms() {
    driver.reset();
}

bool vm_xms_installed() {
    return driver != nullptr;
}

void vm_xms_call(VM_REGS& regs) {
    const std::uint8_t function = vm_high(regs.ax);
    // Without a driver, the call fails with BL = 80h.
    std::uint8_t error = XMS_NOT_IMPLEMENTED;
    if (driver) {
        // A non-zero hook result stands as the error, and dispatch is not run.
        error = driver->config.hook ? driver->config.hook(regs) : 0;
        if (error == 0) error = dispatch(regs);
    }
    if (error != 0) {
        // Every failure sets AX = 0 and puts the code in BL, keeping BH and any other register the
        // function already changed.
        regs.ax = 0;
        vm_set_low(regs.bx, error);
    } else if (function != 0x00 && function != 0x08) {
        regs.ax = 1;
    }
}
