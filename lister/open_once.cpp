// One file opened once, relative to its directory: one openat, one fstat and
// one read of the first block, which identification and listing then share.
// See decisions: one open per file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "lister/driver.h"
#include "platform/posix/held_file.h"

namespace {

// The first block: enough for every header the readers ask for, the same
// size as the readers' own buffering.
constexpr std::size_t FIRST_BLOCK = 4096;

// Closes the descriptor and ends the hold however the listing ends.
class HOLD {
  public:
    explicit HOLD(int fd) : fd_(fd) {}
    ~HOLD() {
        platform_hold_file(nullptr);
        close(fd_);
    }
    HOLD(const HOLD&) = delete;
    HOLD& operator=(const HOLD&) = delete;

  private:
    int fd_;
};

}  // namespace

void list_one_file_at(int directory, const char* entry, const char* name) {
    // O_NONBLOCK: a pipe put in the file's place cannot block the open.
    const int fd = openat(directory, entry, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Whatever went wrong, the path by name reports it as it always has.
        list_one_file(name);
        return;
    }
    HOLD hold(fd);
    struct stat info;
    std::uint8_t start[FIRST_BLOCK];
    ssize_t got = -1;
    // Anything but a plain file below 2 GiB goes the path by name too, which
    // gives its message. See decisions: files of 2 GiB.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= INT32_MAX) {
        got = read(fd, start, sizeof start);
    }
    if (got < 0) {
        list_one_file(name);
        return;
    }
    const HELD_FILE held{name, fd, info.st_size, start, static_cast<std::size_t>(got)};
    platform_hold_file(&held);
    list_regular_file(name);
}
