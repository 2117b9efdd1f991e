// The rebuilt file as a list of pieces: ranges of the input file, which stays
// unchanged until the safe recopy replaces it, and the few bytes the rebuild
// made itself (headers, tables, descriptors). A large file with its junk
// removed is a handful of pieces, and the recopy copies them from the input
// with the kernel's copy instead of moving every byte through the memory
// file; see decisions: picscrub-input-ranges.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct REBUILT_PIECE {
    std::uint32_t from;    // input offset, or offset in the made bytes
    std::uint32_t length;  // never 0
    bool made;             // from the made bytes, not the input
};

class REBUILT_RANGES {
  public:
    // More pieces or made bytes than this and the rebuilt file goes to the
    // memory file after all: the list stays small whatever the input holds.
    static constexpr std::size_t piece_limit = 4096;
    static constexpr std::size_t made_limit = 1 << 20;

    // Appends bytes the rebuild made; joins the previous made piece.
    void add_made(const void* bytes, std::size_t count);
    // Appends length input bytes at offset; joins the previous input piece
    // when it ends at offset.
    void add_input(std::uint32_t offset, std::uint32_t length);
    bool over_limit() const { return pieces_.size() > piece_limit || made_.size() > made_limit; }
    const std::vector<REBUILT_PIECE>& pieces() const { return pieces_; }
    const std::uint8_t* made_bytes() const { return made_.data(); }
    void clear() {
        pieces_.clear();
        made_.clear();
    }

  private:
    std::vector<REBUILT_PIECE> pieces_;
    std::vector<std::uint8_t> made_;
};

// How a copy of the pieces ended.
enum class RANGE_COPY_END { DONE, READ_FAILED, WRITE_FAILED, INPUT_CUT };

struct RANGE_COPY_RESULT {
    RANGE_COPY_END end = RANGE_COPY_END::DONE;
    int error = 0;  // errno of a failed read or write
};

// Writes the pieces to the empty file out, from offset 0, reading input
// ranges from in with positioned calls (neither descriptor's offset moves).
// Long input ranges go by copy_file_range while kernel_copy is set; where the
// kernel cannot copy between the two files (another file system, no support),
// kernel_copy is cleared and the bytes go through room (room_size bytes) with
// pread and pwrite, as do the made bytes and short ranges.
RANGE_COPY_RESULT copy_rebuilt_ranges(int in, int out, const REBUILT_RANGES& ranges,
                                      std::uint8_t* room, std::size_t room_size, bool* kernel_copy);

// Bytes read from the input after its block walk must be those the walk
// checked: true when the file behind in still has the size and modification
// time of before (its status when it was opened). Otherwise
// false, with the failure printed on err: "ERROR: Cannot replace file <path>:
// it was changed during the run", or the cause of a failed fstat.
bool rebuilt_input_unchanged(int in, const struct stat& before, const char* path, std::FILE* err);

// The input ended before a range it had when it was walked: the change is
// named, or (when its status shows none) the read is said to have failed.
void rebuilt_input_cut(int in, const struct stat& before, const char* path, std::FILE* err);
