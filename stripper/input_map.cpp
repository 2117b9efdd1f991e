#include "stripper/input_map.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

namespace {

// The map is entered and left this many bytes at a time: the pages ahead of
// the walk are mapped together, those behind it handed back, so that the
// process holds a few of them however large the file.
constexpr std::uint32_t window_step = 1024 * 1024;

// The open map, for the SIGBUS handler; at most one map is open at a time.
volatile std::uintptr_t mapped_first = 0;
volatile std::uintptr_t mapped_end = 0;
volatile std::uintptr_t page_bytes = 4096;
volatile sig_atomic_t map_cut = 0;
struct sigaction before_map;

// A page of the map past the end of a file cut meanwhile: the page becomes
// zeros (mmap is a plain system call here) and the map is marked as cut.
// Any other SIGBUS ends the program as it would without this handler.
void on_bus_error(int signal_number, siginfo_t* info, void*) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code > 0 && at >= mapped_first && at < mapped_end) {
        void* page = reinterpret_cast<void*>(at & ~(page_bytes - 1));
        if (mmap(page, page_bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            map_cut = 1;
            return;
        }
    }
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal_number, &standard, nullptr);
    raise(signal_number);
}

// Full sub-blocks (255 data bytes) follow one another 256 bytes apart, so a
// run of them can be confirmed by loads that do not wait for one another.
constexpr std::uint32_t full_run_blocks = 16;
constexpr std::uint32_t full_run_span = full_run_blocks * 256;

bool full_run(const std::uint8_t* at) {
    unsigned all = 0xFF;
    for (std::uint32_t i = 0; i < full_run_blocks; ++i) all &= at[i * 256];
    return all == 0xFF;
}

}  // namespace

bool INPUT_MAP::cut() {
    return map_cut != 0;
}

void INPUT_MAP::open(int fd, std::uint32_t size) {
    close();
    if (size == 0 || mapped_end != 0) return;
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED) return;
    page_bytes = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    mapped_first = reinterpret_cast<std::uintptr_t>(bytes);
    mapped_end = mapped_first + size;
    map_cut = 0;
    struct sigaction handler {};
    handler.sa_sigaction = on_bus_error;
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    if (sigaction(SIGBUS, &handler, &before_map) != 0) {
        munmap(bytes, size);
        mapped_first = 0;
        mapped_end = 0;
        return;
    }
    madvise(bytes, size, MADV_SEQUENTIAL);
    bytes_ = static_cast<const std::uint8_t*>(bytes);
    fd_ = fd;
    size_ = size;
    released_ = 0;
    populated_ = 0;
}

void INPUT_MAP::close() {
    if (bytes_ == nullptr) return;
    sigaction(SIGBUS, &before_map, nullptr);
    mapped_end = 0;
    mapped_first = 0;
    munmap(const_cast<std::uint8_t*>(bytes_), size_);
    bytes_ = nullptr;
    size_ = 0;
}

// The pages from at on are mapped in one call rather than a fault every few
// pages (a kernel without MADV_POPULATE_READ faults them in as before), and
// those walked past are handed back.
void INPUT_MAP::move_window(std::uint32_t at) {
    auto* bytes = const_cast<std::uint8_t*>(bytes_);
    const std::uint32_t walked = at & ~(window_step - 1);
    if (walked > released_) {
        madvise(bytes + released_, walked - released_, MADV_DONTNEED);
        released_ = walked;
    }
    populated_ = std::min(size_, walked + window_step);
#if defined(MADV_POPULATE_READ)
    const std::uint32_t first = at & ~static_cast<std::uint32_t>(page_bytes - 1);
    if (populated_ > first) madvise(bytes + first, populated_ - first, MADV_POPULATE_READ);
#endif
}

bool INPUT_MAP::walk_chain(std::uint32_t offset, SUB_BLOCK_CHAIN* chain) {
    if (bytes_ == nullptr || map_cut != 0) return false;
    std::uint32_t at = offset;
    std::uint32_t bytes = 0;
    std::uint32_t blocks = 0;
    for (;;) {
        // A length byte past the mapped bytes, or data running past them: the
        // file reads what it holds now.
        if (at >= size_) return false;
        if (at >= populated_) move_window(at);
        // Each length byte says where the next one is, so one at a time every
        // load waits for the one before; most chains are full sub-blocks.
        if (size_ - at > full_run_span && full_run(bytes_ + at)) {
            at += full_run_span;
            bytes += full_run_blocks * 255;
            blocks += full_run_blocks;
            continue;
        }
        const std::uint8_t length = bytes_[at];
        ++at;
        if (length == 0) break;
        at += length;
        bytes += length;
        ++blocks;
    }
    // A cut page read as zeros ends the walk early, with wrong counts; so do
    // the bytes past a cut inside the last page, which raise no SIGBUS.
    struct stat now;
    if (fstat(fd_, &now) != 0 || now.st_size < size_) map_cut = 1;
    if (map_cut != 0) return false;
    *chain = {at, bytes, blocks};
    return true;
}
