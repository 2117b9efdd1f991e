#include "checker/colors.h"

#include <array>
#include <forward_list>
#include <memory>
#include <new>

const MODULE_BANNER colors_banner = ZARVEL_BANNER("COLORS color hashing module 1.1");

namespace {

struct COLOR_ENTRY {
    std::uint8_t red, green, blue;
};

// forward_list releases its chain iteratively, so a long bucket cannot exhaust
// the stack when the table is closed.
struct COLOR_TABLE {
    std::array<std::forward_list<COLOR_ENTRY>, 256> buckets;
    std::uint32_t unique = 0;
    std::uint32_t total = 0;
};

std::array<std::unique_ptr<COLOR_TABLE>, COLOR_TABLES> slots;

COLOR_TABLE* table_of(int handle) {
    if (handle < 0 || handle >= COLOR_TABLES) return nullptr;
    return slots[static_cast<std::size_t>(handle)].get();
}

}  // namespace

int colors_open() {
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (slots[slot]) continue;
        slots[slot].reset(new (std::nothrow) COLOR_TABLE);
        return slots[slot] ? static_cast<int>(slot) : -1;
    }
    return -1;
}

int colors_enter(int handle, const std::uint8_t* rgb) {
    COLOR_TABLE* table = table_of(handle);
    if (table == nullptr || rgb == nullptr) return -1;
    ++table->total;
    auto& chain = table->buckets[(rgb[0] + rgb[1] + rgb[2]) % 256];
    for (const COLOR_ENTRY& entry : chain) {
        if (entry.red == rgb[0] && entry.green == rgb[1] && entry.blue == rgb[2]) return 0;
    }
    // A colour counts once it is stored. See decisions: colour hash count after allocation.
    try {
        chain.push_front(COLOR_ENTRY{rgb[0], rgb[1], rgb[2]});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    ++table->unique;
    return 0;
}

int colors_retrieve(int handle, std::uint32_t* unique, std::uint32_t* total) {
    const COLOR_TABLE* table = table_of(handle);
    if (table == nullptr) return -1;
    if (unique != nullptr) *unique = table->unique;
    if (total != nullptr) *total = table->total;
    return 0;
}

int colors_close(int handle) {
    if (table_of(handle) == nullptr) return -1;
    slots[static_cast<std::size_t>(handle)].reset();
    return 0;
}
