/* The floor for listing a directory of image files: read the directory, then
 * for each plain file open it, fstat it, read its first 4 KB and close it,
 * printing one short line (name, size, first byte) so that the work cannot be
 * skipped. Nothing is sorted or identified: no lister can do less per file.
 *   usage: floor [directory]   (default: the current directory) */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ".";
    DIR* dir = opendir(path);
    if (dir == NULL) {
        perror(path);
        return 1;
    }
    unsigned char block[4096];
    int status = 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.') continue;
        int fd = openat(dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            perror(entry->d_name);
            status = 1;
            continue;
        }
        struct stat info;
        ssize_t got = -1;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = read(fd, block, sizeof block);
        if (got < 0) status = 1;
        printf("%s %lld %d\n", entry->d_name, (long long)info.st_size, got > 0 ? block[0] : -1);
        close(fd);
    }
    closedir(dir);
    return status;
}
