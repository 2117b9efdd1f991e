// The emulated XMS 2.0 driver, found through interrupt 2Fh and reached by a far
// call to its entry point.
//
// Functions answered: 00h version, 08h query free memory (kilobytes, clamped to
// FFFFh as a 2.0 driver reports them), 09h allocate, 0Ah free, 0Bh move (even
// lengths only, and at most 110000h bytes to or from conventional memory, else
// A7h), 0Ch/0Dh lock and unlock, 0Eh handle information,
// 10h/11h request and release upper memory blocks. Other functions answer AX = 0,
// BL = 80h. Extended memory is a free list: the configured free blocks stay apart,
// so the largest free block can be smaller than the total. Host memory backs only
// allocated blocks and only the parts of them written to; the rest reads zeros.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vm/vm_int.h"

inline constexpr FAR_PTR VM_XMS_ENTRY{0xFC00, 0x0010};

struct VM_XMS_CONFIG {
    std::uint16_t version = 0x0200;   // XMS version, BCD
    std::uint16_t revision = 0x0300;  // driver revision (function 00h BX)
    // Separate free blocks of extended memory, in kilobytes.
    std::vector<std::uint32_t> free_kilobytes{1024u * 1024u};
    std::uint16_t max_handles = 128;
    // Whether the upper memory functions exist (else they answer BL = 80h), and
    // the separate free upper memory blocks, in paragraphs, placed one paragraph
    // apart from E000h up; blocks that do not fit below F000h are left out.
    bool umb_services = true;
    std::vector<std::uint16_t> umb_paragraphs;
    // Called before every function with the caller's registers; a non-zero result
    // makes the driver refuse the call: AX = 0 and BL = that byte.
    std::function<std::uint8_t(const VM_REGS&)> hook;
};

// Installs a driver (replacing any) with all its memory free.
void vm_install_xms(const VM_XMS_CONFIG& config);
// Removes the driver and everything it held.
void vm_remove_xms();
