// What the parts of the virtual machine share among themselves; not for modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/vm/vm_int.h"

// Builds the default machine unless one is already set up.
void vm_machine_ready();

// Conventional memory by linear address (wrapping at 1 MiB).
void vm_read_linear(void* destination, std::uint32_t linear, std::uint32_t count);
void vm_write_linear(std::uint32_t linear, const void* source, std::uint32_t count);
// Empties conventional memory and rebuilds the far heap.
void vm_memory_reset(std::uint32_t far_heap_bytes, std::uint16_t near_heap_free);

// When linear lies in a physical page that shows an EMS page, the host bytes
// behind it; run is then cut to the end of that window. Otherwise nullptr, with
// run cut to where the next mapped window begins. Reading an EMS page that was
// never written gives a page of zeros without taking host memory for it.
std::uint8_t* vm_ems_window(std::uint32_t linear, std::uint32_t& run);

bool vm_ems_installed();
void vm_ems_interrupt(VM_REGS& regs);
bool vm_xms_installed();
void vm_xms_call(VM_REGS& regs);
// Forgets every open DOS device handle.
void vm_dos_reset();

// Host memory behind emulated expanded and extended memory: an anonymous
// mapping that the host backs only where it is written (the rest reads zeros),
// in huge pages when it is large. Null when the host refuses or bytes is 0.
struct VM_UNMAP {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* memory) const;
};
using VM_HOST_MEMORY = std::unique_ptr<std::uint8_t[], VM_UNMAP>;
VM_HOST_MEMORY vm_map_host_memory(std::size_t bytes);
