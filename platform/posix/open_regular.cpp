#include "platform/posix/open_regular.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::FILE* platform_stream_regular(int fd, struct stat* info, int* error) {
    *error = 0;
    if (fstat(fd, info) != 0) {
        *error = errno;
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(info->st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        *error = errno;
        close(fd);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

// One open, one fstat and the stream's own mode check: the name is looked up
// once, and the file that is checked is the file that is read. O_NONBLOCK
// stays set, since it changes nothing for a regular file.
// See decisions: regular input files opened once.
std::FILE* platform_open_regular(const char* path, std::int64_t* size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    int error = 0;
    std::FILE* stream = platform_stream_regular(fd, &info, &error);
    if (stream != nullptr) *size = static_cast<std::int64_t>(info.st_size);
    return stream;
}
