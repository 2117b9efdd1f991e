#include "stripper/write_back.h"

#include <fcntl.h>

off_t write_back_due(off_t started, off_t written) {
    if (written <= started) return 0;
    return (written - started) / write_back_step * write_back_step;
}

void WRITE_BACK::written(off_t written) {
    const off_t due = write_back_due(started_, written);
    if (due == 0) return;
#if defined(SYNC_FILE_RANGE_WRITE)
    // Starts the write and does not wait for it; a failure here changes
    // nothing, as the pages stay dirty and are written back as before.
    (void)sync_file_range(fd_, started_, due, SYNC_FILE_RANGE_WRITE);
#endif
    started_ += due;
}
