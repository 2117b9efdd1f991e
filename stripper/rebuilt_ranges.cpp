#include "stripper/rebuilt_ranges.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "stripper/strip_report.h"
#include "stripper/write_back.h"

void REBUILT_RANGES::add_made(const void* bytes, std::size_t count) {
    if (count == 0) return;
    const auto offset = static_cast<std::uint32_t>(made_.size());
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    made_.insert(made_.end(), first, first + count);
    if (!pieces_.empty() && pieces_.back().made) {
        pieces_.back().length += static_cast<std::uint32_t>(count);
    } else {
        pieces_.push_back({offset, static_cast<std::uint32_t>(count), true});
    }
}

void REBUILT_RANGES::add_input(std::uint32_t offset, std::uint32_t length) {
    if (length == 0) return;
    if (!pieces_.empty() && !pieces_.back().made &&
        pieces_.back().from + pieces_.back().length == offset) {
        pieces_.back().length += length;
    } else {
        pieces_.push_back({offset, length, false});
    }
}

namespace {

// Input ranges shorter than this are read through the room with the bytes
// around them: a kernel copy costs a call of its own.
constexpr std::uint32_t kernel_copy_least = 64 * 1024;

// The errors with which the kernel says it cannot copy between these two
// files; the bytes then go through the process.
bool kernel_cannot_copy(int error) {
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
           error == ETXTBSY || error == EBADF || error == EPERM;
}

class RANGE_WRITER {
  public:
    RANGE_WRITER(int in, int out, std::uint8_t* room, std::size_t room_size, bool* kernel_copy)
        : in_(in),
          out_(out),
          room_(room),
          room_size_(room_size),
          kernel_copy_(kernel_copy),
          write_back_(out) {}

    bool made(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            if (filled_ == room_size_ && !flush()) return false;
            const std::size_t piece = std::min(count, room_size_ - filled_);
            std::memcpy(room_ + filled_, bytes, piece);
            filled_ += piece;
            bytes += piece;
            count -= piece;
        }
        return true;
    }

    bool input(off_t offset, std::uint32_t length) {
        if (length >= kernel_copy_least && *kernel_copy_) {
            if (!flush()) return false;
            std::uint32_t copied = 0;
            if (!kernel_copy(offset, length, &copied)) return false;
            offset += copied;
            length -= copied;
        }
        while (length > 0) {
            if (filled_ == room_size_ && !flush()) return false;
            const std::size_t want = std::min<std::size_t>(length, room_size_ - filled_);
            const ssize_t got = pread(in_, room_ + filled_, want, offset);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return stop(RANGE_COPY_END::READ_FAILED, errno);
            if (got == 0) return stop(RANGE_COPY_END::INPUT_CUT, 0);
            filled_ += static_cast<std::size_t>(got);
            offset += got;
            length -= static_cast<std::uint32_t>(got);
        }
        return true;
    }

    bool flush() {
        std::size_t done = 0;
        while (done < filled_) {
            const ssize_t put = pwrite(out_, room_ + done, filled_ - done, written_);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return stop(RANGE_COPY_END::WRITE_FAILED, put < 0 ? errno : EIO);
            done += static_cast<std::size_t>(put);
            written_ += put;
        }
        filled_ = 0;
        write_back_.written(written_);
        return true;
    }

    RANGE_COPY_RESULT result() const { return result_; }

  private:
    // Copies what it can of the range inside the kernel; *copied says how much.
    // Where the kernel cannot copy between the files, true with the rest left
    // to the room (and kernel copies off for the run). Each call ends on a
    // write-back step, so that the disk writes while the rest is copied.
    bool kernel_copy(off_t offset, std::uint32_t length, std::uint32_t* copied) {
        while (*copied < length) {
            off_t from = offset + *copied;
            const auto to_step =
                static_cast<std::size_t>(write_back_step - written_ % write_back_step);
            const std::size_t want = std::min<std::size_t>(length - *copied, to_step);
            const ssize_t moved = copy_file_range(in_, &from, out_, &written_, want, 0);
            if (moved < 0 && errno == EINTR) continue;
            if (moved < 0 && kernel_cannot_copy(errno)) {
                *kernel_copy_ = false;
                return true;
            }
            if (moved < 0) return stop(RANGE_COPY_END::WRITE_FAILED, errno);
            if (moved == 0) return stop(RANGE_COPY_END::INPUT_CUT, 0);
            *copied += static_cast<std::uint32_t>(moved);
            write_back_.written(written_);
        }
        return true;
    }

    bool stop(RANGE_COPY_END end, int error) {
        result_ = {end, error};
        return false;
    }

    int in_;
    int out_;
    std::uint8_t* room_;
    std::size_t room_size_;
    bool* kernel_copy_;
    std::size_t filled_ = 0;
    off_t written_ = 0;
    WRITE_BACK write_back_;
    RANGE_COPY_RESULT result_;
};

}  // namespace

RANGE_COPY_RESULT copy_rebuilt_ranges(int in, int out, const REBUILT_RANGES& ranges,
                                      std::uint8_t* room, std::size_t room_size,
                                      bool* kernel_copy) {
    RANGE_WRITER writer(in, out, room, room_size, kernel_copy);
    for (const REBUILT_PIECE& piece : ranges.pieces()) {
        const bool ok = piece.made ? writer.made(ranges.made_bytes() + piece.from, piece.length)
                                   : writer.input(piece.from, piece.length);
        if (!ok) return writer.result();
    }
    writer.flush();
    return writer.result();
}

bool rebuilt_input_unchanged(int in, const struct stat& before, const char* path, std::FILE* err) {
    struct stat now;
    if (fstat(in, &now) != 0) {
        strip_system_error(err, STRIP_CANNOT_READ, path, errno);
        return false;
    }
    const auto same_time = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    // The change time moves too when the file is only renamed, removed or
    // given other rights, which leave its bytes as they were.
    if (now.st_size == before.st_size && same_time(now.st_mtim, before.st_mtim)) {
        return true;
    }
    std::fprintf(err, "ERROR: Cannot replace file %s: it was changed during the run\n", path);
    return false;
}

void rebuilt_input_cut(int in, const struct stat& before, const char* path, std::FILE* err) {
    if (rebuilt_input_unchanged(in, before, path, err)) {
        strip_system_error(err, STRIP_CANNOT_READ, path, EIO);
    }
}
