/*
 * Wraps an extended-memory driver reached through the virtual machine. xms_init finds the driver's
 * far entry through interrupt 2Fh and keeps it in the file's one state record, and every later
 * call checks that record before it loads registers and far-calls the entry. Every outcome sets
 * xms_last_error, failures through fail. All moves end in driver_move, which writes the driver's
 * 16-byte move structure into the reserved data area; odd lengths are split into even moves, and a
 * single byte goes through two scratch words. Conventional addresses are segment:offset pairs, so
 * step_forward, step_back and advance carry across segment boundaries instead of adding linearly.
 */
#include "stripper/xms.h"

#include <vector>

#include "platform/vm/vm_int.h"

const MODULE_BANNER xms_banner = ZARVEL_BANNER("XMS interface library version 1.42");

// It only describes the most recent call.
std::uint8_t xms_last_error = 0;

namespace {

constexpr std::uint8_t MULTIPLEX_INTERRUPT = 0x2F;
constexpr std::uint8_t ALL_ALLOCATED = 0xA0;
constexpr std::uint8_t UMB_SMALLER = 0xB0;
constexpr std::uint8_t UMB_NONE = 0xB1;
// A request the driver is expected to refuse with UMB_SMALLER, giving the size of the largest free
// block in DX.
constexpr std::uint16_t UMB_ASK_ALL = 0xFFFF;

// The library's near data, in the part of the data segment kept for it: the two
// scratch words of the one-byte move and the driver's move structure.
constexpr FAR_PTR SOURCE_WORD{VM_DATA_SEGMENT, 0xF200};
constexpr FAR_PTR DESTINATION_WORD{VM_DATA_SEGMENT, 0xF202};
// Kept clear of the scratch words, because move_byte has a driver move write this structure while
// a scratch word still holds data it needs.
constexpr FAR_PTR MOVE_AREA{VM_DATA_SEGMENT, 0xF210};

struct XMS_STATE {
    bool initialised = false;
    FAR_PTR entry;
    std::uint16_t version = 0;
};

// One record for the whole run; xms_reset puts it back to its defaults.
XMS_STATE state;

// Lets an int-returning call record the error and return -1 in one statement.
int fail(std::uint8_t error) {
    xms_last_error = error;
    return -1;
}

// Every public call except xms_init begins here, so a call made before xms_init fails with
// XMS_ERR_NOT_INIT and the driver is never reached.
bool initialised() {
    if (state.initialised) return true;
    xms_last_error = XMS_ERR_NOT_INIT;
    return false;
}

// Only AX, DX and BL are loaded. The whole register set comes back, so each caller reads the
// driver's answer from AX, BX and DX itself.
VM_REGS driver(std::uint8_t function, std::uint16_t dx = 0, std::uint8_t bl = 0) {
    VM_REGS regs;
    regs.ax = vm_word(function, 0);
    regs.dx = dx;
    regs.bx = bl;
    vm_far_call(state.entry, regs);
    return regs;
}

// Stores the value least significant byte first, which is the order the move structure uses.
void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Function 0Bh on an even length.
int driver_move(std::uint32_t length, std::uint16_t source_handle, std::uint32_t source_offset,
                std::uint16_t destination_handle, std::uint32_t destination_offset) {
    // The layout is length, source handle, source offset, destination handle, destination offset:
    // 4, 2, 4, 2 and 4 bytes. DS:SI points the driver at it.
    std::uint8_t structure[16];
    put32(structure, length);
    structure[4] = vm_low(source_handle);
    structure[5] = vm_high(source_handle);
    put32(structure + 6, source_offset);
    structure[10] = vm_low(destination_handle);
    structure[11] = vm_high(destination_handle);
    put32(structure + 12, destination_offset);
    vm_write(MOVE_AREA, structure, sizeof structure);
    VM_REGS regs;
    regs.ax = 0x0B00;
    regs.ds = MOVE_AREA.segment;
    regs.si = MOVE_AREA.offset;
    vm_far_call(state.entry, regs);
    // AX 0 means failure, with the error byte in BL. Each caller passes an even length.
    if (regs.ax == 0) return fail(vm_low(regs.bx));
    xms_last_error = 0;
    return 0;
}

// Only a conventional far pointer carries. For example, 1000:FFFF steps to 2000:0000, which is
// linear address 1FFFFh plus 1.
std::uint32_t step_forward(std::uint16_t handle, std::uint32_t offset) {
    if (handle != 0) return offset + 1;
    std::uint32_t word = (offset & 0xFFFF) + 1;
    std::uint32_t segment = offset >> 16;
    if (word == 0x10000) {
        word = 0;
        segment = (segment + 0x1000) & 0xFFFF;
    }
    return segment << 16 | word;
}

// The mirror of step_forward: a far pointer steps back over a segment boundary
// without landing 64 KB off; see decisions: XMS one-byte move at a segment start.
std::uint32_t step_back(std::uint16_t handle, std::uint32_t offset) {
    // For example, 2000:0000 steps back to 1000:FFFF, which is linear 1FFFFh.
    if (handle != 0) return offset - 1;
    std::uint32_t word = offset & 0xFFFF;
    std::uint32_t segment = offset >> 16;
    if (word == 0) {
        word = 0x10000;
        segment = (segment - 0x1000) & 0xFFFF;
    }
    return segment << 16 | (word - 1);
}

// Moves one byte as two-byte driver moves through the scratch words; the byte
// next to the destination is written back as it was.
int move_byte(std::uint16_t source_handle, std::uint32_t source_offset,
              std::uint16_t destination_handle, std::uint32_t destination_offset) {
    // The two-byte window begins one byte before the wanted byte unless its offset is 0. For
    // example, destination offset 7 reads bytes 6 and 7, replaces byte 7 and writes byte 6 back
    // unchanged.
    const bool source_high = source_offset != 0;
    const bool destination_high = destination_offset != 0;
    const std::uint32_t source_word =
        source_high ? step_back(source_handle, source_offset) : source_offset;
    const std::uint32_t destination_word =
        destination_high ? step_back(destination_handle, destination_offset) : destination_offset;
    // The scratch words are addressed as handle 0 with their conventional far pointers, so both
    // windows land in the data segment, where vm_read can see them.
    if (driver_move(2, source_handle, source_word, 0, xms_conventional(SOURCE_WORD)) != 0 ||
        driver_move(2, destination_handle, destination_word, 0,
                    xms_conventional(DESTINATION_WORD)) != 0) {
        return -1;
    }
    std::uint8_t source_bytes[2];
    std::uint8_t destination_bytes[2];
    vm_read(source_bytes, SOURCE_WORD, 2);
    vm_read(destination_bytes, DESTINATION_WORD, 2);
    destination_bytes[destination_high ? 1 : 0] = source_bytes[source_high ? 1 : 0];
    vm_write(DESTINATION_WORD, destination_bytes, 2);
    return driver_move(2, 0, xms_conventional(DESTINATION_WORD), destination_handle,
                       destination_word);
}

// For example, 1234:0005 advanced by 30h bytes gives a sum of 35h, so the result is 1237:0005,
// which is linear 12375h either way.
std::uint32_t advance(std::uint16_t handle, std::uint32_t offset, std::uint32_t bytes) {
    if (handle != 0) return offset + bytes;
    // Whole paragraphs go into the segment, so the offset word cannot overflow.
    const std::uint32_t sum = (offset & 0xFFFF) + bytes;
    const std::uint32_t segment = ((offset >> 16) + (sum >> 4)) & 0xFFFF;
    return segment << 16 | (sum & 0xF);
}

// Function 08h: AX is the largest free block, DX the total, in kilobytes.
std::uint32_t query_free(bool largest) {
    if (!initialised()) return 0;
    const VM_REGS regs = driver(0x08);
    if (regs.ax == 0) {
        // A driver that reports everything allocated returns 0 bytes with no error.
        xms_last_error = vm_low(regs.bx) == ALL_ALLOCATED ? 0 : vm_low(regs.bx);
        return 0;
    }
    xms_last_error = 0;
    // For example, AX = 400h kilobytes returns 100000h bytes.
    return std::uint32_t{largest ? regs.ax : regs.dx} * 1024;
}

}  // namespace

int xms_init() {
    VM_REGS regs;
    regs.ax = 0x4300;
    vm_interrupt(MULTIPLEX_INTERRUPT, regs);
    // AL = 80h from function 4300h means a driver is present. Function 4310h then returns its
    // entry point in ES:BX.
    if (vm_low(regs.ax) != 0x80) {
        xms_last_error = XMS_ERR_NO_DRIVER;
        return -2;
    }
    regs = VM_REGS{};
    regs.ax = 0x4310;
    vm_interrupt(MULTIPLEX_INTERRUPT, regs);
    state.entry = FAR_PTR{regs.es, regs.bx};
    state.initialised = true;
    xms_last_error = 0;
    return 0;
}

std::uint16_t xms_version() {
    if (!initialised()) return 0;
    // The version is cached after the first successful query. A failed query caches nothing, so
    // the next call asks the driver again.
    if (state.version == 0) {
        const VM_REGS regs = driver(0x00);
        if (regs.ax == 0) {
            xms_last_error = vm_low(regs.bx);
            return 0;
        }
        state.version = regs.ax;
    }
    xms_last_error = 0;
    return state.version;
}

std::uint32_t xms_largest_free() {
    return query_free(true);
}

std::uint32_t xms_total_free() {
    return query_free(false);
}

std::int32_t xms_alloc(std::uint32_t bytes) {
    if (!initialised()) return -1;
    if (bytes >= 0x04000000) return fail(XMS_ERR_TOO_LARGE);
    // Rounds up to whole kilobytes: 1025 bytes asks for 2 KB. Just under 64 MB rounds up to
    // 10000h, which the next check rejects because DX cannot carry it.
    const std::uint32_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    if (kilobytes > 0xFFFF) return fail(XMS_ERR_TOO_LARGE);
    const VM_REGS regs = driver(0x09, static_cast<std::uint16_t>(kilobytes));
    // Only AX = 1 counts as success. The new handle is returned from DX.
    if (regs.ax != 1) return fail(vm_low(regs.bx));
    xms_last_error = 0;
    return regs.dx;
}

int xms_free(std::uint16_t handle) {
    if (!initialised()) return -1;
    const VM_REGS regs = driver(0x0A, handle);
    if (regs.ax != 1) return fail(vm_low(regs.bx));
    xms_last_error = 0;
    return 0;
}

int xms_move(std::uint32_t length, std::uint16_t source_handle, std::uint32_t source_offset,
             std::uint16_t destination_handle, std::uint32_t destination_offset) {
    if (!initialised()) return -1;
    if (length == 0) {
        xms_last_error = 0;
        return 0;
    }
    if (length == 1) {
        return move_byte(source_handle, source_offset, destination_handle, destination_offset);
    }
    if (length % 2 != 0) {
        // The second byte is moved twice: once here and once at the start of the
        // even rest, which keeps every driver move even.
        if (driver_move(2, source_handle, source_offset, destination_handle, destination_offset) !=
            0) {
            return -1;
        }
        // For example, length 5 moves bytes 0–1 and then bytes 1–4. step_forward keeps a
        // conventional start from wrapping within its segment.
        return driver_move(length - 1, source_handle, step_forward(source_handle, source_offset),
                           destination_handle,
                           step_forward(destination_handle, destination_offset));
    }
    return driver_move(length, source_handle, source_offset, destination_handle,
                       destination_offset);
}

int xms_move_rows(std::uint32_t rows, std::uint16_t length, std::uint16_t source_skip,
                  std::uint16_t source_handle, std::uint32_t source_offset,
                  std::uint16_t destination_handle, std::uint32_t destination_offset,
                  std::uint16_t destination_skip) {
    if (!initialised()) return -1;
    // A single row is handed to xms_move before the row-length and skip limits are checked, so
    // those limits apply only to two or more rows.
    if (rows == 1) {
        return xms_move(length, source_handle, source_offset, destination_handle,
                        destination_offset);
    }
    if (rows == 0 || length == 0) {
        xms_last_error = 0;
        return 0;
    }
    if (length > 0x4000) return fail(XMS_ERR_ROW_LENGTH);
    if (source_skip > 0x8000 || destination_skip > 0x8000) return fail(XMS_ERR_SKIP);
    for (std::uint32_t row = 0; row < rows; ++row) {
        // Odd rows go through xms_move's split. Even rows go straight to the driver.
        const int result = length % 2 != 0 ? xms_move(length, source_handle, source_offset,
                                                      destination_handle, destination_offset)
                                           : driver_move(length, source_handle, source_offset,
                                                         destination_handle, destination_offset);
        if (result != 0) return -1;
        // Each row starts length plus skip bytes after the previous one. A 320-byte row with skip
        // 0 advances exactly 320 bytes.
        source_offset = advance(source_handle, source_offset, std::uint32_t{length} + source_skip);
        destination_offset = advance(destination_handle, destination_offset,
                                     std::uint32_t{length} + destination_skip);
    }
    xms_last_error = 0;
    return 0;
}

int xms_call(XMS_REGISTERS& record) {
    if (!initialised()) return -1;
    VM_REGS regs;
    regs.ax = record.ax;
    regs.bx = record.bx;
    regs.dx = record.dx;
    regs.si = record.si;
    regs.ds = record.ds;
    vm_far_call(state.entry, regs);
    record = XMS_REGISTERS{regs.ax, regs.bx, regs.dx, regs.si, regs.ds};
    // Only AX 0 with BL at or above 80h is a failure. A function that returns 0 in AX as a value,
    // with a lower BL, counts as success.
    if (regs.ax == 0 && vm_low(regs.bx) >= 0x80) return fail(vm_low(regs.bx));
    xms_last_error = 0;
    return 0;
}

std::uint32_t xms_umb_largest() {
    if (!initialised()) return 0;
    const VM_REGS regs = driver(0x10, UMB_ASK_ALL, UMB_NONE);
    const std::uint8_t bl = vm_low(regs.bx);
    xms_last_error = 0;
    // The driver granted a request meant to be refused, so the answer is flagged rather than read
    // as a size.
    if (regs.ax != 0) {
        xms_last_error = XMS_ERR_UMB_STRANGE;
        return 0;
    }
    // DX is in paragraphs. For example, 800h gives 32 KB.
    if (bl == UMB_SMALLER) return std::uint32_t{regs.dx} * 16;
    // UMB_NONE, and codes at or below 80h, leave the result 0 with no error.
    if (bl != UMB_NONE && bl > 0x80) xms_last_error = bl;
    return 0;
}

std::uint32_t xms_umb_total() {
    if (!initialised()) return 0;
    // Take the free blocks one after another, largest first, then give them back in
    // the reverse order, so that no upper memory stays allocated.
    std::vector<std::uint16_t> taken;
    std::uint32_t paragraphs = 0;
    std::uint8_t error = 0;
    for (;;) {
        // Each pass learns the largest free block from a refused FFFFh request, then allocates
        // exactly that many paragraphs and adds them to the total.
        VM_REGS regs = driver(0x10, UMB_ASK_ALL, UMB_NONE);
        const std::uint8_t bl = vm_low(regs.bx);
        if (regs.ax != 0) {
            taken.push_back(regs.bx);  // an impossible success still holds a block
            error = XMS_ERR_UMB_STRANGE;
            break;
        }
        // The loop ends normally when no block is left.
        if (bl == UMB_NONE || bl <= 0x80) break;
        if (bl != UMB_SMALLER) {
            error = bl;
            break;
        }
        regs = driver(0x10, regs.dx, UMB_NONE);
        if (regs.ax == 0) {
            error = XMS_ERR_UMB_STRANGE;
            break;
        }
        taken.push_back(regs.bx);
        paragraphs += regs.dx;
    }
    for (auto segment = taken.rbegin(); segment != taken.rend(); ++segment) {
        const VM_REGS regs = driver(0x11, *segment);
        // Only the first error is kept. Every block is still released even after a failure.
        if (regs.ax == 0 && error == 0) error = vm_low(regs.bx);
    }
    xms_last_error = error;
    return error != 0 ? 0 : paragraphs * 16;
}

FAR_PTR xms_umb_alloc(std::uint32_t bytes, std::uint32_t& size) {
    size = 0;
    if (!initialised()) return FAR_NULL;
    if (bytes >= 0x100000) {
        xms_last_error = XMS_ERR_UMB_SIZE;
        return FAR_NULL;
    }
    // Rounds up to whole paragraphs: 17 bytes asks for 2, which is 32 bytes.
    const std::uint32_t paragraphs = bytes / 16 + (bytes % 16 != 0 ? 1 : 0);
    // Just under 1 MB rounds up to 10000h paragraphs, which DX cannot carry; see
    // decisions: XMS upper memory request just under 1 MB.
    if (paragraphs > 0xFFFF) {
        xms_last_error = XMS_ERR_UMB_SIZE;
        return FAR_NULL;
    }
    const VM_REGS regs = driver(0x10, static_cast<std::uint16_t>(paragraphs), UMB_NONE);
    const std::uint8_t bl = vm_low(regs.bx);
    xms_last_error = 0;
    if (regs.ax != 0) {
        // The driver grants a block of DX paragraphs at segment BX.
        size = std::uint32_t{regs.dx} * 16;
        return FAR_PTR{regs.bx, 0};
    }
    // A refusal because no block, or no block large enough, is free returns FAR_NULL with
    // xms_last_error left at 0.
    if (bl != UMB_SMALLER && bl != UMB_NONE && bl > 0x80) xms_last_error = bl;
    return FAR_NULL;
}

int xms_umb_free(FAR_PTR block) {
    if (!initialised()) return -1;
    if (block.offset % 16 != 0) return fail(XMS_ERR_UMB_ALIGN);
    const VM_REGS regs =
        driver(0x11, static_cast<std::uint16_t>(block.segment + block.offset / 16));
    if (regs.ax == 0) return fail(vm_low(regs.bx));
    xms_last_error = 0;
    return 0;
}

void xms_reset() {
    // Also drops the cached version and the entry point, so the next xms_init and xms_version ask
    // the driver afresh.
    state = XMS_STATE{};
    xms_last_error = 0;
}
