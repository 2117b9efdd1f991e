// The emulated LIM EMS manager behind interrupt 67h.
//
// Functions answered: 40h status, 41h page frame segment, 42h unallocated pages,
// 43h allocate, 44h map (logical page FFFFh unmaps, from 4.0), 45h deallocate,
// 46h version, 4Bh handle count, 4Ch handle pages, 4Dh all handle pages; from 3.2
// 4E00h-4E03h page map save/restore; from 4.0 5300h/5301h handle name, 5800h/5801h
// mappable physical address array, 5A00h allocate standard pages. Any other
// function, or one newer than the manager's version, answers AH = 84h.
// Logical pages are 16 KiB; host memory for a page is taken when it is first
// written, and a page never written reads as zeros.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vm/vm_int.h"

inline constexpr std::uint32_t VM_EMS_PAGE_BYTES = 16384;
inline constexpr std::uint16_t VM_EMS_FRAME_SEGMENT = 0xD000;
// More mappable pages than this cannot fit in 1 MiB of address space.
inline constexpr std::uint16_t VM_EMS_MAX_PHYSICAL_PAGES = 64;

struct VM_EMS_FRAME {
    std::uint16_t segment;
    std::uint16_t page;
};

struct VM_EMS_CONFIG {
    std::uint8_t version = 0x40;  // packed BCD: 30h, 32h, 40h
    std::uint16_t total_pages = 128;
    // Mappable physical pages as functions 5800h/5801h report them (at most
    // VM_EMS_MAX_PHYSICAL_PAGES); empty means the four pages of the frame at D000h.
    // Function 41h answers the segment of physical page 0 (D000h when there is none).
    std::vector<VM_EMS_FRAME> frames;
    std::uint16_t max_handles = 255;
    // Called before every function with the caller's registers; a non-zero result
    // makes the manager refuse the call with that status byte in AH.
    std::function<std::uint8_t(const VM_REGS&)> hook;
};

// Installs a manager (replacing any), with all its pages free; "EMMXXXX0" exists
// from now on.
void vm_install_ems(const VM_EMS_CONFIG& config);
// Removes the manager and everything it held.
void vm_remove_ems();
