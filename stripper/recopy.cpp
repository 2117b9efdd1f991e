#include "stripper/recopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/depend.h"
#include "common/fb.h"
#include "common/status.h"
#include "stripper/breaks_held.h"
#include "stripper/mf.h"
#include "stripper/rebuilt_ranges.h"
#include "stripper/strip_report.h"
#include "stripper/write_back.h"
#include "stripper/xattrs.h"

namespace {

constexpr std::uint32_t counter_limit = 0x100000;  // five hexadecimal digits
// What one mf_read takes at most.
constexpr std::uint16_t read_piece = 32768;

std::uint32_t temp_counter = 0;
char temp_name[4096];

// The half-written recopy file, known to the break handler; see decisions:
// picscrub-safe-recopy.
char pending_temp[4096];
volatile std::sig_atomic_t pending_active = 0;

// The copy buffer: the file system takes large writes far more cheaply, and a
// piece this size goes from here to the file in one write, past the file
// buffer and the unbuffered stream; see decisions: picscrub-recopy-buffer.
constexpr std::size_t copy_room_size = 256 * 1024;
std::uint8_t copy_room[copy_room_size];

// Cleared for the rest of the run once the kernel could not copy between two
// files: the bytes then go through the copy room.
bool kernel_copy = true;

// The directory part of path, with its trailing '/', or "" for a bare name.
std::string directory_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return {};
    return std::string(path, static_cast<std::size_t>(slash - path + 1));
}

bool name_exists(const char* name) {
    struct stat info;
    // A dangling link still occupies the name.
    return lstat(name, &info) == 0 || errno != ENOENT;
}

// The candidate "$$$NNNNN.$$$" beside path from the next counter value, into
// temp_name; nullptr when the name would not fit. The counter wraps from FFFFFh
// to 0, and the name made from FFFFFh is skipped.
const char* next_temp_candidate(const std::string& directory) {
    std::uint32_t value = temp_counter;
    temp_counter = (temp_counter + 1) % counter_limit;
    if (value == counter_limit - 1) {
        value = temp_counter;
        temp_counter = (temp_counter + 1) % counter_limit;
    }
    int length = std::snprintf(temp_name, sizeof temp_name, "%s$$$%05lX.$$$", directory.c_str(),
                               static_cast<unsigned long>(value));
    // A cut name would be some other file's name.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof temp_name) return nullptr;
    return temp_name;
}

void forget_temp() {
    pending_active = 0;
    pending_temp[0] = '\0';
}

// Removes a new output file that could not be set up.
void drop_output(const char* name) {
    BREAKS_HELD held;
    forget_temp();
    unlink(name);
}

// Creates a temporary file exclusively and never through a link; it is known
// to the break handler from the moment it exists. -1 with errno in *error on
// failure.
int create_temp(const char* name, int* error) {
    BREAKS_HELD held;
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    *error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        std::snprintf(pending_temp, sizeof pending_temp, "%s", name);
        pending_active = 1;
    }
    return fd;
}

// Wraps the open output fd, empty and at offset 0, in an FB write handle. The
// stream is unbuffered: the file buffer gathers small pieces and large ones go
// straight to the file. On failure the descriptor is closed and nullptr
// returned, with the status to report in *failure, or 0 and the system's cause
// in *error.
FB_HANDLE* wrap_output(int fd, STATUS* failure, int* error) {
    *failure = 0;
    *error = 0;
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        *error = errno;
        close(fd);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    FB_HANDLE* handle = fb_attach_at(stream, 'w', 0);
    if (handle == nullptr) {
        *failure = fb_last_status;
        std::fclose(stream);
    }
    return handle;
}

// Gives the new file the old one's permission bits and times; the owner and
// group it got at its creation. The mode comes last but one: writing may have
// cleared set-id bits. A new file is made 0600, so its mode is set at once; a
// file rewritten in place is looked at first, since it mostly kept its mode.
bool apply_meta(int fd, const FILE_META& meta, bool in_place) {
    bool ok = true;
    struct stat now;
    if (!in_place || fstat(fd, &now) != 0 || (now.st_mode & 07777) != (meta.info.st_mode & 07777)) {
        ok = fchmod(fd, meta.info.st_mode & 07777) == 0;
    }
    const struct timespec times[2] = {meta.info.st_atim, meta.info.st_mtim};
    return futimens(fd, times) == 0 && ok;
}

// Drops the half-written temporary file after a failure in safe mode: the old
// file is still complete, so it holds nothing of value.
void drop_temp() {
    if (pending_active) unlink(pending_temp);
    forget_temp();
}

// A link is followed, so that the picture it names is stripped and the link
// stays a link; see decisions: picscrub-links. Whether path is a link was
// found when the file was opened.
std::string replaced_file(const char* path, bool through_link) {
    if (through_link) {
        char* resolved = realpath(path, nullptr);
        if (resolved != nullptr) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

class RECOPY {
  public:
    RECOPY(const char* path, std::uint32_t size, const FILE_META& meta,
           const STRIP_SETTINGS& settings, const RECOPY_SOURCE* source)
        : path_(path),
          target_(replaced_file(path, meta.through_link)),
          size_(size),
          meta_(meta),
          settings_(settings),
          source_(source) {}
    ~RECOPY() {
        if (output_ != nullptr) close_output();
    }

    int run();

  private:
    void report(STATUS status) { strip_report(settings_.err, status); }
    int open_output();
    int open_in_place();
    bool give_identity(int fd);
    bool wrap(int fd, const std::string& name);
    bool give_attributes(int fd, bool only_missing);
    int fail_write(int error);
    void close_memory_file();
    // The file being written: the temporary file, or the old file in place.
    const std::string& output_name() const { return settings_.overwrite ? target_ : temp_; }
    int fail_copy(STATUS status);
    int fail_source();
    int copy_memory_file();
    int copy_source();
    STATUS close_output();
    int finish_output();

    const char* path_;
    std::string target_;  // the file that is replaced: path, or what its link points to
    std::uint32_t size_;
    const FILE_META& meta_;
    const STRIP_SETTINGS& settings_;
    const RECOPY_SOURCE* source_;
    FB_HANDLE* output_ = nullptr;
    int output_fd_ = -1;  // output_'s descriptor, for the metadata
    std::string temp_;
};

// -o: the old file is emptied and rewritten in place, so its owner, group,
// extended attributes and hard links stay as they were; see decisions:
// picscrub-overwrite. Only in this mode may the disk share become the sole copy
// of the data; see decisions: picscrub-keep-disk.
int RECOPY::open_in_place() {
    mf_keep_disk = 1;
    // Not waiting on a FIFO put there meanwhile; the file must still be the one
    // that was read, or nothing is written. Then the writes may wait: F_SETFL
    // with 0 clears O_NONBLOCK, the only flag of the open that it changes.
    int fd = open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    struct stat now;
    if (fd >= 0 && fstat(fd, &now) != 0) error = errno;
    if (error == 0 && (now.st_dev != meta_.info.st_dev || now.st_ino != meta_.info.st_ino)) {
        close(fd);
        std::fprintf(settings_.err,
                     "ERROR: Cannot rewrite file %s: it was replaced during the run\n", path_);
        mf_keep_disk = 0;
        mf_close();
        return STRIP_ERROR;
    }
    if (error == 0 && (fcntl(fd, F_SETFL, 0) != 0 || ftruncate(fd, 0) != 0)) {
        error = errno;
    }
    if (error != 0) {
        // Nothing has been written: the old file is as it was.
        if (fd >= 0) close(fd);
        strip_system_error(settings_.err, "Cannot rewrite file", path_, error);
        mf_keep_disk = 0;
        mf_close();
        return STRIP_ERROR;
    }
    if (!wrap(fd, target_)) {
        close_memory_file();
        return STRIP_ERROR;
    }
    return STRIP_OK;
}

// Closes the memory file after a failure; once -o has emptied the old file,
// says where the rebuilt picture is, or that it is gone.
void RECOPY::close_memory_file() {
    mf_close();
    if (!settings_.overwrite) return;
    if (const char* kept = mf_kept_disk_name()) {
        std::fprintf(settings_.err, "   The rebuilt picture is kept in %s.\n", kept);
    } else {
        std::fprintf(settings_.err, "   The rebuilt picture was held in memory only; %s is lost.\n",
                     path_);
    }
}

// The temporary file takes the old file's owner, group and extended
// attributes before any data, so that a file which cannot be what the old one
// was is refused at once; see decisions: picscrub-file-rights.
bool RECOPY::give_identity(int fd) {
    if (fchown(fd, meta_.info.st_uid, meta_.info.st_gid) != 0) {
        strip_owner_error(settings_.err, meta_.info.st_uid, meta_.info.st_gid, path_, errno);
        return false;
    }
    return give_attributes(fd, false);
}

// Makes output_ over the open output fd; false with the cause reported.
bool RECOPY::wrap(int fd, const std::string& name) {
    STATUS failure = 0;
    int error = 0;
    output_ = wrap_output(fd, &failure, &error);
    if (output_ != nullptr) {
        output_fd_ = fd;
        return true;
    }
    if (error != 0) {
        strip_system_error(settings_.err, STRIP_CANNOT_OPEN, name, error);
    } else {
        report(failure);
    }
    return false;
}

// All attributes, or (after the data) only those the file no longer has.
bool RECOPY::give_attributes(int fd, bool only_missing) {
    std::string failed;
    int error = 0;
    const bool given = only_missing ? xattrs_restore_missing(fd, meta_.xattrs, &failed, &error)
                                    : xattrs_copy(fd, meta_.xattrs, &failed, &error);
    if (given) return true;
    std::fprintf(settings_.err, "ERROR: Cannot copy attribute %s of %s: %s\n", failed.c_str(),
                 path_, std::strerror(error));
    return false;
}

int RECOPY::open_output() {
    if (settings_.overwrite) return open_in_place();
    // A failed query (-1) compares as the largest unsigned value, so it never
    // stops the recopy.
    if (static_cast<std::uint32_t>(depend_disk_free(target_.c_str())) < size_) {
        std::fputs("   ERROR: Insufficient space on disk for recopy. Try using -o\n",
                   settings_.err);
        mf_close();
        return STRIP_ERROR;
    }
    // The exclusive creation is the existence test: a name that is taken
    // (a dangling link too) moves on to the next one.
    const std::string directory = directory_of(target_.c_str());
    int fd = -1;
    int error = EEXIST;
    std::uint32_t attempt = 0;
    for (; attempt < counter_limit - 1 && fd < 0 && error == EEXIST; ++attempt) {
        const char* name = next_temp_candidate(directory);
        if (name == nullptr) break;
        temp_ = name;
        fd = create_temp(name, &error);
    }
    if (fd < 0) {
        // Every name taken: none is left to name.
        if (temp_.empty() || (error == EEXIST && attempt == counter_limit - 1)) {
            temp_ = directory + "$$$NNNNN.$$$";
        }
        if (error == ENOSPC || error == EDQUOT) strip_note_critical();
        strip_system_error(settings_.err, "Cannot create file", temp_, error);
        mf_close();
        return STRIP_ERROR;
    }
    if (!give_identity(fd)) {
        close(fd);
        drop_output(temp_.c_str());
        mf_close();
        return STRIP_ERROR;
    }
    if (!wrap(fd, temp_)) {
        drop_output(temp_.c_str());
        mf_close();
        return STRIP_ERROR;
    }
    return STRIP_OK;
}

// Closes the output; after a failed close the handle is let go of, as nothing
// more can be written to it.
STATUS RECOPY::close_output() {
    STATUS status = fb_close(output_);
    if (status != 0) fb_discard(output_);
    output_ = nullptr;
    output_fd_ = -1;
    return status;
}

int RECOPY::fail_copy(STATUS status) {
    report(status);
    close_output();
    close_memory_file();
    if (!settings_.overwrite) drop_temp();
    return STRIP_ERROR;
}

// A write to the output failed: the system's cause, then as fail_copy.
int RECOPY::fail_write(int error) {
    strip_note_critical();
    strip_system_error(settings_.err, "Cannot write file", output_name(), error != 0 ? error : EIO);
    if (output_ != nullptr) close_output();
    close_memory_file();
    if (!settings_.overwrite) drop_temp();
    return STRIP_ERROR;
}

// Reading the input's ranges failed, or the input changed (the cause is
// printed): as fail_copy.
int RECOPY::fail_source() {
    close_output();
    close_memory_file();
    drop_temp();
    return STRIP_ERROR;
}

int RECOPY::run() {
    int result = open_output();
    if (result != STRIP_OK) return result;

    std::fputs("Recopying... ", settings_.out);
    result = source_ != nullptr ? copy_source() : copy_memory_file();
    if (result != STRIP_OK) return result;
    std::fputs("done.\n", settings_.out);
    return finish_output();
}

// The pieces go straight to the output's descriptor, past its file buffer,
// which stays empty; the input must not have changed since it was opened.
int RECOPY::copy_source() {
    const RANGE_COPY_RESULT copy = copy_rebuilt_ranges(
        source_->input_fd, output_fd_, *source_->ranges, copy_room, copy_room_size, &kernel_copy);
    switch (copy.end) {
        case RANGE_COPY_END::DONE:
            break;
        case RANGE_COPY_END::WRITE_FAILED:
            return fail_write(copy.error);
        case RANGE_COPY_END::READ_FAILED:
            strip_system_error(settings_.err, STRIP_CANNOT_READ, path_, copy.error);
            return fail_source();
        case RANGE_COPY_END::INPUT_CUT:
            rebuilt_input_cut(source_->input_fd, meta_.info, path_, settings_.err);
            return fail_source();
    }
    if (!rebuilt_input_unchanged(source_->input_fd, meta_.info, path_, settings_.err)) {
        return fail_source();
    }
    return STRIP_OK;
}

int RECOPY::copy_memory_file() {
    WRITE_BACK write_back(output_fd_);
    std::uint32_t left = size_;
    while (left > 0) {
        const std::uint32_t chunk = std::min<std::uint32_t>(left, copy_room_size);
        for (std::uint32_t filled = 0; filled < chunk;) {
            const auto piece =
                static_cast<std::uint16_t>(std::min<std::uint32_t>(chunk - filled, read_piece));
            std::uint16_t got = 0;
            STATUS status = mf_read(copy_room + filled, piece, &got);
            if (status != 0) return fail_copy(status);
            filled += piece;
        }
        errno = 0;
        STATUS status = fb_write(output_, copy_room, static_cast<std::int32_t>(chunk));
        if (status != 0) return fail_write(fb_last_errno != 0 ? fb_last_errno : errno);
        left -= chunk;
        write_back.written(size_ - left);
    }
    return STRIP_OK;
}

// Once every byte is in, the output still open takes its metadata, is closed,
// and (in the safe copy) takes the old file's place.
int RECOPY::finish_output() {
    errno = 0;
    STATUS status = fb_flush(output_);
    if (status != 0) return fail_write(fb_last_errno != 0 ? fb_last_errno : errno);

    // Writing may drop attributes such as a file capability, so those are
    // given back once the data is in; the metadata goes onto the new file
    // before it takes the old one's place, so the path never shows the new data
    // with the wrong times, mode or attributes.
    const bool given = give_attributes(output_fd_, true);
    const bool meta_ok = given && apply_meta(output_fd_, meta_, settings_.overwrite);

    errno = 0;
    status = close_output();
    if (status != 0) return fail_write(fb_last_errno != 0 ? fb_last_errno : errno);
    mf_keep_disk = 0;
    status = mf_close();
    if (status != 0) {
        report(status);
        if (!settings_.overwrite) drop_temp();
        return STRIP_ERROR;
    }
    if (!given) {
        if (!settings_.overwrite) drop_temp();
        return STRIP_ERROR;
    }

    if (!settings_.overwrite) {
        // One atomic rename replaces the old file: the path holds either the
        // complete old file or the complete new one; see decisions:
        // picscrub-safe-recopy.
        if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            drop_temp();
            std::fprintf(settings_.err,
                         "   FATAL ERROR: Cannot move %s to %s: %s; %s is unchanged.\n",
                         temp_.c_str(), path_, std::strerror(error), path_);
            return STRIP_ERROR;
        }
        forget_temp();
    }
    if (!meta_ok) {
        std::fputs("ERROR: Error setting timestamp of recopied file!\n", settings_.err);
        return STRIP_ERROR;
    }
    return STRIP_OK;
}

}  // namespace

int recopy_output(const char* path, std::uint32_t new_size, const FILE_META& meta,
                  const STRIP_SETTINGS& settings, const RECOPY_SOURCE* source) {
    RECOPY recopy(path, new_size, meta, settings, source);
    return recopy.run();
}

const char* strip_temp_name(const char* path) {
    const std::string directory = directory_of(path);
    for (std::uint32_t tries = 0; tries < counter_limit - 1; ++tries) {
        const char* name = next_temp_candidate(directory);
        if (name == nullptr) return nullptr;
        if (!name_exists(name)) return name;
    }
    return nullptr;
}

void strip_break_cleanup() {
    if (pending_active) unlink(pending_temp);
}
