// FB: buffered, seekable file access through small handles. Built twice from one
// source: read/write, and read-only (FB_READ_ONLY_BUILD defined).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/banner.h"
#include "common/status.h"

inline constexpr STATUS FB_EOF = status_make(MODULE_FB, 1, SEV_WARNING);
inline constexpr STATUS FB_NOMEM = status_make(MODULE_FB, 1, SEV_ERROR);
inline constexpr STATUS FB_ACCESS_ERROR = status_make(MODULE_FB, 1, SEV_FATAL);
inline constexpr STATUS FB_BAD_PARAM = status_make(MODULE_FB, 2, SEV_ERROR);
inline constexpr STATUS FB_BUG = status_make(MODULE_FB, 2, SEV_FATAL);
inline constexpr STATUS FB_NO_HANDLES = status_make(MODULE_FB, 3, SEV_ERROR);
inline constexpr STATUS FB_READ_ONLY = status_make(MODULE_FB, 3, SEV_FATAL);
inline constexpr STATUS FB_NOT_FOUND = status_make(MODULE_FB, 4, SEV_ERROR);
inline constexpr STATUS FB_NOT_INIT = status_make(MODULE_FB, 5, SEV_ERROR);
inline constexpr STATUS FB_REINIT = status_make(MODULE_FB, 6, SEV_ERROR);
inline constexpr STATUS FB_NO_BUFFER = status_make(MODULE_FB, 7, SEV_ERROR);

struct FB_HANDLE;  // callers hold a pointer and never look inside

// Result of the last FB operation; read it after byte, count and pointer results.
extern STATUS fb_last_status;
// The system's errno behind the last FB_ACCESS_ERROR or FB_NOT_FOUND (0 when
// there was none, or for any other status), so that callers can name the true
// cause.
extern int fb_last_errno;

extern const MODULE_BANNER fb_banner;

STATUS fb_init(std::int16_t max_handles, std::int16_t buffer_size);
FB_HANDLE* fb_open(const char* name, char mode, std::int32_t* size);
FB_HANDLE* fb_attach(std::FILE* stream, char mode);
// fb_attach for a stream whose position the caller knows and whose file it
// has measured (below 2 GiB): it costs no system call.
FB_HANDLE* fb_attach_at(std::FILE* stream, char mode, std::int32_t position);
// A read handle over size bytes in memory, which must stay in place until the
// handle is closed: it reads as a file of that content, so readers, tests and
// fuzz targets can work without files. Null with the status recorded.
FB_HANDLE* fb_attach_memory(const void* bytes, std::int32_t size);
STATUS fb_close(FB_HANDLE* handle);
// Lets go of a handle whose close failed (its bytes could not be written):
// the stream is closed if it is still open and the handle freed; unwritten
// bytes are dropped. See decisions: FB failed close.
void fb_discard(FB_HANDLE* handle);
STATUS fb_seek(FB_HANDLE* handle, std::int32_t offset);
std::int32_t fb_tell(FB_HANDLE* handle);
STATUS fb_flush(FB_HANDLE* handle);
std::int32_t fb_read(FB_HANDLE* handle, void* destination, std::int32_t count);
int fb_getc(FB_HANDLE* handle);
// The bytes of a read handle's buffer from its position on, to be read in
// place: sets *bytes and returns how many (0 when the buffer is used up; the
// next fb_getc or fb_read loads more). Nothing moves: fb_seek to a position
// among them costs no system call. The bytes stay valid until the next FB call
// on the handle.
std::int32_t fb_buffered(FB_HANDLE* handle, const std::uint8_t** bytes);
STATUS fb_write(FB_HANDLE* handle, const void* source, std::int32_t count);
STATUS fb_putc(FB_HANDLE* handle, int byte);
const char* fb_message(STATUS code);
