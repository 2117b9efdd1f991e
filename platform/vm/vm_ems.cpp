/*
 * Models an expanded-memory manager reached through vm_ems_interrupt. The function in AH picks a
 * handler in dispatch, and the handler's status goes back in AH, unless a hook in the config
 * refuses the call first. One MANAGER, made by vm_install_ems and dropped by vm_remove_ems, holds
 * the free page count, the handles indexed by number with their host memory, and the slots that
 * map a handle's logical page into a physical page of the frame. vm_ems_window turns a linear
 * address inside a mapped slot's 16 KiB window into host bytes of that logical page. With no
 * manager installed, the interrupt leaves the registers untouched.
 */
#include "platform/vm/vm_ems.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/vm/vm_internal.h"

namespace {

// Status codes returned in AH; anything but EMS_OK is a refusal.
enum : std::uint8_t {
    EMS_OK = 0x00,
    EMS_SOFTWARE_ERROR = 0x80,
    EMS_BAD_HANDLE = 0x83,
    EMS_UNDEFINED_FUNCTION = 0x84,
    EMS_NO_HANDLES = 0x85,
    EMS_MORE_THAN_TOTAL = 0x87,
    EMS_MORE_THAN_FREE = 0x88,
    EMS_ZERO_PAGES = 0x89,
    EMS_BAD_LOGICAL_PAGE = 0x8A,
    EMS_BAD_PHYSICAL_PAGE = 0x8B,
    EMS_BAD_SUBFUNCTION = 0x8F,
    EMS_NAME_EXISTS = 0xA1,
    EMS_BAD_SAVE_AREA = 0xA3,
};

// From version 40h this logical page unmaps a physical page. Before that it is checked as an
// ordinary page and refused, since a handle has at most FFFFh pages.
constexpr std::uint16_t UNMAP_PAGE = 0xFFFF;
// A saved page map holds, per physical page, the handle (0: nothing mapped) and
// the logical page, so 64 pages still fit the size byte of function 4E03h.
constexpr std::uint32_t MAP_ENTRY_BYTES = 3;

// An entry stays in the vector when it is freed, and its number can be given out again.
struct HANDLE {
    bool used = false;
    std::uint32_t page_count = 0;
    // The handle's pages one after another; the host backs a page only once it
    // is written.
    VM_HOST_MEMORY memory;
    std::array<char, 8> name{};
};

struct SLOT {
    VM_EMS_FRAME frame;
    std::uint16_t handle = 0;  // 0: nothing mapped
    std::uint16_t logical = 0;
};

// free_pages is total_pages less the pages of all used handles.
struct MANAGER {
    VM_EMS_CONFIG config;
    std::uint32_t free_pages = 0;
    std::vector<HANDLE> handles;  // index is the handle number; 0 is the system's
    std::vector<SLOT> slots;
};

// Null while no EMS is installed; every helper below assumes it is set.
std::unique_ptr<MANAGER> manager;

// Appends words to a table for the program, each low byte first.
void append_words(std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint16_t> words) {
    // 1234h is written as 34h, then 12h.
    for (const std::uint16_t word : words) {
        bytes.push_back(vm_low(word));
        bytes.push_back(vm_high(word));
    }
}

// Writes a table into the program's buffer at ES:DI.
void write_at_es_di(const VM_REGS& regs, const std::vector<std::uint8_t>& bytes) {
    vm_write(FAR_PTR{regs.es, regs.di}, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void set_status(VM_REGS& regs, std::uint8_t status) {
    vm_set_high(regs.ax, status);
}

HANDLE* find_handle(std::uint16_t number) {
    // Number 0 is never a program's handle, and numbers past the vector or not in use give
    // nullptr.
    if (number == 0 || number >= manager->handles.size()) return nullptr;
    HANDLE& handle = manager->handles[number];
    return handle.used ? &handle : nullptr;
}

SLOT* find_slot(std::uint16_t physical_page) {
    for (SLOT& slot : manager->slots) {
        if (slot.frame.page == physical_page) return &slot;
    }
    return nullptr;
}

// The checks run in this order: with 64 total and 10 free pages, asking 70 gives
// EMS_MORE_THAN_TOTAL and asking 20 gives EMS_MORE_THAN_FREE. The first unused number from 1
// upward is taken, with zero pages allowed only for 5Ah.
std::uint8_t allocate(std::uint16_t pages, bool zero_allowed, std::uint16_t& number) {
    if (pages == 0 && !zero_allowed) return EMS_ZERO_PAGES;
    if (pages > manager->config.total_pages) return EMS_MORE_THAN_TOTAL;
    if (pages > manager->free_pages) return EMS_MORE_THAN_FREE;
    const std::size_t limit = std::min<std::size_t>(manager->config.max_handles, 255);
    for (std::size_t n = 1; n <= limit; ++n) {
        // n rises by one and the vector starts with one entry, so growing it by one when n reaches
        // its size keeps handles[n] valid.
        if (n == manager->handles.size()) manager->handles.emplace_back();
        if (manager->handles[n].used) continue;
        HANDLE& handle = manager->handles[n];
        handle = HANDLE{};
        if (pages != 0) {
            // A host refusal is the manager's; see decisions: vm-host-memory-refused.
            handle.memory = vm_map_host_memory(std::size_t{pages} * VM_EMS_PAGE_BYTES);
            // On a refusal the entry stays unused and free_pages is unchanged.
            if (!handle.memory) return EMS_SOFTWARE_ERROR;
        }
        handle.used = true;
        handle.page_count = pages;
        manager->free_pages -= pages;
        number = static_cast<std::uint16_t>(n);
        return EMS_OK;
    }
    return EMS_NO_HANDLES;
}

std::uint8_t deallocate(std::uint16_t number) {
    HANDLE* handle = find_handle(number);
    if (handle == nullptr) return EMS_BAD_HANDLE;
    // Every slot that shows this handle is unmapped first, so no window points into memory the
    // handle no longer has.
    for (SLOT& slot : manager->slots) {
        if (slot.handle == number) slot.handle = 0;
    }
    manager->free_pages += handle->page_count;
    *handle = HANDLE{};
    return EMS_OK;
}

std::uint8_t map(std::uint8_t physical_page, std::uint16_t logical, std::uint16_t number) {
    HANDLE* handle = find_handle(number);
    if (handle == nullptr) return EMS_BAD_HANDLE;
    SLOT* slot = find_slot(physical_page);
    if (slot == nullptr) return EMS_BAD_PHYSICAL_PAGE;
    if (logical == UNMAP_PAGE && manager->config.version >= 0x40) {
        slot->handle = 0;
        return EMS_OK;
    }
    if (logical >= handle->page_count) return EMS_BAD_LOGICAL_PAGE;
    slot->handle = number;
    slot->logical = logical;
    return EMS_OK;
}

// Three bytes per slot in slot order, handle then logical page low and high, the size that 4E03h
// reports.
void save_map(FAR_PTR area) {
    std::vector<std::uint8_t> bytes;
    for (const SLOT& slot : manager->slots) {
        bytes.push_back(static_cast<std::uint8_t>(slot.handle));
        bytes.push_back(static_cast<std::uint8_t>(slot.logical));
        bytes.push_back(static_cast<std::uint8_t>(slot.logical >> 8));
    }
    vm_write(area, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

std::uint8_t restore_map(FAR_PTR area) {
    std::vector<std::uint8_t> bytes(manager->slots.size() * MAP_ENTRY_BYTES);
    vm_read(bytes.data(), area, static_cast<std::uint32_t>(bytes.size()));
    // Check the whole area first, so a corrupt one changes nothing.
    for (std::size_t i = 0; i < manager->slots.size(); ++i) {
        const std::uint16_t number = bytes[i * 3];
        const std::uint16_t logical =
            static_cast<std::uint16_t>(bytes[i * 3 + 1] | bytes[i * 3 + 2] << 8);
        if (number == 0) continue;
        const HANDLE* handle = find_handle(number);
        if (handle == nullptr || logical >= handle->page_count) return EMS_BAD_SAVE_AREA;
    }
    for (std::size_t i = 0; i < manager->slots.size(); ++i) {
        manager->slots[i].handle = bytes[i * 3];
        manager->slots[i].logical =
            static_cast<std::uint16_t>(bytes[i * 3 + 1] | bytes[i * 3 + 2] << 8);
    }
    return EMS_OK;
}

// AL picks the subfunction: 00 saves to ES:DI, 01 restores from DS:SI, 02 does both, and 03 gives
// the area size in AL. In 02 the map is saved before the restore, so it stays saved even when the
// restore is refused.
std::uint8_t page_map_function(VM_REGS& regs) {
    switch (vm_low(regs.ax)) {
        case 0x00:
            save_map(FAR_PTR{regs.es, regs.di});
            return EMS_OK;
        case 0x01:
            return restore_map(FAR_PTR{regs.ds, regs.si});
        case 0x02:
            save_map(FAR_PTR{regs.es, regs.di});
            return restore_map(FAR_PTR{regs.ds, regs.si});
        case 0x03:
            vm_set_low(regs.ax, static_cast<std::uint8_t>(manager->slots.size() * MAP_ENTRY_BYTES));
            return EMS_OK;
        default:
            return EMS_BAD_SUBFUNCTION;
    }
}

// AL 00 writes the handle's eight name bytes to ES:DI; AL 01 takes eight bytes from DS:SI as its
// name.
std::uint8_t name_function(VM_REGS& regs) {
    HANDLE* handle = find_handle(regs.dx);
    // The subfunction is checked first, so a bad subfunction is reported even for a bad handle.
    if (vm_low(regs.ax) > 1) return EMS_BAD_SUBFUNCTION;
    if (handle == nullptr) return EMS_BAD_HANDLE;
    if (vm_low(regs.ax) == 0) {
        vm_write(FAR_PTR{regs.es, regs.di}, handle->name.data(), 8);
        return EMS_OK;
    }
    std::array<char, 8> name;
    vm_read(name.data(), FAR_PTR{regs.ds, regs.si}, 8);
    // Only a name with a non-zero byte is compared with the other handles' names.
    const bool blank = std::all_of(name.begin(), name.end(), [](char c) { return c == 0; });
    for (const HANDLE& other : manager->handles) {
        if (!blank && other.used && &other != handle && other.name == name) return EMS_NAME_EXISTS;
    }
    handle->name = name;
    return EMS_OK;
}

// AL 00 writes a segment word and a physical-page word per slot at ES:DI, 16 bytes for the default
// four slots. Both subfunctions give the slot count in CX.
std::uint8_t frame_function(VM_REGS& regs) {
    const auto count = static_cast<std::uint16_t>(manager->slots.size());
    switch (vm_low(regs.ax)) {
        case 0x00: {
            std::vector<std::uint8_t> bytes;
            for (const SLOT& slot : manager->slots) {
                append_words(bytes, {slot.frame.segment, slot.frame.page});
            }
            write_at_es_di(regs, bytes);
            regs.cx = count;
            return EMS_OK;
        }
        case 0x01:
            regs.cx = count;
            return EMS_OK;
        default:
            return EMS_BAD_SUBFUNCTION;
    }
}

// The version that introduced a function, so an older manager can refuse it.
std::uint8_t version_needed(std::uint8_t function) {
    // Functions 4Fh and above need version 40h, 4Eh needs 32h, and the rest need none.
    if (function >= 0x4F) return 0x40;
    if (function == 0x4E) return 0x32;
    return 0x00;
}

std::uint8_t dispatch(VM_REGS& regs) {
    const std::uint8_t function = vm_high(regs.ax);
    // Numbers below 40h are never EMS functions.
    if (function < 0x40 || version_needed(function) > manager->config.version) {
        return EMS_UNDEFINED_FUNCTION;
    }
    switch (function) {
        case 0x40:
            return EMS_OK;
        case 0x41:
            regs.bx =
                manager->slots.empty() ? VM_EMS_FRAME_SEGMENT : manager->slots[0].frame.segment;
            return EMS_OK;
        case 0x42:
            // free_pages never exceeds total_pages, a 16-bit count, so the cast loses nothing.
            regs.bx = static_cast<std::uint16_t>(manager->free_pages);
            regs.dx = manager->config.total_pages;
            return EMS_OK;
        case 0x43:
            return allocate(regs.bx, false, regs.dx);
        case 0x44:
            return map(vm_low(regs.ax), regs.bx, regs.dx);
        case 0x45:
            return deallocate(regs.dx);
        case 0x46:
            vm_set_low(regs.ax, manager->config.version);
            return EMS_OK;
        case 0x4B:
            // Entry 0 is never marked used, so only the program's handles are counted.
            regs.bx = static_cast<std::uint16_t>(
                std::count_if(manager->handles.begin(), manager->handles.end(),
                              [](const HANDLE& h) { return h.used; }));
            return EMS_OK;
        case 0x4C: {
            const HANDLE* handle = find_handle(regs.dx);
            if (handle == nullptr) return EMS_BAD_HANDLE;
            regs.bx = static_cast<std::uint16_t>(handle->page_count);
            return EMS_OK;
        }
        case 0x4D: {
            // Handle number and page count per used handle, four bytes each, so BX is the byte
            // count over 4.
            std::vector<std::uint8_t> bytes;
            for (std::size_t n = 1; n < manager->handles.size(); ++n) {
                if (!manager->handles[n].used) continue;
                const auto pages = static_cast<std::uint16_t>(manager->handles[n].page_count);
                append_words(bytes, {static_cast<std::uint16_t>(n), pages});
            }
            write_at_es_di(regs, bytes);
            regs.bx = static_cast<std::uint16_t>(bytes.size() / 4);
            return EMS_OK;
        }
        case 0x4E:
            return page_map_function(regs);
        case 0x53:
            return name_function(regs);
        case 0x58:
            return frame_function(regs);
        case 0x5A:
            if (vm_low(regs.ax) != 0) return EMS_BAD_SUBFUNCTION;
            // The same allocation as 43h, except that a handle of zero pages is allowed.
            return allocate(regs.bx, true, regs.dx);
        default:
            return EMS_UNDEFINED_FUNCTION;
    }
}

}  // namespace

void vm_install_ems(const VM_EMS_CONFIG& config) {
    // Replaces any earlier manager, dropping all its handles and mappings.
    manager = std::make_unique<MANAGER>();
    manager->config = config;
    manager->free_pages = config.total_pages;
    // Entry 0 is kept so that handle numbers start at 1.
    manager->handles.resize(1);
    std::vector<VM_EMS_FRAME> frames = config.frames;
    if (frames.empty()) {
        // The default frame has physical pages 0 to 3, 400h paragraphs (16 KiB) apart from
        // VM_EMS_FRAME_SEGMENT.
        for (std::uint16_t page = 0; page < 4; ++page) {
            frames.push_back(
                {static_cast<std::uint16_t>(VM_EMS_FRAME_SEGMENT + page * 0x400), page});
        }
    }
    frames.resize(std::min<std::size_t>(frames.size(), VM_EMS_MAX_PHYSICAL_PAGES));
    for (const VM_EMS_FRAME& frame : frames) manager->slots.push_back(SLOT{frame});
}

void vm_remove_ems() {
    manager.reset();
}

bool vm_ems_installed() {
    return manager != nullptr;
}

void vm_ems_interrupt(VM_REGS& regs) {
    if (!manager) return;
    if (manager->config.hook) {
        // A non-zero value from the hook is the status, and the function is not run.
        const std::uint8_t refusal = manager->config.hook(regs);
        if (refusal != 0) {
            set_status(regs, refusal);
            return;
        }
    }
    set_status(regs, dispatch(regs));
}

// run comes in as the most bytes the caller wants. It shrinks to what is left of the mapped window
// that holds linear, or else to the distance to the next mapped window above it. With a slot
// mapped at D000h, linear D3FF0h and run 100h give run 10h and a pointer 3FF0h into the logical
// page, while linear CFF00h and run 1000h give nullptr and run 100h. Unmapped slots are skipped,
// so their windows read as plain memory.
std::uint8_t* vm_ems_window(std::uint32_t linear, std::uint32_t& run) {
    if (!manager) return nullptr;
    for (const SLOT& slot : manager->slots) {
        if (slot.handle == 0) continue;
        const std::uint32_t start = std::uint32_t{slot.frame.segment} << 4;
        const std::uint32_t end = start + VM_EMS_PAGE_BYTES;
        if (linear >= start && linear < end) {
            run = std::min(run, end - linear);
            const HANDLE& handle = manager->handles[slot.handle];
            return handle.memory.get() + std::size_t{slot.logical} * VM_EMS_PAGE_BYTES +
                   (linear - start);
        }
        if (start > linear) run = std::min(run, start - linear);
    }
    return nullptr;
}
