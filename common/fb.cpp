#include "common/fb.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

#include "common/status_texts.h"
#include "platform/posix/held_file.h"

#ifdef FB_READ_ONLY_BUILD
const MODULE_BANNER fb_banner = ZARVEL_BANNER("FB File Buffer module 1.2 Read-Only");
#else
const MODULE_BANNER fb_banner = ZARVEL_BANNER("FB File Buffer module 1.2 Read/Write");
#endif

STATUS fb_last_status = 0;
int fb_last_errno = 0;

struct FB_HANDLE {
    std::FILE* stream = nullptr;  // null only after a close that failed in the run-time library
    std::unique_ptr<std::uint8_t[]> buffer;
    // Read handle: valid bytes in the buffer. Write handle: bytes not yet written.
    std::int16_t count = 0;
    std::int16_t pos = 0;  // next byte to read or write in the buffer
    // Read handle: file offset just past the last buffered byte.
    // Write handle: file offset of the first buffered byte.
    std::int32_t offset = 0;
    char mode = 'r';
    // Where the stream stands, so that a seek to the same place costs no system
    // call; -1 when unknown.
    std::int64_t stream_pos = -1;
};

namespace {

constexpr MESSAGE_ENTRY fb_messages[] = {
    {FB_EOF, STATUS_TEXT_EOF},
    {FB_NOMEM, "Out of memory in FB module."},
    {FB_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {FB_BAD_PARAM, "A bad parameter was passed to an FB module function."},
    {FB_BUG, STATUS_TEXT_BUG},
    {FB_NO_HANDLES, "No free FB handles available."},
    {FB_READ_ONLY, "Function not supported in read-only mode."},
    {FB_NOT_FOUND, STATUS_TEXT_NOT_FOUND},
    {FB_NOT_INIT, "FB module not initialized."},
    {FB_REINIT, "Attempt to reinitialize FB module."},
    {FB_NO_BUFFER, "No memory for file buffer in FB module."},
};
static_assert(status_table_valid(MODULE_FB, fb_messages));

// Offsets are 32-bit signed; nothing is read or written at or past 2 GiB.
// See decisions: FB files of 2 GiB.
constexpr std::int64_t largest_offset = std::numeric_limits<std::int32_t>::max();

bool initialised = false;
std::int16_t max_handles = 0;
std::int16_t open_handles = 0;
std::int16_t buffer_size = 0;

STATUS record(STATUS status) {
    fb_last_status = status;
    // Taken at once: the failing library call is the one just before.
    fb_last_errno = status == FB_ACCESS_ERROR || status == FB_NOT_FOUND ? errno : 0;
    return status;
}

bool initialised_or_record() {
    if (!initialised) record(FB_NOT_INIT);
    return initialised;
}

bool mode_allowed(char mode) {
#ifdef FB_READ_ONLY_BUILD
    return mode == 'r';
#else
    return mode == 'r' || mode == 'w';
#endif
}

// Places the stream at target. A real seek also clears the end-of-file
// indicator, which later tells a short read at the end from a read error, so
// skipping the seek must clear it too.
bool place_stream(FB_HANDLE* handle, std::int64_t target) {
    if (handle->stream == nullptr || target < 0 || target > largest_offset) return false;
    if (handle->stream_pos == target) {
        std::clearerr(handle->stream);
        return true;
    }
    if (std::fseek(handle->stream, static_cast<long>(target), SEEK_SET) != 0) {
        handle->stream_pos = -1;
        return false;
    }
    handle->stream_pos = target;
    return true;
}

std::size_t read_stream(FB_HANDLE* handle, void* destination, std::size_t n) {
    std::size_t got = std::fread(destination, 1, n, handle->stream);
    if (got < n && !std::feof(handle->stream)) {
        handle->stream_pos = -1;
    } else {
        handle->stream_pos += static_cast<std::int64_t>(got);
    }
    return got;
}

// Size of the stream's file, leaving the stream at back_to; -1 when it cannot be
// measured. A regular file open for reading is measured with one fstat and not
// moved at all: seeking to its end and back costs three system calls a file.
// See decisions: FB size of a file being read.
std::int64_t stream_size(std::FILE* stream, long back_to, char mode) {
    struct stat info;
    if (mode == 'r' && fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode)) {
        return static_cast<std::int64_t>(info.st_size);
    }
    if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(stream);
    if (std::fseek(stream, back_to, SEEK_SET) != 0) return -1;
    return size;
}

// The record and buffer of a new handle, or null with the status recorded.
std::unique_ptr<FB_HANDLE> new_handle(char mode) {
    if (open_handles >= max_handles) {
        record(FB_NO_HANDLES);
        return nullptr;
    }
    std::unique_ptr<FB_HANDLE> handle(new (std::nothrow) FB_HANDLE);
    if (!handle) {
        record(FB_NOMEM);
        return nullptr;
    }
    handle->buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(buffer_size)]);
    if (!handle->buffer) {
        record(FB_NO_BUFFER);
        return nullptr;
    }
    handle->mode = mode;
    return handle;
}

FB_HANDLE* adopt(std::unique_ptr<FB_HANDLE> handle) {
    ++open_handles;
    record(0);
    return handle.release();
}

// Discards the unread rest of the buffer and loads the block that follows it.
std::int32_t fb_refill(FB_HANDLE* handle) {
    if (!place_stream(handle, handle->offset)) {
        handle->count = handle->pos = 0;
        record(FB_ACCESS_ERROR);
        return 0;
    }
    std::size_t want = static_cast<std::size_t>(buffer_size);
    std::size_t got = read_stream(handle, handle->buffer.get(), want);
    bool at_end = got < want && std::feof(handle->stream);
    if ((got < want && !at_end) ||
        handle->offset + static_cast<std::int64_t>(got) > largest_offset) {
        handle->count = handle->pos = 0;
        handle->stream_pos = -1;
        record(FB_ACCESS_ERROR);
        return 0;
    }
    handle->count = static_cast<std::int16_t>(got);
    handle->pos = 0;
    handle->offset += static_cast<std::int32_t>(got);
    record(at_end ? FB_EOF : 0);
    return static_cast<std::int32_t>(got);
}

#ifndef FB_READ_ONLY_BUILD
std::size_t write_stream(FB_HANDLE* handle, const void* source, std::size_t n) {
    std::size_t put = std::fwrite(source, 1, n, handle->stream);
    if (put < n) {
        handle->stream_pos = -1;
    } else {
        handle->stream_pos += static_cast<std::int64_t>(n);
    }
    return put;
}

// Writes the buffered bytes. Afterwards the buffer starts at the handle's
// logical position, so a drain never moves where the next byte goes.
// See decisions: FB write position.
STATUS fb_drain(FB_HANDLE* handle) {
    if (handle->count == 0) {
        handle->offset += handle->pos;
        handle->pos = 0;
        return record(0);
    }
    if (!place_stream(handle, handle->offset)) return record(FB_ACCESS_ERROR);
    auto count = static_cast<std::size_t>(handle->count);
    std::size_t put = write_stream(handle, handle->buffer.get(), count);
    if (put == count) {
        handle->offset += handle->pos;
        handle->count = handle->pos = 0;
        return record(0);
    }
    std::memmove(handle->buffer.get(), handle->buffer.get() + put, count - put);
    auto written = static_cast<std::int16_t>(put);
    handle->count = static_cast<std::int16_t>(handle->count - written);
    handle->pos = static_cast<std::int16_t>(std::max(0, handle->pos - written));
    handle->offset += written;
    return record(FB_ACCESS_ERROR);
}

// Bytes skipped by a seek forward inside the window are written out with the
// buffer; they are zero. See decisions: FB skipped bytes.
void fill_gap(FB_HANDLE* handle) {
    if (handle->pos > handle->count) {
        std::memset(handle->buffer.get() + handle->count, 0,
                    static_cast<std::size_t>(handle->pos - handle->count));
    }
}
#endif

}  // namespace

STATUS fb_init(std::int16_t handles, std::int16_t size) {
    if (initialised) return record(FB_REINIT);
    if (handles < 0) return record(FB_BAD_PARAM);
    if (size < 0) {
        size = 32767;
    } else if (size < 512) {
        size = 512;
    }
    max_handles = handles;
    buffer_size = size;
    open_handles = 0;
    initialised = true;
    return record(0);
}

FB_HANDLE* fb_open(const char* name, char mode, std::int32_t* size) {
    if (!initialised_or_record()) return nullptr;
    mode = static_cast<char>(std::tolower(static_cast<unsigned char>(mode)));
    if (name == nullptr || !mode_allowed(mode)) {
        record(FB_BAD_PARAM);
        return nullptr;
    }
    std::unique_ptr<FB_HANDLE> handle = new_handle(mode);
    if (!handle) return nullptr;
    // The lister's file in hand is already open and known to be a regular file;
    // its view serves the first block from memory and keeps its stdio buffer
    // (unbuffered, stdio would ask the view for one byte at a time).
    std::FILE* stream = mode == 'r' ? platform_held_view(name) : nullptr;
    if (stream == nullptr) {
        // A directory opens for reading on this system but is no file.
        std::error_code ignored;
        if (std::filesystem::is_directory(name, ignored)) {
            record(FB_NOT_FOUND);
            return nullptr;
        }
        stream = std::fopen(name, mode == 'r' ? "rb" : "wb");
        if (stream == nullptr) {
            record(FB_NOT_FOUND);
            return nullptr;
        }
        // The handle's buffer is the unit of input and output; a second buffer
        // in the stream would only copy every byte twice.
        std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    if (mode == 'r') {
        std::int64_t length = stream_size(stream, 0, mode);
        if (length < 0 || length > largest_offset) {
            std::fclose(stream);
            record(FB_ACCESS_ERROR);
            return nullptr;
        }
        if (size != nullptr) *size = static_cast<std::int32_t>(length);
    }
    handle->stream = stream;
    handle->stream_pos = 0;
    return adopt(std::move(handle));
}

namespace {

// The checks and the new handle shared by fb_attach and fb_attach_at; null
// with the status recorded.
std::unique_ptr<FB_HANDLE> attach_handle(std::FILE* stream, char mode) {
    if (!initialised_or_record()) return nullptr;
    mode = static_cast<char>(std::tolower(static_cast<unsigned char>(mode)));
    if (stream == nullptr || !mode_allowed(mode)) {
        record(FB_BAD_PARAM);
        return nullptr;
    }
    return new_handle(mode);
}

FB_HANDLE* adopt_at(std::unique_ptr<FB_HANDLE> handle, std::FILE* stream, std::int32_t position) {
    handle->stream = stream;
    handle->offset = position;
    handle->stream_pos = position;
    return adopt(std::move(handle));
}

}  // namespace

FB_HANDLE* fb_attach(std::FILE* stream, char mode) {
    std::unique_ptr<FB_HANDLE> handle = attach_handle(stream, mode);
    if (!handle) return nullptr;
    long position = std::ftell(stream);
    std::int64_t length = position < 0 ? -1 : stream_size(stream, position, mode);
    if (position < 0 || length < 0 || length > largest_offset || position > largest_offset) {
        record(FB_ACCESS_ERROR);
        return nullptr;
    }
    return adopt_at(std::move(handle), stream, static_cast<std::int32_t>(position));
}

FB_HANDLE* fb_attach_at(std::FILE* stream, char mode, std::int32_t position) {
    std::unique_ptr<FB_HANDLE> handle = attach_handle(stream, mode);
    if (!handle) return nullptr;
    if (position < 0) {
        record(FB_BAD_PARAM);
        return nullptr;
    }
    return adopt_at(std::move(handle), stream, position);
}

FB_HANDLE* fb_attach_memory(const void* bytes, std::int32_t size) {
    if (!initialised_or_record()) return nullptr;
    if ((bytes == nullptr && size != 0) || size < 0) {
        record(FB_BAD_PARAM);
        return nullptr;
    }
    std::unique_ptr<FB_HANDLE> handle = new_handle('r');
    if (!handle) return nullptr;
    // A stream in memory that is only ever read: the bytes are not changed.
    static char no_bytes[1];
    void* start = bytes != nullptr ? const_cast<void*>(bytes) : no_bytes;
    std::FILE* stream = fmemopen(start, static_cast<std::size_t>(size), "rb");
    if (stream == nullptr) {
        record(FB_NOMEM);
        return nullptr;
    }
    return adopt_at(std::move(handle), stream, 0);
}

STATUS fb_close(FB_HANDLE* handle) {
    if (!initialised_or_record()) return FB_NOT_INIT;
    if (handle == nullptr) return record(FB_BAD_PARAM);
#ifndef FB_READ_ONLY_BUILD
    if (handle->mode == 'w') {
        STATUS status = fb_drain(handle);
        if (status != 0) return status;
    }
#endif
    if (handle->stream != nullptr) {
        std::FILE* stream = handle->stream;
        // The run-time library releases the stream even when closing fails, so
        // it is never closed a second time. See decisions: FB failed close.
        handle->stream = nullptr;
        if (std::fclose(stream) != 0) return record(FB_ACCESS_ERROR);
    }
    delete handle;
    --open_handles;
    return record(0);
}

void fb_discard(FB_HANDLE* handle) {
    if (handle == nullptr) return;
    if (handle->stream != nullptr) std::fclose(handle->stream);
    delete handle;
    --open_handles;
}

STATUS fb_seek(FB_HANDLE* handle, std::int32_t target) {
    if (!initialised_or_record()) return FB_NOT_INIT;
    if (handle == nullptr) return record(FB_BAD_PARAM);
    if (handle->mode == 'r') {
        std::int32_t first = handle->offset - handle->count;
        if (first <= target && target < handle->offset) {
            handle->pos = static_cast<std::int16_t>(target - first);
            return record(0);
        }
    }
#ifndef FB_READ_ONLY_BUILD
    else {
        std::int64_t window_end = static_cast<std::int64_t>(handle->offset) + buffer_size;
        if (handle->offset <= target && target < window_end) {
            handle->pos = static_cast<std::int16_t>(target - handle->offset);
            return record(0);
        }
        if (handle->count > 0) {
            STATUS status = fb_drain(handle);
            if (status != 0) return status;
        }
    }
#endif
    if (!place_stream(handle, target)) return record(FB_ACCESS_ERROR);
    handle->count = handle->pos = 0;
    handle->offset = target;
    return record(0);
}

std::int32_t fb_tell(FB_HANDLE* handle) {
    if (!initialised_or_record()) return -1;
    if (handle == nullptr) {
        record(FB_BAD_PARAM);
        return -1;
    }
    record(0);
    if (handle->mode == 'r') return handle->offset - handle->count + handle->pos;
    return handle->offset + handle->pos;
}

STATUS fb_flush(FB_HANDLE* handle) {
    if (!initialised_or_record()) return FB_NOT_INIT;
    if (handle == nullptr) return record(FB_BAD_PARAM);
    if (handle->mode == 'r') {
        fb_refill(handle);
        return fb_last_status;
    }
#ifdef FB_READ_ONLY_BUILD
    return record(FB_BAD_PARAM);
#else
    return fb_drain(handle);
#endif
}

std::int32_t fb_read(FB_HANDLE* handle, void* destination, std::int32_t n) {
    if (!initialised_or_record()) return 0;
    if (handle == nullptr || destination == nullptr || handle->mode != 'r' || n <= 0) {
        record(FB_BAD_PARAM);
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(destination);
    std::int32_t avail = handle->count - handle->pos;
    if (n <= avail) {
        std::memcpy(out, handle->buffer.get() + handle->pos, static_cast<std::size_t>(n));
        handle->pos = static_cast<std::int16_t>(handle->pos + n);
        record(0);
        return n;
    }
    std::memcpy(out, handle->buffer.get() + handle->pos, static_cast<std::size_t>(avail));
    handle->pos = handle->count;
    // What the buffer cannot give comes straight from the stream, without a
    // second copy.
    auto rest = static_cast<std::size_t>(n - avail);
    if (!place_stream(handle, handle->offset)) {
        handle->count = handle->pos = 0;
        record(FB_ACCESS_ERROR);
        return avail;
    }
    std::size_t got = read_stream(handle, out + avail, rest);
    if (handle->offset + static_cast<std::int64_t>(got) > largest_offset) {
        handle->count = handle->pos = 0;
        handle->stream_pos = -1;
        record(FB_ACCESS_ERROR);
        return avail;
    }
    handle->offset += static_cast<std::int32_t>(got);
    if (got < rest) {
        record(std::feof(handle->stream) ? FB_EOF : FB_ACCESS_ERROR);
        handle->count = handle->pos = 0;
        return avail + static_cast<std::int32_t>(got);
    }
    fb_refill(handle);
    record(0);
    return n;
}

int fb_getc(FB_HANDLE* handle) {
    if (!initialised_or_record()) return -1;
    if (handle == nullptr || handle->mode != 'r') {
        record(FB_BAD_PARAM);
        return -1;
    }
    if (handle->pos >= handle->count && fb_refill(handle) == 0) return -1;
    record(0);
    return handle->buffer[static_cast<std::size_t>(handle->pos++)];
}

// See decisions: FB buffered bytes read in place.
std::int32_t fb_buffered(FB_HANDLE* handle, const std::uint8_t** bytes) {
    if (!initialised_or_record()) return 0;
    if (handle == nullptr || bytes == nullptr || handle->mode != 'r') {
        record(FB_BAD_PARAM);
        return 0;
    }
    record(0);
    *bytes = handle->buffer.get() + handle->pos;
    return handle->count - handle->pos;
}

#ifdef FB_READ_ONLY_BUILD

STATUS fb_write(FB_HANDLE*, const void*, std::int32_t) {
    if (!initialised_or_record()) return FB_NOT_INIT;
    return record(FB_READ_ONLY);
}

STATUS fb_putc(FB_HANDLE*, int) {
    if (!initialised_or_record()) return FB_NOT_INIT;
    return record(FB_READ_ONLY);
}

#else

STATUS fb_write(FB_HANDLE* handle, const void* source, std::int32_t n) {
    if (!initialised_or_record()) return FB_NOT_INIT;
    if (handle == nullptr || source == nullptr || handle->mode != 'w' || n <= 0) {
        return record(FB_BAD_PARAM);
    }
    // Room is counted from the furthest byte in use, so that a seek forward
    // inside the window can never push a copy past the end of the buffer.
    // See decisions: FB write position.
    std::int32_t end = std::max(handle->count, handle->pos);
    if (static_cast<std::int64_t>(handle->offset) + end + n > largest_offset) {
        return record(FB_ACCESS_ERROR);
    }
    if (n < buffer_size - end) {
        fill_gap(handle);
        std::memcpy(handle->buffer.get() + handle->pos, source, static_cast<std::size_t>(n));
        handle->pos = static_cast<std::int16_t>(handle->pos + n);
        handle->count = std::max(handle->count, handle->pos);
        return record(0);
    }
    STATUS status = fb_drain(handle);
    if (status != 0) return status;
    if (!place_stream(handle, handle->offset)) return record(FB_ACCESS_ERROR);
    std::size_t put = write_stream(handle, source, static_cast<std::size_t>(n));
    handle->offset += static_cast<std::int32_t>(put);
    if (put < static_cast<std::size_t>(n)) return record(FB_ACCESS_ERROR);
    return record(0);
}

STATUS fb_putc(FB_HANDLE* handle, int byte) {
    if (!initialised_or_record()) return FB_NOT_INIT;
    if (handle == nullptr || handle->mode != 'w') return record(FB_BAD_PARAM);
    // Only a buffer without room at pos is drained; a full buffer after a seek
    // back still takes the byte where the handle stands. See decisions: FB write
    // position.
    if (handle->pos >= buffer_size) {
        STATUS status = fb_drain(handle);
        if (status != 0) return status;
    }
    if (static_cast<std::int64_t>(handle->offset) + handle->pos + 1 > largest_offset) {
        return record(FB_ACCESS_ERROR);
    }
    fill_gap(handle);
    handle->buffer[static_cast<std::size_t>(handle->pos++)] = static_cast<std::uint8_t>(byte);
    handle->count = std::max(handle->count, handle->pos);
    return record(0);
}

#endif

const char* fb_message(STATUS code) {
    return status_lookup(MODULE_FB, fb_messages, code);
}
