// Starting the write-back of a large new file while it is still being
// written. The safe recopy renames the new file over the old one and then lets
// the old one go; where freeing its blocks has to wait for the disk (file
// systems mounted with discard), it waits behind all of the new file's data
// if that is sent only at the rename. Sent a step at a time as the copy goes,
// most of it is written by then; see decisions: picscrub-early-write-back.
#pragma once

#include <sys/types.h>

// Whole steps are started, each on a step boundary, so that no later write
// touches a page already on its way to the disk.
constexpr off_t write_back_step = 1 << 20;

// How many bytes from started (a step boundary) are due to be started when
// the file holds written bytes: the whole steps in between, or 0.
off_t write_back_due(off_t started, off_t written);

class WRITE_BACK {
  public:
    explicit WRITE_BACK(int fd) : fd_(fd) {}
    // The file now holds written bytes from offset 0: starts the write-back
    // of the whole steps not started yet. Only a hint to the kernel; the data
    // is the same whether or not it is taken.
    void written(off_t written);

  private:
    int fd_;
    off_t started_ = 0;
};
