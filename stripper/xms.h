// XMS interface library: an extended-memory driver found through interrupt 2Fh and
// called through its far entry point. Extended memory blocks, moves of any length
// (the driver moves only even ones), moves of rows, and upper memory blocks.
//
// Every operation except xms_init needs the library to be initialised. Status
// results are 0 or -1, queries their value or 0; xms_last_error is 0 after every
// success, else the driver's error byte (80h and up) or one of the library's codes.
//
// An address in a move is a handle and a 32-bit offset. Handle 0 is conventional
// memory, the offset then a far pointer (segment in the high word, offset in the
// low word, see xms_conventional); any other handle is an extended memory block.
#pragma once

#include <cstdint>

#include "common/banner.h"
#include "platform/vm/vm.h"

inline constexpr std::uint8_t XMS_ERR_NOT_INIT = 0x40;     // library not initialised
inline constexpr std::uint8_t XMS_ERR_UMB_SIZE = 0x41;     // upper memory request of 1 MB or more
inline constexpr std::uint8_t XMS_ERR_UMB_ALIGN = 0x42;    // upper memory address off a paragraph
inline constexpr std::uint8_t XMS_ERR_ROW_LENGTH = 0x43;   // row longer than 4000h bytes
inline constexpr std::uint8_t XMS_ERR_SKIP = 0x44;         // skip longer than 8000h bytes
inline constexpr std::uint8_t XMS_ERR_UMB_STRANGE = 0x8E;  // upper memory answered unexpectedly
inline constexpr std::uint8_t XMS_ERR_TOO_LARGE = 0xA0;    // request of 64 MB or more
inline constexpr std::uint8_t XMS_ERR_NO_DRIVER = 0xFE;    // no XMS driver

// Registers of a raw driver call, in this order.
struct XMS_REGISTERS {
    std::uint16_t ax;
    std::uint16_t bx;
    std::uint16_t dx;
    std::uint16_t si;
    std::uint16_t ds;
};

extern std::uint8_t xms_last_error;
extern const MODULE_BANNER xms_banner;  // "XMS interface library version 1.42"

constexpr std::uint32_t xms_conventional(FAR_PTR p) {
    return std::uint32_t{p.segment} << 16 | p.offset;
}

// 0, or -2 when there is no driver.
int xms_init();
std::uint16_t xms_version();
std::uint32_t xms_largest_free();
std::uint32_t xms_total_free();
// A new handle, or -1.
std::int32_t xms_alloc(std::uint32_t bytes);
int xms_free(std::uint16_t handle);
int xms_move(std::uint32_t length, std::uint16_t source_handle, std::uint32_t source_offset,
             std::uint16_t destination_handle, std::uint32_t destination_offset);
int xms_move_rows(std::uint32_t rows, std::uint16_t length, std::uint16_t source_skip,
                  std::uint16_t source_handle, std::uint32_t source_offset,
                  std::uint16_t destination_handle, std::uint32_t destination_offset,
                  std::uint16_t destination_skip);
// Loads the registers from the record, calls the driver and stores them back.
int xms_call(XMS_REGISTERS& record);
std::uint32_t xms_umb_largest();
std::uint32_t xms_umb_total();
// The block at offset 0 of its segment with its actual size in size, or FAR_NULL.
FAR_PTR xms_umb_alloc(std::uint32_t bytes, std::uint32_t& size);
int xms_umb_free(FAR_PTR block);

// Returns the library to its state before xms_init, for a machine set up afresh.
void xms_reset();
