/* The floor of a safe rewrite that holds the new content in memory, as picscrub
 * does for a small file or -o: read the file in 20 KB reads (picscrub's
 * file-buffer size) into fresh memory, write it to a new file beside it in
 * 256 KB writes, give it the old mode and rename it over the old file. No
 * parsing, no copy inside the process.
 * With -k, the floor of picscrub's safe recopy of a large file as it was: every
 * byte is still read (in 20 KB reads into one reused buffer, as a block walk
 * through the file buffer sees them), and the new file is filled by
 * copy_file_range from the old one.
 * With -m, the floor of that recopy as it is now: the file is mapped and one
 * byte in 256 is loaded (where the length bytes of full sub-blocks lie), and
 * the new file is filled by copy_file_range a MiB at a time, each MiB's
 * write-back started at once (sync_file_range).
 *   replace_floor [-k | -m] FILE
 * Exit status 0 only when every step succeeded. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what) {
    perror(what);
    return 1;
}

/* Gives the new file the old mode, closes it and renames it over path. */
static int finish(int in, int out, const char* temp, const char* path, const struct stat* info) {
    close(in);
    if (fchmod(out, info->st_mode & 07777) != 0) return fail("fchmod");
    if (close(out) != 0) return fail("close");
    if (rename(temp, path) != 0) return fail("rename");
    return 0;
}

static int mapped_floor(int in, const char* path, const struct stat* info) {
    size_t size = (size_t)info->st_size;
    const unsigned char* bytes = mmap(NULL, size ? size : 1, PROT_READ, MAP_PRIVATE, in, 0);
    if (bytes == MAP_FAILED) return fail("mmap");
    madvise((void*)bytes, size ? size : 1, MADV_POPULATE_READ);
    /* Volatile, so that the loads are made. */
    volatile unsigned sum = 0;
    for (size_t at = 0; at < size; at += 256) sum += bytes[at];
    munmap((void*)bytes, size ? size : 1);

    char temp[4096];
    snprintf(temp, sizeof temp, "%s.floor-tmp", path);
    int out = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return fail(temp);
    for (size_t done = 0; done < size;) {
        const size_t step = 1 << 20;
        off_t from = (off_t)done;
        ssize_t put =
            copy_file_range(in, &from, out, NULL, size - done < step ? size - done : step, 0);
        if (put <= 0) return fail("copy_file_range");
        sync_file_range(out, (off_t)done, put, SYNC_FILE_RANGE_WRITE);
        done += (size_t)put;
    }
    return finish(in, out, temp, path, info);
}

int main(int argc, char** argv) {
    int mapped = argc == 3 && strcmp(argv[1], "-m") == 0;
    int kernel = mapped || (argc == 3 && strcmp(argv[1], "-k") == 0);
    if (argc != 2 + kernel) {
        fputs("usage: replace_floor [-k | -m] FILE\n", stderr);
        return 2;
    }
    const char* path = argv[1 + kernel];
    int in = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0) return fail(path);
    size_t size = (size_t)info.st_size;
    if (mapped) return mapped_floor(in, path, &info);
    unsigned char* memory =
        mmap(NULL, size ? size : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return fail("mmap");
    /* As picscrub's extended memory: huge pages, so 20 MB costs ten faults. */
    if (!kernel) madvise(memory, size ? size : 1, MADV_HUGEPAGE);
    size_t have = 0;
    while (have < size) {
        size_t want = size - have < 20480 ? size - have : 20480;
        ssize_t got = read(in, memory + (kernel ? 0 : have), want);
        if (got <= 0) return fail("read");
        have += (size_t)got;
    }

    char temp[4096];
    snprintf(temp, sizeof temp, "%s.floor-tmp", path);
    int out = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return fail(temp);
    for (size_t done = 0; done < have;) {
        size_t piece = have - done < 262144 ? have - done : 262144;
        off_t from = (off_t)done;
        ssize_t put = kernel ? copy_file_range(in, &from, out, NULL, have - done, 0)
                             : write(out, memory + done, piece);
        if (put <= 0) return fail(kernel ? "copy_file_range" : "write");
        done += (size_t)put;
    }
    return finish(in, out, temp, path, &info);
}
