/*
 * Finds the running program's directory by reading the /proc/self/exe link and cutting it at its
 * last '/'.
 */
#include "platform/posix/files.h"

#include <unistd.h>

std::string platform_program_dir() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string full(path, static_cast<std::size_t>(length));
    std::size_t slash = full.rfind('/');
    if (slash == std::string::npos) return {};
    // A program at the root, such as "/prog", gives "/" rather than an empty name.
    return slash == 0 ? std::string("/") : full.substr(0, slash);
}
