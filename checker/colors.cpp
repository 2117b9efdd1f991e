#include "checker/colors.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

const MODULE_BANNER colors_banner = ZARVEL_BANNER("COLORS color hashing module 1.1");

namespace {

// A flat open-addressing table of packed triples: a colour costs one store, no
// allocation. It is kept at most half full, so the 512 slots each table holds
// in itself take a full colour table of 256 entries; only more colours than
// that take memory from the heap, doubling the table as it fills.
// See decisions: colour hash without an allocation per colour.
constexpr std::uint32_t INLINE_CAPACITY = 512;
constexpr std::uint32_t LARGEST_CAPACITY = std::uint32_t{1} << 25;  // more than 2^24 triples
constexpr std::uint32_t EMPTY = 0;
constexpr std::uint32_t PRESENT = std::uint32_t{1} << 24;  // set in every stored key

struct COLOR_TABLE {
    bool open = false;
    std::uint32_t unique = 0;
    std::uint32_t total = 0;
    std::uint32_t capacity = 0;  // a power of two
    std::uint32_t* slots = nullptr;
    std::unique_ptr<std::uint32_t[]> heap_slots;
    std::array<std::uint32_t, INLINE_CAPACITY> inline_slots;
};

std::array<COLOR_TABLE, COLOR_TABLES> tables;

COLOR_TABLE* table_of(int handle) {
    if (handle < 0 || handle >= COLOR_TABLES) return nullptr;
    COLOR_TABLE& table = tables[static_cast<std::size_t>(handle)];
    return table.open ? &table : nullptr;
}

// The slot where key is stored, or the empty slot where it belongs.
std::uint32_t* slot_of(std::uint32_t* slots, std::uint32_t capacity, std::uint32_t key) {
    const std::uint32_t mask = capacity - 1;
    const std::uint32_t mixed = key * 0x9E3779B1u;
    std::uint32_t at = (mixed ^ mixed >> 16) & mask;
    while (slots[at] != EMPTY && slots[at] != key) at = (at + 1) & mask;
    return &slots[at];
}

void insert_all(const std::uint32_t* keys, std::uint32_t count, std::uint32_t* slots,
                std::uint32_t capacity) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (keys[i] != EMPTY) *slot_of(slots, capacity, keys[i]) = keys[i];
    }
}

// Doubles the table: false when the memory for it cannot be had, leaving the
// table as it was.
bool grow(COLOR_TABLE& table) {
    const std::uint32_t capacity = table.capacity * 2;
    if (capacity > LARGEST_CAPACITY) return false;
    std::unique_ptr<std::uint32_t[]> slots(new (std::nothrow) std::uint32_t[capacity]);
    if (!slots) return false;
    std::fill_n(slots.get(), capacity, EMPTY);
    insert_all(table.slots, table.capacity, slots.get(), capacity);
    table.heap_slots = std::move(slots);
    table.slots = table.heap_slots.get();
    table.capacity = capacity;
    return true;
}

}  // namespace

int colors_open() {
    for (std::size_t slot = 0; slot < tables.size(); ++slot) {
        COLOR_TABLE& table = tables[slot];
        if (table.open) continue;
        table.open = true;
        table.unique = table.total = 0;
        table.capacity = INLINE_CAPACITY;
        table.slots = table.inline_slots.data();
        table.inline_slots.fill(EMPTY);
        return static_cast<int>(slot);
    }
    return -1;
}

int colors_enter(int handle, const std::uint8_t* rgb) {
    COLOR_TABLE* table = table_of(handle);
    if (table == nullptr || rgb == nullptr) return -1;
    ++table->total;
    const std::uint32_t key =
        PRESENT | std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | std::uint32_t{rgb[2]};
    std::uint32_t* slot = slot_of(table->slots, table->capacity, key);
    if (*slot == key) return 0;
    // Kept at most half full, so that a search ends soon. A colour counts once
    // it is stored. See decisions: colour hash count after allocation.
    if ((table->unique + 1) * 2 > table->capacity) {
        if (!grow(*table)) return -1;
        slot = slot_of(table->slots, table->capacity, key);
    }
    *slot = key;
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
    COLOR_TABLE* table = table_of(handle);
    if (table == nullptr) return -1;
    table->open = false;
    table->heap_slots.reset();
    table->slots = nullptr;
    return 0;
}
