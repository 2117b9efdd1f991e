#include "stripper/strip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/fb.h"
#include "common/fb_owner.h"
#include "common/gif.h"
#include "common/status.h"
#include "common/status_texts.h"
#include "platform/posix/open_regular.h"
#include "platform/vm/vm.h"
#include "stripper/file_rights.h"
#include "stripper/input_map.h"
#include "stripper/mf.h"
#include "stripper/rebuilt_ranges.h"
#include "stripper/recopy.h"
#include "stripper/strip_report.h"
#include "stripper/xattrs.h"

namespace {

constexpr std::int32_t largest_file = 0x7FFFFFFF;
// What one mf_write takes at most from the stage.
constexpr std::size_t stage_limit = 32768;
// A sub-block in the stage: its length byte and at most 255 data bytes.
constexpr std::size_t sub_block_room = 256;
// The stage is the transfer area of the data segment, where the memory file
// moves it to EMS or XMS from; see decisions: picscrub-near-data.
static_assert(stage_limit <= VM_TRANSFER_BYTES);
// From this size on, a safe recopy whose memory file lies wholly in memory
// copies the rebuilt file from the input's ranges; a smaller file is not worth
// the extra calls. See decisions: picscrub-input-ranges.
constexpr std::uint32_t input_ranges_least = 1024 * 1024;

// True when the sub-block chain at the handle's position ends among the bytes
// its buffer already holds: such a chain (an extension, a small image) is read
// from there, and only a longer one is walked in the map.
bool chain_buffered(FB_HANDLE* handle) {
    const std::uint8_t* bytes = nullptr;
    const std::int32_t count = fb_buffered(handle, &bytes);
    for (std::int32_t at = 0; at < count; at += 1 + bytes[at]) {
        if (bytes[at] == 0) return true;
    }
    return false;
}

// The exit status of a failed GIF reader call.
int reader_exit(STATUS status) {
    return status == GIF_EARLY_EOF ? STRIP_EARLY_EOF : STRIP_ERROR;
}

// One file in the making: the settings, the open input and the count of bytes
// written to the memory file.
class REBUILD {
  public:
    REBUILD(const char* path, const STRIP_SETTINGS& settings)
        : path_(path), out_(settings.out), err_(settings.err), settings_(settings) {}
    // A file abandoned on the way closes here: the input (the handle once it
    // exists, the stream before that), then the memory file.
    ~REBUILD() {
        handle_.reset();
        stream_.reset();
        if (memory_open_) mf_close();
        if (source_fd_ >= 0) close(source_fd_);
    }
    REBUILD(const REBUILD&) = delete;
    REBUILD& operator=(const REBUILD&) = delete;

    int run();
    const STRIP_RESULT& result() const { return result_; }

  private:
    // A read error of the input names the system's cause; see decisions:
    // picscrub-true-causes.
    void report(STATUS status) {
        if (status == FB_ACCESS_ERROR && fb_last_errno != 0) {
            strip_system_error(err_, STRIP_CANNOT_READ, path_, fb_last_errno);
            return;
        }
        strip_report(err_, status);
    }
    bool read_attributes();
    void announce_skipped_scratch();

    // Rebuilt bytes are gathered and handed to the memory file in large pieces;
    // see decisions: picscrub-staged-writes.
    bool write(const void* bytes, std::size_t count) {
        if (by_ranges_) {
            ranges_.add_made(bytes, count);
            written_ += static_cast<std::uint32_t>(count);
            return !ranges_.over_limit() || to_memory_file();
        }
        const auto* from = static_cast<const std::uint8_t*>(bytes);
        while (count > 0) {
            if (staged_ == stage_limit && !flush()) return false;
            const std::size_t piece = std::min(count, stage_limit - staged_);
            std::memcpy(stage_ + staged_, from, piece);
            staged_ += piece;
            from += piece;
            count -= piece;
        }
        return true;
    }
    bool write_byte(std::uint8_t byte) { return write(&byte, 1); }
    bool to_memory_file();
    bool input_unchanged();

    // Every pending byte reaches the memory file before anything is printed, so
    // a failed write is reported exactly where an immediate one would be.
    bool flush() {
        if (staged_ == 0) return true;
        STATUS status = mf_write(stage_, static_cast<std::uint16_t>(staged_));
        if (status != 0) {
            report(status);
            staged_ = 0;
            return false;
        }
        written_ += static_cast<std::uint32_t>(staged_);
        staged_ = 0;
        return true;
    }

    // Prints on the output stream once the pending bytes are written; false
    // (with the failure reported) when they could not be.
    [[gnu::format(printf, 2, 3)]] bool say(const char* format, ...);

    // Reports a reader failure, unless a pending write fails first, as it would
    // have before the reader was asked.
    int fail(STATUS status, int exit_status) {
        if (!flush()) return STRIP_ERROR;
        report(status);
        return exit_status;
    }

    int open_input();
    int read_header();
    void print_screen_line();
    bool write_screen();
    int copy_table(bool global, int bits);
    int block_loop();
    int extension(int label);
    int image();
    int copy_sub_blocks();
    int read_sub_blocks(std::uint32_t* bytes, std::uint32_t* blocks);

    const char* path_;
    std::FILE* out_;
    std::FILE* err_;
    const STRIP_SETTINGS& settings_;

    STREAM_OWNER stream_;
    FB_OWNER handle_;
    // The memory file is open and not yet handed on to be closed.
    bool memory_open_ = false;
    std::uint32_t size_ = 0;
    std::uint32_t written_ = 0;
    bool changed_ = false;
    bool is89a_ = false;
    FILE_META meta_{};
    GIF_SCREEN screen_{};
    std::uint32_t images_ = 0;
    STRIP_RESULT result_;
    std::uint8_t* const stage_ = vm_transfer_bytes();
    std::size_t staged_ = 0;
    // The rebuilt file is kept as ranges of the input (see decisions:
    // picscrub-input-ranges) rather than in the memory file.
    bool by_ranges_ = false;
    REBUILT_RANGES ranges_;
    int input_fd_ = -1;   // the input's descriptor, owned by the stream
    int source_fd_ = -1;  // a descriptor of the input kept for the recopy
    // Chains kept as ranges are walked by their length bytes in a map of the
    // input; see decisions: picscrub-mapped-chains.
    INPUT_MAP map_;
};

// Writes the ranges gathered so far to the memory file, reading the input's
// bytes again, and goes on without ranges: the rebuilt file is too scattered.
bool REBUILD::to_memory_file() {
    by_ranges_ = false;
    for (const REBUILT_PIECE& piece : ranges_.pieces()) {
        for (std::uint32_t done = 0; done < piece.length;) {
            const auto count = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(piece.length - done, stage_limit));
            const void* from = ranges_.made_bytes() + piece.from + done;
            if (!piece.made) {
                const ssize_t got = pread(input_fd_, stage_, count, piece.from + done);
                if (got < 0) {
                    strip_system_error(err_, STRIP_CANNOT_READ, path_, errno);
                    return false;
                }
                if (got != count) {
                    rebuilt_input_cut(input_fd_, meta_.info, path_, err_);
                    return false;
                }
                from = stage_;
            }
            STATUS status = mf_write(from, count);
            if (status != 0) {
                report(status);
                return false;
            }
            done += count;
        }
    }
    ranges_.clear();
    return input_unchanged();
}

// The bytes read again must be those the block walk checked.
bool REBUILD::input_unchanged() {
    return rebuilt_input_unchanged(input_fd_, meta_.info, path_, err_);
}

bool REBUILD::say(const char* format, ...) {
    if (!flush()) return false;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(out_, format, arguments);
    va_end(arguments);
    return true;
}

// Opens path for binary reading if it is a regular file, and takes its status
// into *meta before anything reads it, so that the access time is the old
// file's own. Opening does not wait (a FIFO would block until a writer came),
// a device or FIFO is refused, and reading does not wait either; see
// decisions: picscrub-regular-files. On failure: nullptr, with errno in
// *error, or 0 for a file that is not a regular one.
std::FILE* open_regular(const char* path, FILE_META* meta, int* error) {
    *error = 0;
    // Whether the name is a link is learnt from the open itself; see decisions:
    // picscrub-links.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path, flags | O_NOFOLLOW);
    meta->through_link = fd < 0 && errno == ELOOP;
    if (meta->through_link) fd = open(path, flags);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    return platform_stream_regular(fd, &meta->info, error);
}

// The old file's extended attributes, for its replacement.
bool REBUILD::read_attributes() {
    int error = 0;
    if (xattrs_read(fileno(stream_.get()), &meta_.xattrs, &error)) return true;
    strip_system_error(err_, "Cannot read the extended attributes of", path_, error);
    return false;
}

// A scratch file of an earlier run may hold the only copy of a picture: said
// once per run, then left alone. See decisions: picscrub-scratch-names.
void REBUILD::announce_skipped_scratch() {
    static std::set<std::string> announced;
    for (const std::string& name : mf_scratch_skipped()) {
        if (!announced.insert(name).second) continue;
        std::fprintf(err_,
                     "WARNING: %s is left from an earlier run and may hold the only copy of a "
                     "picture; it is left alone and another scratch name taken\n",
                     name.c_str());
    }
}

int REBUILD::open_input() {
    int error = 0;
    stream_.reset(open_regular(path_, &meta_, &error));
    if (stream_ == nullptr) {
        // The system's cause; see decisions: picscrub-true-causes.
        if (error != 0) {
            strip_system_error(err_, STRIP_CANNOT_OPEN, path_, error);
        } else {
            std::fprintf(err_, "ERROR: Cannot open file %s: not a regular file\n", path_);
        }
        return STRIP_ERROR;
    }
    // The end of a regular file is its size: no seek is needed to find it.
    const off_t end = meta_.info.st_size;
    // Offsets and sizes are 32-bit throughout; see decisions: picscrub-2gib.
    if (end > largest_file) {
        std::fprintf(err_, "ERROR: %s is 2 GiB or larger; too large to process\n", path_);
        return STRIP_ERROR;
    }
    size_ = static_cast<std::uint32_t>(end);
    result_.old_size = size_;
    mf_keep_disk = 0;
    // Before any work: a file the user may not change, or whose replacement
    // could not be what it was, is refused untouched.
    if (!rights_allow(path_, meta_.info, settings_.overwrite, err_) || !read_attributes()) {
        return STRIP_ERROR;
    }
    const std::string& directory = settings_.disk_directory ? *settings_.disk_directory : "";
    STATUS status = mf_open(settings_.storage_mask, size_, directory.c_str());
    announce_skipped_scratch();
    if (status != 0) {
        report(status);
        return STRIP_ERROR;
    }
    memory_open_ = true;
    input_fd_ = fileno(stream_.get());
    by_ranges_ = !settings_.overwrite && size_ >= input_ranges_least && mf_shares().disk == 0;
    if (by_ranges_) map_.open(input_fd_, size_);
    return STRIP_OK;
}

int REBUILD::read_header() {
    // The stream stands at 0 and the file was measured: attaching costs no
    // system call, and the header comes from the handle's first block.
    handle_ = fb_attach_owned_at(stream_, 'r', 0);
    if (handle_ == nullptr) {
        report(fb_last_status);
        return STRIP_ERROR;
    }
    std::int32_t skipped = 0;
    const STATUS status = settings_.junk_scan ? gif_find_header(handle_.get(), &screen_, &skipped)
                                              : gif_read_header_fb(handle_.get(), &screen_);
    if (status != 0) {
        report(status);
        if (status == GIF_NOT_GIF) return STRIP_NOT_GIF;
        return reader_exit(status);
    }
    result_.leading_junk = static_cast<std::uint32_t>(skipped);
    if (skipped != 0) {
        std::fprintf(out_, "FYI: Skipped %lu leading junk bytes.\n",
                     static_cast<unsigned long>(skipped));
    }
    return STRIP_OK;
}

void REBUILD::print_screen_line() {
    std::fputs(is89a_ ? "GIF89A  " : "GIF87A  ", out_);
    std::fputc(screen_.has_global_table ? 'G' : '-', out_);
    if (is89a_) {
        std::fputc(screen_.global_sorted ? 'S' : '-', out_);
        std::fputc(screen_.aspect != 0 ? 'A' : '-', out_);
    } else {
        std::fputs("--", out_);
    }
    std::fprintf(out_, "%8ld  %5u x %5u @ ", static_cast<long>(size_),
                 static_cast<unsigned>(screen_.screen_width),
                 static_cast<unsigned>(screen_.screen_height));
    if (screen_.has_global_table) {
        std::fprintf(out_, "%3d", 1 << screen_.global_bits);
    } else {
        std::fputs("---", out_);
    }
    std::fprintf(out_, "   %s\n", path_);
}

bool REBUILD::write_screen() {
    if (!write("GIF", 3) || !write(is89a_ ? "89a" : "87a", 3)) return false;
    std::uint8_t packed = screen_.packed;
    std::uint8_t aspect = static_cast<std::uint8_t>(screen_.aspect);
    if (settings_.strict) {
        packed = screen_.has_global_table ? 0x80 : 0x00;
        packed |= ((screen_.color_resolution - 1) << 4) & 0x70;
        if (screen_.global_sorted) {
            if (is89a_) {
                packed |= 0x08;
            } else {
                if (!say("FYI: Ignoring illegal global color table sorted flag.\n   "))
                    return false;
                changed_ = true;
                result_.corrections.push_back({"global_table_sorted_flag", std::nullopt});
            }
        }
        packed |= (screen_.global_bits - 1) & 7;
        if (!is89a_) {
            if (aspect != 0) {
                if (!say("FYI: Ignoring illegal aspect ratio value.   \n")) return false;
                changed_ = true;
                result_.corrections.push_back({"aspect_ratio", std::nullopt});
            }
            aspect = 0;
        }
    }
    const std::uint8_t descriptor[7] = {
        static_cast<std::uint8_t>(screen_.screen_width & 0xFF),
        static_cast<std::uint8_t>(screen_.screen_width >> 8),
        static_cast<std::uint8_t>(screen_.screen_height & 0xFF),
        static_cast<std::uint8_t>(screen_.screen_height >> 8),
        packed,
        static_cast<std::uint8_t>(screen_.background),
        aspect,
    };
    return write(descriptor, sizeof descriptor);
}

int REBUILD::copy_table(bool global, int bits) {
    std::vector<std::uint8_t> table;
    STATUS status = global ? gif_read_global_table(handle_.get(), &table, 1 << bits)
                           : gif_read_local_table(handle_.get(), &table, 1 << bits);
    if (status != 0) return fail(status, reader_exit(status));
    if (!write(table.data(), table.size())) return STRIP_ERROR;
    return STRIP_OK;
}

int REBUILD::copy_sub_blocks() {
    // Counted in 32 bits: a 16-bit count of sub-blocks wraps on a large image;
    // see decisions: picscrub-block-count.
    std::uint32_t bytes = 0;
    std::uint32_t blocks = 0;
    // Kept as ranges, the chain is the input's bytes where it was read: one
    // range, taken once the chain is whole, and the stage is only scratch.
    const std::int32_t chain_start = by_ranges_ ? fb_tell(handle_.get()) : 0;
    SUB_BLOCK_CHAIN chain;
    if (by_ranges_ && !chain_buffered(handle_.get()) &&
        map_.walk_chain(static_cast<std::uint32_t>(chain_start), &chain)) {
        // Walked in the map: the handle goes on after the terminator.
        const STATUS status = fb_seek(handle_.get(), static_cast<std::int32_t>(chain.end));
        if (status != 0) return fail(status, reader_exit(status));
        bytes = chain.bytes;
        blocks = chain.blocks;
    } else {
        const int result = read_sub_blocks(&bytes, &blocks);
        if (result != STRIP_OK) return result;
    }
    if (by_ranges_) {
        // Each data sub-block and its length byte, and the terminator.
        const std::uint32_t length = bytes + blocks + 1;
        ranges_.add_input(static_cast<std::uint32_t>(chain_start), length);
        written_ += length;
        if (ranges_.over_limit() && !to_memory_file()) return STRIP_ERROR;
    }
    if (!say("%6luBY  %4luBL\n", static_cast<unsigned long>(bytes),
             static_cast<unsigned long>(blocks))) {
        return STRIP_ERROR;
    }
    return STRIP_OK;
}

// The chain read through the handle, sub-block by sub-block.
int REBUILD::read_sub_blocks(std::uint32_t* bytes, std::uint32_t* blocks) {
    for (;;) {
        // Each sub-block is read straight into the stage, behind its length
        // byte; it counts as written only once it is whole.
        if (stage_limit - staged_ < sub_block_room && !flush()) return STRIP_ERROR;
        std::uint8_t* room = stage_ + staged_;
        int size = 0;
        STATUS status = gif_read_sub_block_to(handle_.get(), room + 1, &size);
        if (status != 0) return fail(status, reader_exit(status));
        room[0] = static_cast<std::uint8_t>(size);
        if (!by_ranges_) staged_ += 1 + static_cast<std::size_t>(size);
        if (size == 0) return STRIP_OK;
        *bytes += static_cast<std::uint32_t>(size);
        ++*blocks;
    }
}

int REBUILD::extension(int label) {
    const std::uint8_t head[2] = {'!', static_cast<std::uint8_t>(label)};
    if (!write(head, 2)) return STRIP_ERROR;
    const char* name = nullptr;
    if (is89a_) {
        switch (label) {
            case 0x01:
                name = "Plain Text Extension Block";
                break;
            case 0xF9:
                name = "Graphic Control Extension Block";
                break;
            case 0xFE:
                name = "Comment Extension Block";
                break;
            case 0xFF:
                name = "Application Extension Block";
                break;
            default:
                break;
        }
    }
    bool printed = name != nullptr ? say("%s", name) : say("Type %3d Extension Block", label);
    if (!printed) return STRIP_ERROR;
    return copy_sub_blocks();
}

int REBUILD::image() {
    if (!write_byte(',')) return STRIP_ERROR;
    GIF_IMAGE image{};
    ++images_;
    STATUS status = gif_read_image(handle_.get(), &image);
    if (status != 0) return fail(status, reader_exit(status));
    std::uint8_t packed = static_cast<std::uint8_t>(image.packed);
    if (settings_.strict) {
        packed = 0;
        if (image.has_local_table) {
            packed = 0x80 | ((image.local_bits - 1) & 7);
        } else if (image.local_bits != 1) {
            if (!say("FYI: Ignoring illegal local color table size (no local color table).\n   ")) {
                return STRIP_ERROR;
            }
            changed_ = true;
            result_.corrections.push_back({"local_table_size", images_});
        }
        if (image.interlaced) packed |= 0x40;
        if (image.local_sorted) {
            if (is89a_ && image.has_local_table) {
                packed |= 0x20;
            } else {
                if (!say("FYI: Ignoring illegal local color table sorted flag%s.\n   ",
                         image.has_local_table ? "" : " (no local color table)")) {
                    return STRIP_ERROR;
                }
                changed_ = true;
                result_.corrections.push_back({"local_table_sorted_flag", images_});
            }
        }
    }
    const std::uint8_t descriptor[9] = {
        static_cast<std::uint8_t>(image.left & 0xFF),
        static_cast<std::uint8_t>(image.left >> 8),
        static_cast<std::uint8_t>(image.top & 0xFF),
        static_cast<std::uint8_t>(image.top >> 8),
        static_cast<std::uint8_t>(image.width & 0xFF),
        static_cast<std::uint8_t>(image.width >> 8),
        static_cast<std::uint8_t>(image.height & 0xFF),
        static_cast<std::uint8_t>(image.height >> 8),
        packed,
    };
    if (!write(descriptor, sizeof descriptor)) return STRIP_ERROR;

    if (!say("%c%c%c  (%3u,%3u)  %5u x %5u @ %3d  ", image.has_local_table ? 'L' : 'G',
             is89a_ && image.local_sorted ? 'S' : '-', image.interlaced ? 'I' : 'S',
             static_cast<unsigned>(image.left), static_cast<unsigned>(image.top),
             static_cast<unsigned>(image.width), static_cast<unsigned>(image.height),
             1 << (image.has_local_table ? image.local_bits : screen_.global_bits))) {
        return STRIP_ERROR;
    }

    if (image.has_local_table) {
        int result = copy_table(false, image.local_bits);
        if (result != STRIP_OK) return result;
    }
    int code_size = fb_getc(handle_.get());
    if (code_size < 0) {
        STATUS failure = fb_last_status;
        return fail(failure, failure == FB_EOF ? STRIP_EARLY_EOF : STRIP_ERROR);
    }
    if (!write_byte(static_cast<std::uint8_t>(code_size))) return STRIP_ERROR;
    return copy_sub_blocks();
}

int REBUILD::block_loop() {
    for (;;) {
        if (!say("   ")) return STRIP_ERROR;
        int introducer = 0;
        std::int32_t skipped = 0;
        int extra = 0;
        STATUS status = gif_next_block(handle_.get(), &introducer, &skipped, &extra);
        if (status != 0) return fail(status, reader_exit(status));
        result_.garbage_between_blocks += static_cast<std::uint32_t>(skipped);
        if (skipped != 0 &&
            !say("FYI: %lu garbage characters skipped\n   ", static_cast<unsigned long>(skipped))) {
            return STRIP_ERROR;
        }
        int result = STRIP_OK;
        switch (introducer) {
            case GIF_EXTENSION:
                result = extension(extra);
                break;
            case GIF_IMAGE_SEP:
                result = image();
                break;
            case GIF_TRAILER:
                if (!say("GIF Terminator\n") || !write_byte(';') || !flush()) {
                    return STRIP_ERROR;
                }
                return STRIP_OK;
            default:
                std::fputs(STATUS_LINE_INTERNAL_ERROR, err_);
                break;
        }
        if (result != STRIP_OK) return result;
    }
}

int REBUILD::run() {
    int result = open_input();
    if (result != STRIP_OK) return result;
    result = read_header();
    if (result != STRIP_OK) return result;
    is89a_ = screen_.version == 2;
    print_screen_line();
    if (!write_screen()) return STRIP_ERROR;
    if (screen_.has_global_table) {
        result = copy_table(true, screen_.global_bits);
        if (result != STRIP_OK) return result;
    }
    result = block_loop();
    map_.close();
    if (result != STRIP_OK) return result;
    // Everything the rebuild leaves out is junk before the signature, garbage
    // between blocks or bytes after the terminator.
    result_.new_size = written_;
    result_.trailing_junk =
        size_ - written_ - result_.leading_junk - result_.garbage_between_blocks;

    // The recopy reads the input's ranges through a descriptor of its own; when
    // none can be had, the rebuilt file goes to the memory file.
    if (by_ranges_) {
        source_fd_ = fcntl(input_fd_, F_DUPFD_CLOEXEC, 0);
        if (source_fd_ < 0 && !to_memory_file()) return STRIP_ERROR;
    }
    // The one close of the input whose failure is reported.
    FB_HANDLE* input = handle_.release();
    STATUS status = fb_close(input);
    if (status != 0) {
        fb_discard(input);
        report(status);
        return STRIP_ERROR;
    }
    status = mf_rewind();
    if (status != 0) {
        report(status);
        return STRIP_ERROR;
    }
    // From here the memory file is closed on every path below.
    memory_open_ = false;
    if (written_ == size_ && !settings_.force && !changed_) {
        std::fputs("   No work to be done. File unchanged.\n", out_);
        status = mf_close();
        if (status != 0) {
            report(status);
            return STRIP_ERROR;
        }
        return STRIP_OK;
    }
    std::fprintf(out_, "   New size: %6lu   Bytes removed: %6lu\n",
                 static_cast<unsigned long>(written_),
                 static_cast<unsigned long>(size_ - written_));
    RECOPY_SOURCE source{source_fd_, &ranges_};
    result = recopy_output(path_, written_, meta_, settings_, by_ranges_ ? &source : nullptr);
    result_.changed = result == STRIP_OK;
    return result;
}

}  // namespace

int strip_file(const char* path, const STRIP_SETTINGS& settings, STRIP_RESULT* result) {
    REBUILD rebuild(path, settings);
    const int status = rebuild.run();
    if (result != nullptr) *result = rebuild.result();
    return status;
}
