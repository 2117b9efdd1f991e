#include "platform/posix/held_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

const HELD_FILE* held = nullptr;

// One view's position; the file itself is shared.
struct VIEW {
    const HELD_FILE* file;
    std::int64_t position;
    char buffer[1024];
};

ssize_t view_read(void* cookie, char* buffer, std::size_t size) {
    VIEW* view = static_cast<VIEW*>(cookie);
    const HELD_FILE& file = *view->file;
    // Within the first block: no system call (stdio asks again for the rest).
    if (view->position < static_cast<std::int64_t>(file.start_length)) {
        const auto at = static_cast<std::size_t>(view->position);
        const std::size_t done = std::min(size, file.start_length - at);
        std::memcpy(buffer, file.start + at, done);
        view->position += static_cast<std::int64_t>(done);
        return static_cast<ssize_t>(done);
    }
    // Past it the file itself answers, up to the size fstat gave.
    if (view->position >= file.size) return 0;
    const ssize_t got = pread(file.fd, buffer, size, view->position);
    if (got > 0) view->position += got;
    return got;
}

int view_seek(void* cookie, off64_t* offset, int whence) {
    VIEW* view = static_cast<VIEW*>(cookie);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = view->position;
    if (whence == SEEK_END) base = view->file->size;
    const std::int64_t target = base + *offset;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    view->position = target;
    *offset = target;
    return 0;
}

// The holder owns the descriptor; a view only lets go of its position.
int view_close(void* cookie) {
    delete static_cast<VIEW*>(cookie);
    return 0;
}

}  // namespace

void platform_hold_file(const HELD_FILE* file) {
    held = file;
}

const HELD_FILE* platform_held(const char* name) {
    if (held == nullptr || name == nullptr || std::strcmp(name, held->name) != 0) return nullptr;
    return held;
}

namespace {

std::FILE* make_view(VIEW** made) {
    // The buffer is left as it is: stdio fills it before reading from it.
    VIEW* view = new (std::nothrow) VIEW;
    if (view == nullptr) return nullptr;
    view->file = held;
    view->position = 0;
    const cookie_io_functions_t functions{view_read, nullptr, view_seek, view_close};
    std::FILE* stream = fopencookie(view, "rb", functions);
    if (stream == nullptr) {
        delete view;
        return nullptr;
    }
    // The view's own buffer: one allocation less per open.
    std::setvbuf(stream, view->buffer, _IOFBF, sizeof view->buffer);
    *made = view;
    return stream;
}

// The shared view lives as long as the program; it is never closed.
std::FILE* shared_stream = nullptr;
VIEW* shared_view = nullptr;

}  // namespace

std::FILE* platform_held_view(const char* name) {
    if (platform_held(name) == nullptr) return nullptr;
    VIEW* view = nullptr;
    return make_view(&view);
}

std::FILE* platform_held_shared_view(const char* name) {
    if (platform_held(name) == nullptr) return nullptr;
    if (shared_stream == nullptr) {
        shared_stream = make_view(&shared_view);
        return shared_stream;
    }
    // The seek to 0 drops whatever stdio holds of the last file (buffer and
    // pushed-back bytes); the flags go with clearerr.
    shared_view->file = held;
    shared_view->position = 0;
    if (std::fseek(shared_stream, 0, SEEK_SET) != 0) return nullptr;
    std::clearerr(shared_stream);
    return shared_stream;
}

std::FILE* platform_open_read(const char* name) {
    if (std::FILE* view = platform_held_view(name)) return view;
    return std::fopen(name, "rb");
}
