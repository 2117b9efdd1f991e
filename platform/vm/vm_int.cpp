/*
 * Routes software interrupts and far calls to the DOS, multiplex, EMS and XMS services, and builds
 * the default machine first if none is set up. The DOS side keeps one piece of state: the set of
 * handles open on the EMS device name, which vm_dos_reset empties. Opening takes the lowest free
 * number from 5 up, and close and IOCTL act only on handles in that set. The multiplex side
 * answers only while an XMS driver is installed.
 */
#include "platform/vm/vm_int.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "platform/vm/vm_internal.h"
#include "platform/vm/vm_xms.h"

namespace {

// Compared with the upper-cased name the caller passes, so "emmxxxx0" also matches.
constexpr const char* EMS_DEVICE = "EMMXXXX0";
constexpr std::uint16_t DOS_FILE_NOT_FOUND = 2;
constexpr std::uint16_t DOS_BAD_HANDLE = 6;
constexpr std::uint16_t DOS_BAD_FUNCTION = 1;
// Handles 0-4 belong to the standard devices.
constexpr std::uint16_t FIRST_HANDLE = 5;
constexpr std::uint16_t DEVICE_INFO_EMS = 0x4080;  // character device, IOCTL supported

// Handles now open on the EMS device; a closed handle's number can be given out again.
std::set<std::uint16_t> open_devices;

void dos_fail(VM_REGS& regs, std::uint16_t error) {
    regs.ax = error;
    regs.carry = true;
}

// Reads at most 128 bytes, stops at the first zero and upper-cases each byte. The offset wraps
// within the segment, so a name at offset FFFEh continues at offset 0 of the same segment.
std::string name_at(FAR_PTR at) {
    std::string name;
    for (std::uint32_t i = 0; i < 128; ++i) {
        char c = 0;
        vm_read(&c, FAR_PTR{at.segment, static_cast<std::uint16_t>(at.offset + i)}, 1);
        if (c == 0) break;
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// Interrupt 21h, as far as the EMS device needs it: files go through POSIX.
void dos(VM_REGS& regs) {
    // Carry is cleared up front, so only the dos_fail paths leave it set.
    regs.carry = false;
    const std::uint8_t function = vm_high(regs.ax);
    if (function == 0x3D) {
        if (!vm_ems_installed() || name_at(FAR_PTR{regs.ds, regs.dx}) != EMS_DEVICE) {
            dos_fail(regs, DOS_FILE_NOT_FOUND);
            return;
        }
        // Example: with 5 and 6 open and 7 free, the loop stops at 7, which is returned in AX.
        std::uint16_t handle = FIRST_HANDLE;
        while (open_devices.contains(handle)) ++handle;
        open_devices.insert(handle);
        regs.ax = handle;
        return;
    }
    if (function != 0x3E && function != 0x44) {
        dos_fail(regs, DOS_BAD_FUNCTION);
        return;
    }
    // Close and IOCTL refuse any handle not opened here, handles 0-4 included.
    if (!open_devices.contains(regs.bx)) {
        dos_fail(regs, DOS_BAD_HANDLE);
        return;
    }
    if (function == 0x3E) {
        open_devices.erase(regs.bx);
    } else if (vm_low(regs.ax) == 0x00) {
        regs.dx = DEVICE_INFO_EMS;
    } else if (vm_low(regs.ax) == 0x07) {
        // Output status is FFh while a manager is installed, otherwise 00h.
        vm_set_low(regs.ax, vm_ems_installed() ? 0xFF : 0x00);
    } else {
        dos_fail(regs, DOS_BAD_FUNCTION);
    }
}

void multiplex(VM_REGS& regs) {
    // Without a driver, every multiplex function returns the registers as they came.
    if (!vm_xms_installed()) return;
    if (regs.ax == 0x4300) {
        vm_set_low(regs.ax, 0x80);
    } else if (regs.ax == 0x4310) {
        regs.es = VM_XMS_ENTRY.segment;
        regs.bx = VM_XMS_ENTRY.offset;
    }
}

}  // namespace

void vm_interrupt(std::uint8_t number, VM_REGS& regs) {
    vm_machine_ready();
    switch (number) {
        case 0x21:
            dos(regs);
            break;
        case 0x2F:
            multiplex(regs);
            break;
        case 0x67:
            vm_ems_interrupt(regs);
            break;
        default:
            break;
    }
}

void vm_far_call(FAR_PTR entry, VM_REGS& regs) {
    vm_machine_ready();
    if (entry == VM_XMS_ENTRY && vm_xms_installed()) {
        vm_xms_call(regs);
        return;
    }
    // BH keeps the caller's value; only AX and BL change.
    regs.ax = 0;
    vm_set_low(regs.bx, 0x80);
}

void vm_dos_reset() {
    open_devices.clear();
}
