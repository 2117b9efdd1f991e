#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/vm/vm.h"
#include "platform/vm/vm_internal.h"
#include "platform/vm/vm_ranges.h"

namespace {

std::uint8_t conventional[VM_MEMORY_BYTES];
// Whether anything was written since the last reset: memory never written is
// still zero, and clearing it would only make the host back the whole 1 MiB.
bool conventional_written = false;
VM_RANGES far_heap;  // in paragraphs
std::uint16_t near_free = 0;

// Host memory this large asks for huge pages: 20 MB then costs ten page faults
// instead of five thousand.
constexpr std::size_t HUGE_PAGE_BYTES = 2 * 1024 * 1024;

void* map_anonymous(std::size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

// The host bytes behind linear and how many of them run on without a change of
// backing (a window edge or the 1 MiB wrap).
std::uint8_t* backing(std::uint32_t linear, std::uint32_t& run) {
    run = std::min(run, VM_MEMORY_BYTES - linear);
    std::uint8_t* window = vm_ems_window(linear, run);
    return window != nullptr ? window : conventional + linear;
}

}  // namespace

void vm_read_linear(void* destination, std::uint32_t linear, std::uint32_t count) {
    auto* out = static_cast<std::uint8_t*>(destination);
    linear &= VM_MEMORY_BYTES - 1;
    while (count != 0) {
        std::uint32_t run = count;
        const std::uint8_t* from = backing(linear, run);
        std::memcpy(out, from, run);
        out += run;
        count -= run;
        linear = (linear + run) & (VM_MEMORY_BYTES - 1);
    }
}

void vm_write_linear(std::uint32_t linear, const void* source, std::uint32_t count) {
    const auto* in = static_cast<const std::uint8_t*>(source);
    if (count != 0) conventional_written = true;
    linear &= VM_MEMORY_BYTES - 1;
    while (count != 0) {
        std::uint32_t run = count;
        std::uint8_t* to = backing(linear, run);
        std::memcpy(to, in, run);
        in += run;
        count -= run;
        linear = (linear + run) & (VM_MEMORY_BYTES - 1);
    }
}

void vm_write(FAR_PTR destination, const void* source, std::uint32_t count) {
    vm_write_linear(vm_linear(destination), source, count);
}

void vm_read(void* destination, FAR_PTR source, std::uint32_t count) {
    vm_read_linear(destination, vm_linear(source), count);
}

void vm_copy(FAR_PTR destination, FAR_PTR source, std::uint32_t count) {
    // Through a buffer, so that overlapping ranges copy as memmove does; more than
    // 1 MiB only passes over the same addresses again.
    std::vector<std::uint8_t> buffer(std::min(count, VM_MEMORY_BYTES));
    std::uint32_t from = vm_linear(source);
    std::uint32_t to = vm_linear(destination);
    while (count != 0) {
        const std::uint32_t piece = std::min<std::uint32_t>(count, buffer.size());
        vm_read_linear(buffer.data(), from, piece);
        vm_write_linear(to, buffer.data(), piece);
        from += piece;
        to += piece;
        count -= piece;
    }
}

void vm_memory_reset(std::uint32_t far_heap_bytes, std::uint16_t near_heap_free) {
    if (conventional_written) std::memset(conventional, 0, sizeof conventional);
    conventional_written = false;
    far_heap = VM_RANGES{};
    far_heap.add_free(VM_FAR_HEAP_SEGMENT, std::min(far_heap_bytes, VM_FAR_HEAP_MAX_BYTES) / 16);
    near_free = near_heap_free;
}

std::uint32_t vm_far_heap_free() {
    vm_machine_ready();
    return far_heap.largest_free() * 16;
}

FAR_PTR vm_far_alloc(std::uint32_t bytes) {
    vm_machine_ready();
    const std::uint32_t paragraphs = bytes / 16 + (bytes % 16 != 0 ? 1 : 0);
    const auto segment = far_heap.allocate(paragraphs);
    if (!segment) return FAR_NULL;
    return FAR_PTR{static_cast<std::uint16_t>(*segment), 0};
}

void vm_far_release(FAR_PTR block) {
    vm_machine_ready();
    if (block == FAR_NULL || block.offset != 0) return;
    far_heap.release(block.segment);
}

std::uint8_t* vm_transfer_bytes() {
    // The caller writes there, so a reset must clear it again.
    conventional_written = true;
    return conventional + vm_linear(VM_TRANSFER_AREA);
}

std::uint16_t vm_near_heap_free() {
    vm_machine_ready();
    return near_free;
}

void VM_UNMAP::operator()(std::uint8_t* memory) const {
    munmap(memory, bytes);
}

VM_HOST_MEMORY vm_map_host_memory(std::size_t bytes) {
    if (bytes == 0) return VM_HOST_MEMORY();
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    bytes = (bytes + page - 1) / page * page;
    if (bytes < HUGE_PAGE_BYTES) {
        return VM_HOST_MEMORY(static_cast<std::uint8_t*>(map_anonymous(bytes)), VM_UNMAP{bytes});
    }
    // Huge pages need a range aligned to their size: map one more huge page and
    // give back what lies outside the aligned part.
    auto* span = static_cast<std::uint8_t*>(map_anonymous(bytes + HUGE_PAGE_BYTES));
    if (span == nullptr) return VM_HOST_MEMORY();
    const auto address = reinterpret_cast<std::uintptr_t>(span);
    const std::size_t head = (HUGE_PAGE_BYTES - address % HUGE_PAGE_BYTES) % HUGE_PAGE_BYTES;
    if (head != 0) munmap(span, head);
    munmap(span + head + bytes, HUGE_PAGE_BYTES - head);
    // Only advice: without huge pages the memory works the same, a little slower.
    (void)madvise(span + head, bytes, MADV_HUGEPAGE);
    return VM_HOST_MEMORY(span + head, VM_UNMAP{bytes});
}
