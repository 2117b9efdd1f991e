// Which machine a run sees: far-heap and near-heap sizes, the EMS manager and the
// XMS driver. picscrub sets it up once at start from PICSCRUB_MEMORY; unit tests
// set it up directly with whatever manager or driver they need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vm/vm_ems.h"
#include "platform/vm/vm_xms.h"

struct VM_MACHINE_CONFIG {
    std::uint32_t far_heap_bytes = 448 * 1024;  // multiple of 16, at most VM_FAR_HEAP_MAX_BYTES
    std::uint16_t near_heap_free = 0xC000;
    std::optional<VM_EMS_CONFIG> ems;  // none: no EMS manager
    std::optional<VM_XMS_CONFIG> xms = VM_XMS_CONFIG{};
};

// Parses a PICSCRUB_MEMORY value: comma-separated keys, each at most once,
//   conv=SIZE         far-heap free space (multiple of 16 bytes, up to 512K)
//   near=SIZE         free near-heap bytes (up to 65535)
//   ems=SIZE          EMS 4.0 manager with SIZE/16K free pages; ems=0 no manager
//   xms=SIZE[+SIZE..] XMS driver whose free extended memory is these separate
//                     blocks (whole kilobytes); xms=0 no driver
//   umb=SIZE[+SIZE..] free upper memory blocks (whole paragraphs) of the XMS driver
// SIZE is digits with an optional K, M or G (powers of 1024). Keys absent from the
// text keep their defaults; an empty text is the default machine. On error returns
// nullopt and sets error to a one-line explanation naming the bad part.
std::optional<VM_MACHINE_CONFIG> vm_parse_memory(std::string_view text, std::string& error);

// Discards the whole machine (memory contents, heaps, EMS handles, XMS blocks)
// and builds a fresh one. Before the first call the default machine is in place.
void vm_setup(const VM_MACHINE_CONFIG& config);

// vm_setup from the environment variable PICSCRUB_MEMORY (default machine when it
// is unset). On a malformed value the machine is left as it was, error is set to
// "PICSCRUB_MEMORY: <explanation>" and false is returned.
bool vm_setup_from_environment(std::string& error);
