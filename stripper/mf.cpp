#include "stripper/mf.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/depend.h"
#include "common/fb.h"
#include "common/status_texts.h"
#include "platform/vm/vm.h"
#include "stripper/breaks_held.h"
#include "stripper/ems.h"
#include "stripper/xms.h"

const MODULE_BANNER mf_banner = ZARVEL_BANNER("MF memory file module 1.2");

volatile std::sig_atomic_t mf_keep_disk = 0;

namespace {

// What the system refused, as the cause of MF_SYSTEM_ERROR names it.
constexpr const char* scratch_directory = "scratch directory";
constexpr const char* creating_scratch_file = "creating scratch file";
constexpr const char* writing_scratch_file = "writing scratch file";

constexpr MESSAGE_ENTRY mf_table[] = {
    {MF_EOF, STATUS_TEXT_EOF},
    {MF_ALREADY_OPEN, "Attempting to open memory file while already open."},
    {MF_BUG, "This shouldn't happen."},
    {MF_EMS_ERROR, "Critical error %Xh in EMS management routines."},
    {MF_BEYOND_END, "Attempt to access beyond end of allocated space."},
    {MF_XMS_ERROR, "Critical error %Xh in XMS management routines."},
    {MF_DISK_ERROR, "Critical error in disk management routines."},
    {MF_NO_SPACE, "Not enough space for temporary storage."},
    {MF_NOT_OPEN, "Memory file has not been opened."},
    {MF_NO_CONTROL, "Unable to allocate control structures."},
    {MF_UMB_ERROR, "Critical error in UMB management routines."},
    {MF_SYSTEM_ERROR, "The system refused the scratch file."},
};
static_assert(status_table_valid(MODULE_MF, mf_table));

// The largest piece the disk tier hands to FB at once.
constexpr std::uint32_t disk_piece = 32767;

struct MF_XMS_BLOCK {
    std::uint32_t size;
    std::uint32_t position;
    std::uint16_t handle;
    std::unique_ptr<MF_XMS_BLOCK> next;
};

volatile std::sig_atomic_t state = MF_STATE_CLOSED;

std::uint32_t conv_share = 0;
FAR_PTR conv_block = FAR_NULL;
std::uint32_t conv_position = 0;

std::uint32_t ems_share = 0;
std::uint16_t ems_handle = 0;
std::uint32_t ems_position = 0;

std::uint32_t xms_share = 0;
std::uint32_t xms_position = 0;
std::unique_ptr<MF_XMS_BLOCK> xms_blocks;

std::uint32_t disk_share = 0;
std::uint32_t disk_position = 0;
FB_HANDLE* disk_handle = nullptr;
// Read by the break handler, which may only unlink a name it already has.
char disk_name[4096];
volatile std::sig_atomic_t disk_held = 0;

char message_text[80];
// The cause of the last MF_SYSTEM_ERROR; see mf_system_cause.
std::string system_cause;
std::vector<std::string> scratch_skipped;
std::string kept_disk_name;  // see mf_kept_disk_name

// The disk share's stream buffer: the file system takes the file buffer's
// drains far more cheaply when they reach it gathered into large writes. It is
// lent to one stream at a time and taken back only once that stream is closed,
// since a stream whose close failed may still write from it when the program
// ends.
constexpr std::size_t disk_room_size = 256 * 1024;
char disk_room[disk_room_size];
bool disk_room_lent = false;
bool disk_room_ours = false;  // disk_handle's stream writes from disk_room

void (*exit_hook)() = nullptr;

// Near data reaches EMS and XMS through the transfer area of the data segment,
// as a DOS program's near buffer would through DS.
std::uint32_t transfer_piece(std::uint32_t count) {
    return std::min<std::uint32_t>(count, VM_TRANSFER_BYTES);
}

// Where near bytes lie in the data segment when the caller keeps them in the
// transfer area (vm_transfer_bytes); nullopt for a buffer elsewhere, which is
// staged through the area. See decisions: picscrub-near-data.
std::optional<FAR_PTR> in_transfer_area(const std::uint8_t* bytes, std::uint32_t count) {
    const std::uint8_t* area = vm_transfer_bytes();
    const std::less_equal<const std::uint8_t*> not_after;
    if (!not_after(area, bytes) || !not_after(bytes + count, area + VM_TRANSFER_BYTES)) {
        return std::nullopt;
    }
    return FAR_PTR{VM_DATA_SEGMENT, static_cast<std::uint16_t>(bytes - area)};
}

// The far address from which piece bytes of source go to EMS or XMS.
FAR_PTR near_source(const std::uint8_t* source, std::uint32_t piece) {
    if (std::optional<FAR_PTR> where = in_transfer_area(source, piece)) return *where;
    vm_write(VM_TRANSFER_AREA, source, piece);
    return VM_TRANSFER_AREA;
}

STATUS ems_put(const std::uint8_t* source, std::uint32_t count, std::uint32_t offset) {
    while (count > 0) {
        std::uint32_t piece = transfer_piece(count);
        if (ems_write(piece, near_source(source, piece), ems_handle, offset) != 0) {
            return MF_EMS_ERROR;
        }
        source += piece;
        offset += piece;
        count -= piece;
    }
    return 0;
}

STATUS ems_get(std::uint8_t* destination, std::uint32_t count, std::uint32_t offset) {
    while (count > 0) {
        std::uint32_t piece = transfer_piece(count);
        const std::optional<FAR_PTR> kept = in_transfer_area(destination, piece);
        if (ems_read(piece, ems_handle, offset, kept.value_or(VM_TRANSFER_AREA)) != 0) {
            return MF_EMS_ERROR;
        }
        if (!kept) vm_read(destination, VM_TRANSFER_AREA, piece);
        destination += piece;
        offset += piece;
        count -= piece;
    }
    return 0;
}

STATUS xms_put(const std::uint8_t* source, std::uint32_t count, const MF_XMS_BLOCK& block,
               std::uint32_t offset) {
    while (count > 0) {
        std::uint32_t piece = transfer_piece(count);
        const FAR_PTR where = near_source(source, piece);
        if (xms_move(piece, 0, xms_conventional(where), block.handle, offset) != 0) {
            return MF_XMS_ERROR;
        }
        source += piece;
        offset += piece;
        count -= piece;
    }
    return 0;
}

STATUS xms_get(std::uint8_t* destination, std::uint32_t count, const MF_XMS_BLOCK& block,
               std::uint32_t offset) {
    while (count > 0) {
        std::uint32_t piece = transfer_piece(count);
        const std::optional<FAR_PTR> kept = in_transfer_area(destination, piece);
        if (xms_move(piece, block.handle, offset, 0,
                     xms_conventional(kept.value_or(VM_TRANSFER_AREA))) != 0) {
            return MF_XMS_ERROR;
        }
        if (!kept) vm_read(destination, VM_TRANSFER_AREA, piece);
        destination += piece;
        offset += piece;
        count -= piece;
    }
    return 0;
}

// Records what the system said about name and returns MF_SYSTEM_ERROR; see
// decisions: picscrub-true-causes.
STATUS system_failure(const char* what, const std::string& name, int error) {
    system_cause = std::string(what) + " " + name + ": " + std::strerror(error);
    return MF_SYSTEM_ERROR;
}

// A write that failed, or a creation the disk had no room for: a critical
// error, which ends the run after this file.
bool critical_failure = false;

STATUS critical_system_failure(const char* what, const std::string& name, int error) {
    critical_failure = true;
    return system_failure(what, name, error);
}

// The system's cause of a failed FB call on the disk share, or EIO when there
// was none to take.
int disk_errno() {
    if (fb_last_errno != 0) return fb_last_errno;
    return errno != 0 ? errno : EIO;
}

// Closes the disk share's handle; disk_room is free again only when its stream
// surely is.
// After a failed close the handle is let go of all the same: the scratch file
// is given up, and its stream no longer holds the buffer.
STATUS close_disk_handle() {
    STATUS status = fb_close(disk_handle);
    if (status != 0) fb_discard(disk_handle);
    disk_handle = nullptr;
    if (disk_room_ours) disk_room_lent = false;
    disk_room_ours = false;
    return status;
}

// Frees every share that is held; mode 2 leaves the disk file alone, as no file
// operation may run while a critical error is being reported.
STATUS mf_release(int mode) {
    STATUS memory_result = 0;
    STATUS disk_result = 0;
    if (conv_share > 0) {
        vm_far_release(conv_block);
        conv_block = FAR_NULL;
        conv_share = 0;
    }
    if (ems_share > 0) {
        if (ems_free(ems_handle) != 0) memory_result = MF_EMS_ERROR;
        ems_share = 0;
    }
    while (xms_blocks) {
        if (xms_free(xms_blocks->handle) != 0) memory_result = MF_XMS_ERROR;
        xms_blocks = std::move(xms_blocks->next);
    }
    xms_share = 0;
    if (mode == 1 && disk_held) {
        errno = 0;
        if (disk_handle != nullptr && close_disk_handle() != 0) {
            disk_result = system_failure("closing scratch file", disk_name, disk_errno());
        }
        disk_handle = nullptr;
        if (mf_keep_disk) kept_disk_name = disk_name;
        if (!mf_keep_disk && unlink(disk_name) != 0) {
            disk_result = system_failure("removing scratch file", disk_name, errno);
        }
        disk_held = 0;
        disk_share = 0;
    }
    return disk_result != 0 ? disk_result : memory_result;
}

void clear_shares() {
    conv_share = conv_position = 0;
    conv_block = FAR_NULL;
    ems_share = ems_position = 0;
    xms_share = xms_position = 0;
    xms_blocks.reset();
    disk_share = disk_position = 0;
    disk_handle = nullptr;
}

// The directory as the user knows it: "." for the current one.
std::string shown_directory(const char* directory) {
    return directory[0] == '\0' ? std::string(".") : std::string(directory);
}

// The directory, a '/' unless it already ends in one, then the disk share's
// name (spare is 0 for PICSCRUB.$$$, else the number of a spare name); an empty
// directory is the current one. See decisions: picscrub-disk-share.
bool build_disk_name(const char* directory, int spare) {
    std::string name = directory;
    if (!name.empty() && name.back() != '/' && name.back() != '\\') name += '/';
    if (spare == 0) {
        name += MF_DISK_NAME;
    } else {
        char spare_name[16];
        std::snprintf(spare_name, sizeof spare_name, "PICSCRUB.$%02d", spare);
        name += spare_name;
    }
    if (name.size() >= sizeof disk_name) return false;
    std::memcpy(disk_name, name.c_str(), name.size() + 1);
    return true;
}

// The directory must exist and be one; the system's own words say why not.
STATUS check_disk_directory(const char* directory) {
    const std::string shown = shown_directory(directory);
    struct stat info;
    if (stat(shown.c_str(), &info) != 0) return system_failure(scratch_directory, shown, errno);
    if (!S_ISDIR(info.st_mode)) return system_failure(scratch_directory, shown, ENOTDIR);
    return 0;
}

void drop_disk_share() {
    BREAKS_HELD held;
    disk_held = 0;
    unlink(disk_name);
}

// The disk share is made exclusively and never through a link: an existing
// PICSCRUB.$$$ may hold the only copy of data from an earlier failure. The
// break handler removes it from the moment it exists. MF_DISK_ERROR: the name
// is taken.
STATUS open_disk_share() {
    int fd = -1;
    int error = 0;
    {
        BREAKS_HELD held;
        fd = open(disk_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        error = errno;
        if (fd >= 0) disk_held = 1;
    }
    if (fd < 0) {
        if (error == EEXIST) return MF_DISK_ERROR;
        if (error == ENOSPC || error == EDQUOT)
            return critical_system_failure(creating_scratch_file, disk_name, error);
        return system_failure(creating_scratch_file, disk_name, error);
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        error = errno;
        close(fd);
        drop_disk_share();
        return system_failure(creating_scratch_file, disk_name, error);
    }
    const bool took =
        !disk_room_lent && std::setvbuf(stream, disk_room, _IOFBF, sizeof disk_room) == 0;
    if (took) disk_room_lent = true;
    disk_handle = fb_attach(stream, 'w');
    if (disk_handle == nullptr) {
        STATUS status = fb_last_status;
        std::fclose(stream);
        if (took) disk_room_lent = false;
        drop_disk_share();
        return status;
    }
    disk_room_ours = took;
    return 0;
}

STATUS fail_open(STATUS status) {
    mf_release(1);
    clear_shares();
    return status;
}

void release_for_exit() {
    if (exit_hook != nullptr) exit_hook();
    mf_break_handler();
}

// After the clean-up the process ends by the signal that broke it, so that the
// shell sees 128 + n and a loop stops (see decisions: picscrub break status).
void on_break(int sig) {
    release_for_exit();
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);
}

// A write beyond the file-size limit: one line naming the cause and status 3.
// The original is whole wherever a break leaves it whole (see decisions:
// picscrub critical error).
void on_critical(int) {
    mf_critical_handler();
    // DOS aborts through its Ctrl-Break path, which releases the disk share too.
    release_for_exit();
    static const char message[] =
        "\nERROR: File size limit exceeded while writing; picscrub stopped.\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    _exit(3);
}

}  // namespace

STATUS mf_open(std::uint16_t mask, std::uint32_t size, const char* directory) {
    if (state != MF_STATE_CLOSED) return MF_ALREADY_OPEN;
    clear_shares();
    scratch_skipped.clear();
    kept_disk_name.clear();
    std::uint32_t left = size;

    if ((mask & MF_USE_CONVENTIONAL) && left > 0) {
        std::uint32_t free_bytes = vm_far_heap_free();
        conv_share = free_bytes > left ? left : free_bytes;
        if (conv_share > 0) {
            conv_block = vm_far_alloc(conv_share);
            if (conv_block == FAR_NULL) {
                conv_share = 0;
                return fail_open(MF_BUG);
            }
        }
        left -= conv_share;
    }
    if ((mask & MF_USE_EMS) && left > 0) {
        std::int32_t available = ems_available();
        if (available == -1) return fail_open(MF_EMS_ERROR);
        std::uint32_t share = std::min(static_cast<std::uint32_t>(available), left);
        if (share > 0) {
            std::int32_t handle = ems_alloc(share);
            if (ems_last_error != 0 || handle < 0) return fail_open(MF_EMS_ERROR);
            ems_handle = static_cast<std::uint16_t>(handle);
            ems_share = share;
            left -= share;
        }
    }
    if (mask & MF_USE_XMS) {
        while (left > 0) {
            std::uint32_t largest = xms_largest_free();
            if (largest == 0) break;
            std::uint32_t share = std::min(largest, left);
            std::unique_ptr<MF_XMS_BLOCK> block(new (std::nothrow) MF_XMS_BLOCK{});
            if (!block) return fail_open(MF_NO_CONTROL);
            std::int32_t handle = xms_alloc(share);
            if (xms_last_error != 0 || handle < 0) return fail_open(MF_XMS_ERROR);
            block->size = share;
            block->handle = static_cast<std::uint16_t>(handle);
            block->next = std::move(xms_blocks);
            xms_blocks = std::move(block);
            xms_share += share;
            left -= share;
        }
    }
    if ((mask & MF_USE_DISK) && left > 0) {
        if (STATUS status = check_disk_directory(directory); status != 0) return fail_open(status);
        if (!build_disk_name(directory, 0)) return fail_open(MF_DISK_ERROR);
        // Asked about the share's own path, so that the file system holding the
        // directory answers.
        errno = 0;
        std::int32_t free_bytes = depend_disk_free(disk_name);
        if (free_bytes == -1) {
            return fail_open(system_failure(scratch_directory, shown_directory(directory),
                                            errno != 0 ? errno : EINVAL));
        }
        if (left > static_cast<std::uint32_t>(free_bytes)) return fail_open(MF_NO_SPACE);
        // A scratch file of an earlier run is left alone and the next free name
        // taken; see decisions: picscrub-scratch-names.
        STATUS status = MF_DISK_ERROR;
        for (int spare = 0; spare <= MF_DISK_SPARE_NAMES && status == MF_DISK_ERROR; ++spare) {
            if (!build_disk_name(directory, spare)) return fail_open(MF_DISK_ERROR);
            status = open_disk_share();
            if (status == MF_DISK_ERROR) scratch_skipped.push_back(disk_name);
        }
        if (status == MF_DISK_ERROR) {
            system_cause = std::string(scratch_directory) + " " + shown_directory(directory) +
                           ": every scratch name (PICSCRUB.$$$, PICSCRUB.$01 to $99) is taken";
            return fail_open(MF_SYSTEM_ERROR);
        }
        if (status != 0) return fail_open(status);
        disk_share = left;
        left = 0;
    }
    if (left > 0) return fail_open(MF_NO_SPACE);
    state = MF_STATE_WRITING;
    return 0;
}

STATUS mf_write(const void* buffer, std::uint16_t count) {
    if (state != MF_STATE_WRITING) return MF_NOT_OPEN;
    const auto* source = static_cast<const std::uint8_t*>(buffer);
    std::uint32_t left = count;

    if (left > 0 && conv_position < conv_share) {
        std::uint32_t n = std::min(left, conv_share - conv_position);
        vm_write(FAR_PTR{static_cast<std::uint16_t>(conv_block.segment + (conv_position >> 4)),
                         static_cast<std::uint16_t>(conv_position & 0xF)},
                 source, n);
        conv_position += n;
        source += n;
        left -= n;
    }
    if (left > 0 && ems_position < ems_share) {
        std::uint32_t n = std::min(left, ems_share - ems_position);
        STATUS status = ems_put(source, n, ems_position);
        if (status != 0) return status;
        ems_position += n;
        source += n;
        left -= n;
    }
    for (MF_XMS_BLOCK* block = xms_blocks.get(); block != nullptr && left > 0;
         block = block->next.get()) {
        if (block->position >= block->size) continue;
        std::uint32_t n = std::min(left, block->size - block->position);
        STATUS status = xms_put(source, n, *block, block->position);
        if (status != 0) return status;
        block->position += n;
        xms_position += n;
        source += n;
        left -= n;
    }
    while (left > 0 && disk_position < disk_share) {
        std::uint32_t n = std::min({left, disk_share - disk_position, disk_piece});
        errno = 0;
        STATUS status = fb_write(disk_handle, source, static_cast<std::int32_t>(n));
        if (status != 0)
            return critical_system_failure(writing_scratch_file, disk_name, disk_errno());
        disk_position += n;
        source += n;
        left -= n;
    }
    return left > 0 ? MF_BEYOND_END : 0;
}

STATUS mf_rewind() {
    if (state != MF_STATE_WRITING) return MF_NOT_OPEN;
    conv_position = ems_position = xms_position = disk_position = 0;
    for (MF_XMS_BLOCK* block = xms_blocks.get(); block != nullptr; block = block->next.get()) {
        block->position = 0;
    }
    if (disk_held) {
        errno = 0;
        STATUS status = close_disk_handle();
        if (status != 0)
            return critical_system_failure(writing_scratch_file, disk_name, disk_errno());
        disk_handle = nullptr;
        std::int32_t ignored = 0;
        errno = 0;
        disk_handle = fb_open(disk_name, 'r', &ignored);
        if (disk_handle == nullptr)
            return system_failure("reopening scratch file", disk_name, disk_errno());
    }
    state = MF_STATE_READING;
    return 0;
}

STATUS mf_read(void* buffer, std::uint16_t count, std::uint16_t* got) {
    if (state != MF_STATE_READING) return MF_NOT_OPEN;
    *got = 0;
    auto* destination = static_cast<std::uint8_t*>(buffer);
    std::uint32_t left = count;

    if (left > 0 && conv_position < conv_share) {
        std::uint32_t n = std::min(left, conv_share - conv_position);
        vm_read(destination,
                FAR_PTR{static_cast<std::uint16_t>(conv_block.segment + (conv_position >> 4)),
                        static_cast<std::uint16_t>(conv_position & 0xF)},
                n);
        conv_position += n;
        destination += n;
        left -= n;
        *got = static_cast<std::uint16_t>(*got + n);
    }
    if (left > 0 && ems_position < ems_share) {
        std::uint32_t n = std::min(left, ems_share - ems_position);
        STATUS status = ems_get(destination, n, ems_position);
        if (status != 0) return status;
        ems_position += n;
        destination += n;
        left -= n;
        *got = static_cast<std::uint16_t>(*got + n);
    }
    for (MF_XMS_BLOCK* block = xms_blocks.get(); block != nullptr && left > 0;
         block = block->next.get()) {
        if (block->position >= block->size) continue;
        std::uint32_t n = std::min(left, block->size - block->position);
        STATUS status = xms_get(destination, n, *block, block->position);
        if (status != 0) return status;
        block->position += n;
        xms_position += n;
        destination += n;
        left -= n;
        *got = static_cast<std::uint16_t>(*got + n);
    }
    while (left > 0 && disk_position < disk_share) {
        std::uint32_t n = std::min({left, disk_share - disk_position, disk_piece});
        errno = 0;
        std::int32_t delivered = fb_read(disk_handle, destination, static_cast<std::int32_t>(n));
        if (delivered != static_cast<std::int32_t>(n)) {
            // A short piece with no recorded failure still means the file shrank.
            if (fb_last_status == 0 || fb_last_status == FB_EOF) return FB_EOF;
            return system_failure("reading scratch file", disk_name, disk_errno());
        }
        disk_position += n;
        destination += n;
        left -= n;
        *got = static_cast<std::uint16_t>(*got + n);
    }
    return left > 0 ? MF_EOF : 0;
}

STATUS mf_close() {
    if (state == MF_STATE_CLOSED) return MF_NOT_OPEN;
    STATUS status = mf_release(1);
    clear_shares();
    state = MF_STATE_CLOSED;
    return status;
}

const char* mf_system_cause() {
    return system_cause.c_str();
}

bool mf_critical_failure() {
    return critical_failure;
}

const char* mf_kept_disk_name() {
    return kept_disk_name.empty() ? nullptr : kept_disk_name.c_str();
}

const std::vector<std::string>& mf_scratch_skipped() {
    return scratch_skipped;
}

const char* mf_message(STATUS code) {
    const char* text = status_lookup(MODULE_MF, mf_table, code);
    if (code == MF_EMS_ERROR || code == MF_XMS_ERROR) {
        unsigned error = code == MF_EMS_ERROR ? ems_last_error : xms_last_error;
        std::snprintf(message_text, sizeof message_text, text, error);
        return message_text;
    }
    return text;
}

int mf_state() {
    return state;
}

MF_SHARES mf_shares() {
    MF_SHARES shares{conv_share, ems_share, xms_share, 0, disk_share};
    for (MF_XMS_BLOCK* block = xms_blocks.get(); block != nullptr; block = block->next.get()) {
        ++shares.xms_blocks;
    }
    return shares;
}

int mf_break_handler() {
    // Only unlink here: this runs inside a signal handler. See decisions:
    // picscrub-break-handler.
    if (disk_held && !mf_keep_disk) unlink(disk_name);
    disk_held = 0;
    state = MF_STATE_CLOSED;
    return 0;
}

int mf_critical_handler() {
    state = MF_STATE_CLOSED;
    return 2;
}

void mf_install_handlers(void (*before_exit)()) {
    exit_hook = before_exit;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaddset(&action.sa_mask, SIGXFSZ);
    sigaddset(&action.sa_mask, SIGPIPE);
    action.sa_handler = on_break;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A reader that went away (picscrub *.gif | head) breaks the run too; see
    // decisions: picscrub break status.
    sigaction(SIGPIPE, &action, nullptr);
    action.sa_handler = on_critical;
    sigaction(SIGXFSZ, &action, nullptr);
}
