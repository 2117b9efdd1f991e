// The interrupt-call interface of the virtual machine: a register set goes in,
// the service changes it, and the caller reads the result back, as on DOS.
//
// Services answered:
//   interrupt 21h  3Dh open, 3Eh close, 4400h device information, 4407h output
//                  status; only for the character device "EMMXXXX0", which exists
//                  while an EMS manager is installed (files go through POSIX)
//   interrupt 2Fh  4300h XMS installation check, 4310h XMS entry point in ES:BX
//   interrupt 67h  the LIM EMS manager (see vm_ems.h)
//   far call       the XMS driver at the entry point of interrupt 2Fh 4310h
#pragma once

#include <cstdint>

#include "platform/vm/vm.h"

struct VM_REGS {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    std::uint16_t ds = 0;
    std::uint16_t es = 0;
    bool carry = false;  // DOS reports failure through the carry flag
};

constexpr std::uint8_t vm_high(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}
constexpr std::uint8_t vm_low(std::uint16_t word) {
    return static_cast<std::uint8_t>(word);
}
constexpr std::uint16_t vm_word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}
constexpr void vm_set_high(std::uint16_t& word, std::uint8_t high) {
    word = vm_word(high, vm_low(word));
}
constexpr void vm_set_low(std::uint16_t& word, std::uint8_t low) {
    word = vm_word(vm_high(word), low);
}

// Software interrupt; an interrupt nobody answers leaves the registers unchanged.
void vm_interrupt(std::uint8_t number, VM_REGS& regs);

// Far call into a driver. A call to an address where no driver lives answers
// AX = 0, BL = 80h (function not implemented).
void vm_far_call(FAR_PTR entry, VM_REGS& regs);
