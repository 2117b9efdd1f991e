/* The floor of a safe rewrite that holds the new content in memory, as picscrub
 * does for a small file or -o: read the file in 20 KB reads (picscrub's
 * file-buffer size) into fresh memory, write it to a new file beside it in
 * 256 KB writes, give it the old mode and rename it over the old file. No
 * parsing, no copy inside the process.
 * With -k, the floor of picscrub's safe recopy of a large file: every byte is
 * still read (in 20 KB reads into one reused buffer, as the block walk must see
 * them), and the new file is filled by copy_file_range from the old one.
 *   replace_floor [-k] FILE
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

int main(int argc, char** argv) {
    int kernel = argc == 3 && strcmp(argv[1], "-k") == 0;
    if (argc != 2 + kernel) {
        fputs("usage: replace_floor [-k] FILE\n", stderr);
        return 2;
    }
    const char* path = argv[1 + kernel];
    int in = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0) return fail(path);
    size_t size = (size_t)info.st_size;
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
    close(in);
    if (fchmod(out, info.st_mode & 07777) != 0) return fail("fchmod");
    if (close(out) != 0) return fail("close");
    if (rename(temp, path) != 0) return fail("rename");
    return 0;
}
