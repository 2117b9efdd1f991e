/* Preloaded into picscrub by the fault tests to make something happen at an
 * exact moment of a run:
 * - BREAK_SHIM_SUFFIX, BREAK_SHIM_SIGNAL: when a stream is opened on a newly
 *   created file whose path ends with the suffix, the process sends itself the
 *   signal, between the creation of the file and anything the program does next;
 * - CHANGE_SHIM_SUFFIX, CHANGE_SHIM_SIZE: at the first read from a file whose
 *   path ends with the suffix (after its size was taken), the file is cut or
 *   lengthened to the size, or removed when the size is -1;
 * - WRITE_SHIM_SUFFIX, WRITE_SHIM_ERRNO: every write to a stream on a file
 *   whose path ends with the suffix fails with that errno, as on a full disk. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The path behind fd into name (of size 4096) if it ends with suffix. */
static int path_ends_with(int fd, const char* suffix, char* name) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, name, 4095);
    if (length <= 0) return 0;
    name[length] = '\0';
    size_t want = strlen(suffix);
    return (size_t)length >= want && strcmp(name + length - want, suffix) == 0;
}

FILE* fdopen(int fd, const char* mode) {
    static FILE* (*real_fdopen)(int, const char*);
    if (real_fdopen == NULL)
        real_fdopen = (FILE * (*)(int, const char*)) dlsym(RTLD_NEXT, "fdopen");
    const char* suffix = getenv("BREAK_SHIM_SUFFIX");
    const char* number = getenv("BREAK_SHIM_SIGNAL");
    char name[4096];
    if (suffix != NULL && number != NULL && path_ends_with(fd, suffix, name)) raise(atoi(number));
    return real_fdopen(fd, mode);
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream) {
    static size_t (*real_fread)(void*, size_t, size_t, FILE*);
    static int changed;
    if (real_fread == NULL)
        real_fread = (size_t(*)(void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fread");
    const char* suffix = getenv("CHANGE_SHIM_SUFFIX");
    const char* size_text = getenv("CHANGE_SHIM_SIZE");
    char name[4096];
    if (!changed && suffix != NULL && size_text != NULL &&
        path_ends_with(fileno(stream), suffix, name)) {
        changed = 1;
        long long new_size = atoll(size_text);
        if (new_size < 0) {
            unlink(name);
        } else if (truncate(name, (off_t)new_size) != 0) {
            abort();
        }
    }
    return real_fread(buffer, size, count, stream);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream) {
    static size_t (*real_fwrite)(const void*, size_t, size_t, FILE*);
    if (real_fwrite == NULL)
        real_fwrite = (size_t(*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
    const char* suffix = getenv("WRITE_SHIM_SUFFIX");
    const char* number = getenv("WRITE_SHIM_ERRNO");
    char name[4096];
    if (suffix != NULL && number != NULL && path_ends_with(fileno(stream), suffix, name)) {
        errno = atoi(number);
        return 0;
    }
    return real_fwrite(buffer, size, count, stream);
}
