// The input of a large rebuild mapped into memory, so that the block walk can
// step along a long chain of sub-blocks by its length bytes alone instead of
// reading every data byte into the process: the recopy takes those bytes from
// the input itself. Another program may cut the file meanwhile; a page past
// its new end then reads as zeros instead of ending the program with SIGBUS,
// and the map is marked as cut, so that the walk reads through the file as
// before and meets the cut there. See decisions: picscrub-mapped-chains.
#pragma once

#include <cstdint>

struct SUB_BLOCK_CHAIN {
    std::uint32_t end = 0;     // offset just past the terminator
    std::uint32_t bytes = 0;   // data bytes
    std::uint32_t blocks = 0;  // data sub-blocks
};

class INPUT_MAP {
  public:
    INPUT_MAP() = default;
    ~INPUT_MAP() { close(); }
    INPUT_MAP(const INPUT_MAP&) = delete;
    INPUT_MAP& operator=(const INPUT_MAP&) = delete;

    // Maps the first size bytes of fd. Where the system will not map the file
    // (or another map is open), the map stays closed and walk_chain says no.
    void open(int fd, std::uint32_t size);
    void close();

    // Walks the chain of sub-blocks whose first length byte is at offset.
    // True with *chain set when its terminator lies within the mapped bytes
    // and the file, still open on fd, was not cut under the map; otherwise
    // false, and the caller reads the chain through the file.
    bool walk_chain(std::uint32_t offset, SUB_BLOCK_CHAIN* chain);

    // True once a page of the map was found cut off its file.
    static bool cut();

  private:
    void move_window(std::uint32_t at);

    const std::uint8_t* bytes_ = nullptr;
    int fd_ = -1;
    std::uint32_t size_ = 0;
    std::uint32_t released_ = 0;   // pages below this were handed back
    std::uint32_t populated_ = 0;  // pages up to this were mapped in
};
