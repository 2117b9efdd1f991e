// EMS interface library: a LIM expanded-memory manager reached through interrupt
// 67h. Detection, handles, copies between conventional memory and a handle's pages
// through one 16 KB window of the page frame, page-map save/restore and handle names.
//
// Every operation except ems_init needs the library to be initialised. Integer
// results are -1 on failure; ems_last_error is 0 after every success, else the
// manager's status byte (80h and up) or one of the library's codes below.
#pragma once

#include <cstdint>

#include "common/banner.h"
#include "platform/vm/vm.h"

inline constexpr std::uint16_t EMS_WORK_PAGE = 2;
inline constexpr std::uint32_t EMS_PAGE_BYTES = 16384;
inline constexpr std::uint16_t EMS_MAX_PHYSICAL_PAGES = 64;

inline constexpr std::uint8_t EMS_ERR_VERSION = 0x40;        // manager too old for the request
inline constexpr std::uint8_t EMS_ERR_BEYOND_HANDLE = 0x41;  // copy reaches past the handle's pages
inline constexpr std::uint8_t EMS_ERR_NO_WORK_PAGE = 0x42;   // working page not mappable
inline constexpr std::uint8_t EMS_ERR_NOT_INIT = 0x43;       // library not initialised
inline constexpr std::uint8_t EMS_ERR_FEW_PAGES = 0x44;      // unusable mappable page count
inline constexpr std::uint8_t EMS_ERR_NO_SAVE = 0x45;        // save/restore not enabled
inline constexpr std::uint8_t EMS_ERR_NO_SAVE_BUFFER = 0x46;  // provider gave no buffer
inline constexpr std::uint8_t EMS_ERR_ROW_LENGTH = 0x47;      // row longer than 16384 bytes
inline constexpr std::uint8_t EMS_ERR_SKIP = 0x48;            // skip longer than 32768 bytes
inline constexpr std::uint8_t EMS_ERR_TOO_LARGE = 0x87;       // allocation of 2^30 bytes or more
inline constexpr std::uint8_t EMS_ERR_SPAN = 0x88;            // row span beyond 32 bits

struct EMS_FRAME_ENTRY {
    std::uint16_t segment;
    std::uint16_t page;
};

// Gives a buffer in conventional memory of at least size bytes for a page-map
// save area, or FAR_NULL.
using EMS_SAVE_PROVIDER = FAR_PTR (*)(std::uint16_t size);

extern std::uint8_t ems_last_error;
extern const MODULE_BANNER ems_banner;  // "EMS interface library version 2.31"

// 0, -1 when a manager is present but unusable, -2 when there is none.
int ems_init();
// Manager version as packed BCD (40h = 4.0).
int ems_version();
// Number of mappable physical pages, at most EMS_MAX_PHYSICAL_PAGES.
std::int32_t ems_physical_pages();
// Fills table with ems_physical_pages() entries (EMS_MAX_PHYSICAL_PAGES always suffice).
int ems_frame_table(EMS_FRAME_ENTRY* table);
// Segment of a physical page.
std::int32_t ems_frame_segment(std::uint16_t physical_page);
int ems_map(std::uint16_t physical_page, std::uint16_t handle, std::uint16_t logical_page);
// Unallocated bytes; -1 on failure.
std::int32_t ems_available();
// A new handle.
std::int32_t ems_alloc_pages(std::uint16_t pages);
std::int32_t ems_alloc(std::uint32_t bytes);
int ems_free(std::uint16_t handle);
void ems_cache_on();
void ems_cache_off();
int ems_write(std::uint32_t length, FAR_PTR source, std::uint16_t handle, std::uint32_t offset);
int ems_read(std::uint32_t length, std::uint16_t handle, std::uint32_t offset, FAR_PTR destination);
int ems_write_rows(std::uint32_t rows, std::uint16_t length, std::uint16_t source_skip,
                   FAR_PTR source, std::uint16_t handle, std::uint32_t offset,
                   std::uint16_t destination_skip);
int ems_read_rows(std::uint32_t rows, std::uint16_t length, std::uint16_t source_skip,
                  std::uint16_t handle, std::uint32_t offset, FAR_PTR destination,
                  std::uint16_t destination_skip);
int ems_set_save_buffer(EMS_SAVE_PROVIDER provider);
// The save area holding the current mapping, or FAR_NULL.
FAR_PTR ems_save_map();
int ems_restore_map(FAR_PTR buffer);
int ems_set_name(std::uint16_t handle, const char name[8]);
// Fills 8 bytes of the name and a terminating zero byte.
int ems_get_name(std::uint16_t handle, char buffer[9]);

// Returns the library to its state before ems_init, for a machine set up afresh.
void ems_reset();
