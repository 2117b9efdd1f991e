/*
 * Keeps two maps keyed by start, one of free regions and one of live allocations, and moves
 * lengths between them. Allocate splits the lowest free region that is large enough. Release turns
 * an allocation back into free space, merged with any neighbour it touches. The largest and total
 * free amounts come from walking the free map.
 */
#include "platform/vm/vm_ranges.h"

#include <algorithm>

void VM_RANGES::add_free(std::uint32_t start, std::uint32_t length) {
    // A zero length is dropped, so the free map never holds an empty region. An existing region at
    // the same start is replaced, not grown.
    if (length != 0) free_[start] = length;
}

std::optional<std::uint32_t> VM_RANGES::allocate(std::uint32_t length) {
    if (length == 0) return std::nullopt;
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        // Example: with free {0:10, 20:50}, a length of 30 skips 0:10 and takes 20, leaving free
        // {0:10, 50:20}.
        if (it->second < length) continue;
        const std::uint32_t start = it->first;
        const std::uint32_t rest = it->second - length;
        free_.erase(it);
        if (rest != 0) free_[start + length] = rest;
        used_[start] = length;
        return start;
    }
    return std::nullopt;
}

bool VM_RANGES::release(std::uint32_t start) {
    const auto found = used_.find(start);
    if (found == used_.end()) return false;
    std::uint32_t length = found->second;
    used_.erase(found);
    // Merge with the free neighbour after and before, so released memory comes back
    // as one block.
    const auto after = free_.find(start + length);
    if (after != free_.end()) {
        length += after->second;
        free_.erase(after);
    }
    // The free region below start, if any, is the last one starting before it. It takes in the
    // released length only when it ends exactly at start.
    auto before = free_.lower_bound(start);
    if (before != free_.begin()) {
        --before;
        if (before->first + before->second == start) {
            before->second += length;
            return true;
        }
    }
    free_[start] = length;
    return true;
}

std::optional<std::uint32_t> VM_RANGES::allocated_length(std::uint32_t start) const {
    const auto found = used_.find(start);
    if (found == used_.end()) return std::nullopt;
    return found->second;
}

std::uint32_t VM_RANGES::largest_free() const {
    std::uint32_t largest = 0;
    for (const auto& [start, length] : free_) largest = std::max(largest, length);
    return largest;
}

std::uint64_t VM_RANGES::total_free() const {
    std::uint64_t total = 0;
    for (const auto& [start, length] : free_) total += length;
    return total;
}
