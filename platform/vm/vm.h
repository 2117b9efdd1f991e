// The small virtual real-mode machine that the temporary storage runs on: 1 MiB of
// conventional memory addressed by segment:offset far pointers, a far heap, the
// modelled near-heap free figure, and the program's 64 KB data segment.
//
// Layout of conventional memory (linear addresses):
//   00000h-0FFFFh  interrupt vectors, BIOS data, DOS and the program's code
//   10000h-1FFFFh  the program's data segment (VM_DATA_SEGMENT)
//   20000h-9FFFFh  the far heap (up to 512 KiB, PICSCRUB_MEMORY "conv=")
//   C0000h-EFFFFh  upper memory: the EMS page frame at D000h, upper memory
//                  blocks from E000h
// An EMS page mapped into a physical page shows through that page's 16 KiB window.
#pragma once

#include <cstdint>

struct FAR_PTR {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend constexpr bool operator==(FAR_PTR, FAR_PTR) = default;
};

// The null far pointer: what allocators return when they have nothing to give.
inline constexpr FAR_PTR FAR_NULL{};

inline constexpr std::uint32_t VM_MEMORY_BYTES = 0x100000;

// The program's data segment. Offsets 0000h-7FFFh are the transfer area
// (VM_TRANSFER_BYTES), where a module stages near data for a far copy; offsets
// F000h-FFFFh belong to the EMS and XMS libraries' own near data.
inline constexpr std::uint16_t VM_DATA_SEGMENT = 0x1000;
inline constexpr std::uint16_t VM_TRANSFER_BYTES = 0x8000;
inline constexpr FAR_PTR VM_TRANSFER_AREA{VM_DATA_SEGMENT, 0};

inline constexpr std::uint16_t VM_FAR_HEAP_SEGMENT = 0x2000;
inline constexpr std::uint32_t VM_FAR_HEAP_MAX_BYTES = 0x80000;

// segment x 16 + offset, wrapped to 20 bits.
constexpr std::uint32_t vm_linear(FAR_PTR p) {
    return ((std::uint32_t{p.segment} << 4) + p.offset) & (VM_MEMORY_BYTES - 1);
}

// segment += offset / 16, offset %= 16 (the segment wraps at 16 bits).
constexpr FAR_PTR vm_normalise(FAR_PTR p) {
    return FAR_PTR{static_cast<std::uint16_t>(p.segment + (p.offset >> 4)),
                   static_cast<std::uint16_t>(p.offset & 0xF)};
}

// Copies between host memory and conventional memory. Far ranges run over linear
// addresses and wrap at 1 MiB, so a range may cross any 64 KB boundary; mapped
// EMS windows are honoured byte for byte.
void vm_write(FAR_PTR destination, const void* source, std::uint32_t count);
void vm_read(void* destination, FAR_PTR source, std::uint32_t count);
// Within conventional memory; overlapping ranges are copied as if through a buffer.
void vm_copy(FAR_PTR destination, FAR_PTR source, std::uint32_t count);

// Bytes in the largest free far-heap block, always a multiple of 16: a block of
// this size can be allocated at once.
std::uint32_t vm_far_heap_free();
// A block of at least bytes (rounded up to whole paragraphs) at offset 0 of its
// segment, or FAR_NULL when bytes is 0 or no free block is large enough.
FAR_PTR vm_far_alloc(std::uint32_t bytes);
// Returns a block from vm_far_alloc; FAR_NULL and unknown pointers are ignored.
void vm_far_release(FAR_PTR block);

// Free bytes between the near heap and the stack of the 64 KB data segment.
std::uint16_t vm_near_heap_free();

// The host bytes of the transfer area (VM_TRANSFER_BYTES of them): a module may
// keep near data there, as a DOS program keeps its near buffers in its data
// segment, and a far copy then takes it from, or leaves it, where it lies.
std::uint8_t* vm_transfer_bytes();
