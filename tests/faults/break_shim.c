/* Preloaded into picscrub by the fault tests: when a stream is opened on a
 * newly created file whose name ends with BREAK_SHIM_SUFFIX, the process sends
 * itself BREAK_SHIM_SIGNAL at that very moment, between the creation of the
 * file and anything the program does next. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

FILE* fdopen(int fd, const char* mode) {
    static FILE* (*real_fdopen)(int, const char*);
    if (real_fdopen == NULL) real_fdopen = (FILE * (*)(int, const char*)) dlsym(RTLD_NEXT, "fdopen");
    const char* suffix = getenv("BREAK_SHIM_SUFFIX");
    const char* number = getenv("BREAK_SHIM_SIGNAL");
    if (suffix != NULL && number != NULL) {
        char link[64];
        char name[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t length = readlink(link, name, sizeof name - 1);
        if (length > 0) {
            name[length] = '\0';
            size_t want = strlen(suffix);
            if ((size_t)length >= want && strcmp(name + length - want, suffix) == 0) raise(atoi(number));
        }
    }
    return real_fdopen(fd, mode);
}
