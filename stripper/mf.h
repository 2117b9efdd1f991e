// MF: one sequential scratch file of a size fixed at open, spread over
// conventional memory, EMS, XMS and a disk file, in that order.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "common/banner.h"
#include "common/status.h"

enum : std::uint16_t {
    MF_USE_CONVENTIONAL = 1,
    MF_USE_EMS = 2,
    MF_USE_XMS = 4,
    MF_USE_DISK = 8,
};

enum : int { MF_STATE_CLOSED = 0, MF_STATE_WRITING = 1, MF_STATE_READING = 2 };

inline constexpr STATUS MF_EOF = status_make(MODULE_MF, 1, SEV_WARNING);
inline constexpr STATUS MF_ALREADY_OPEN = status_make(MODULE_MF, 1, SEV_ERROR);
inline constexpr STATUS MF_BUG = status_make(MODULE_MF, 1, SEV_FATAL);
inline constexpr STATUS MF_EMS_ERROR = status_make(MODULE_MF, 2, SEV_ERROR);
inline constexpr STATUS MF_BEYOND_END = status_make(MODULE_MF, 2, SEV_FATAL);
inline constexpr STATUS MF_XMS_ERROR = status_make(MODULE_MF, 3, SEV_ERROR);
inline constexpr STATUS MF_DISK_ERROR = status_make(MODULE_MF, 4, SEV_ERROR);
inline constexpr STATUS MF_NO_SPACE = status_make(MODULE_MF, 5, SEV_ERROR);
inline constexpr STATUS MF_NOT_OPEN = status_make(MODULE_MF, 6, SEV_ERROR);
inline constexpr STATUS MF_NO_CONTROL = status_make(MODULE_MF, 7, SEV_ERROR);
inline constexpr STATUS MF_UMB_ERROR = status_make(MODULE_MF, 8, SEV_ERROR);
// The system refused an operation on the scratch directory or file; the whole
// cause, with the name and the system's text, is in mf_system_cause(). See
// decisions: picscrub-true-causes.
inline constexpr STATUS MF_SYSTEM_ERROR = status_make(MODULE_MF, 9, SEV_ERROR);

// Name of the disk share inside the disk directory. When a file of that name
// is there already (left by an earlier run, it may hold the only copy of a
// picture), the share takes the next free one of PICSCRUB.$01 to PICSCRUB.$99.
inline constexpr const char MF_DISK_NAME[] = "PICSCRUB.$$$";
inline constexpr int MF_DISK_SPARE_NAMES = 99;

extern const MODULE_BANNER mf_banner;

// Set by the client while the disk share may hold the only copy of its data:
// releasing the storage then closes the disk file but keeps it. Read by the
// signal handlers, hence its type.
extern volatile std::sig_atomic_t mf_keep_disk;

// directory names where the disk share goes; it is used only when the disk tier
// is reached. An empty directory means the current directory.
STATUS mf_open(std::uint16_t mask, std::uint32_t size, const char* directory);
STATUS mf_write(const void* buffer, std::uint16_t count);
STATUS mf_rewind();
STATUS mf_read(void* buffer, std::uint16_t count, std::uint16_t* got);
STATUS mf_close();
const char* mf_message(STATUS code);

// The cause behind the last MF_SYSTEM_ERROR, such as "scratch directory /x: No
// such file or directory" (no severity word, no newline).
const char* mf_system_cause();
// True once a write to the scratch file failed, or the disk had no room to
// create it: the run ends after that file (see decisions: picscrub critical
// error).
bool mf_critical_failure();

// The disk share that the last mf_close kept because mf_keep_disk was set, or
// nullptr when it kept none.
const char* mf_kept_disk_name();

// The scratch files of earlier runs that the last mf_open found and left alone,
// in the order met.
const std::vector<std::string>& mf_scratch_skipped();

// The current state, MF_STATE_CLOSED, MF_STATE_WRITING or MF_STATE_READING.
int mf_state();

// Bytes each tier holds in the open memory file, for tests and diagnostics.
struct MF_SHARES {
    std::uint32_t conventional;
    std::uint32_t ems;
    std::uint32_t xms;
    std::uint32_t xms_blocks;
    std::uint32_t disk;
};
MF_SHARES mf_shares();

// The break and critical-error handlers. Both are async-signal-safe: the
// memory tiers belong to this process and vanish with it, so the break handler
// only unlinks the disk share unless it is kept; the critical-error handler
// touches no file. They return the DOS answers, 0 and 2.
int mf_break_handler();
int mf_critical_handler();

// Attaches the handlers to the signals that stand for Ctrl-Break (SIGINT,
// SIGTERM, SIGHUP, and SIGPIPE for a reader that went away) and for a critical
// error (SIGXFSZ). before_exit, when given, runs first inside the signal
// handler and must be async-signal-safe too. A break then ends the program by
// the same signal, a critical error with status 3.
void mf_install_handlers(void (*before_exit)() = nullptr);
