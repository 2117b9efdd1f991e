/*
 * Reports a path's kind with stat, and lists a directory's regular files with opendir and readdir,
 * giving the names sorted.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

PATH_KIND platform_path_kind(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return PATH_MISSING;
    return S_ISDIR(info.st_mode) ? PATH_DIRECTORY : PATH_FILE;
}

bool platform_list_files(const std::string& directory, std::vector<std::string>* names) {
    // The deleter closes the directory stream on every return path.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir) return false;
    // The vector is cleared only after the open succeeds, so a failed call leaves the caller's
    // names untouched.
    names->clear();
    std::string base = directory;
    // A trailing slash is added when missing, so "pics" and "pics/" both give "pics/name" for
    // stat.
    if (base.empty() || base.back() != '/') base += '/';
    while (const dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        // Only plain files are listed, as a search with attribute 0 gives them.
        if (stat((base + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names->push_back(std::move(name));
    }
    std::sort(names->begin(), names->end());
    return true;
}
