// A free list over a range of units (paragraphs, kilobytes): first-fit allocation,
// release with merging of neighbours. Used for the far heap, extended memory and
// upper memory of the virtual machine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

class VM_RANGES {
  public:
    // Adds a free region; regions added with a gap between them never merge.
    void add_free(std::uint32_t start, std::uint32_t length);
    // The start of a new allocation of length units (length above 0), lowest first fit.
    std::optional<std::uint32_t> allocate(std::uint32_t length);
    // Releases the allocation starting at start; false when there is none.
    bool release(std::uint32_t start);
    // Length of the allocation starting at start, if there is one.
    std::optional<std::uint32_t> allocated_length(std::uint32_t start) const;
    std::uint32_t largest_free() const;
    std::uint64_t total_free() const;

  private:
    std::map<std::uint32_t, std::uint32_t> free_;  // start -> length
    std::map<std::uint32_t, std::uint32_t> used_;  // start -> length
};
