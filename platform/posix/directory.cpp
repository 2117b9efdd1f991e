#include "platform/posix/directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/posix/name_order.h"

PATH_KIND platform_path_kind(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return PATH_MISSING;
    return S_ISDIR(info.st_mode) ? PATH_DIRECTORY : PATH_FILE;
}

int DIRECTORY_NAMES::fd() const {
    return dir_ ? dirfd(dir_.get()) : AT_FDCWD;
}

bool DIRECTORY_NAMES::add(std::string_view name) {
    if (text_.size() + name.size() + 1 > UINT32_MAX) return false;
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.insert(text_.end(), name.begin(), name.end());
    text_.push_back('\0');
    return true;
}

namespace {

// Only plain files are listed, as a search with attribute 0 gives them. The
// entry's type answers without a system call unless it is a link or unknown.
bool is_regular(int directory, const dirent& entry) {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info;
    return fstatat(directory, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool platform_read_directory(const std::string& directory,
                             const std::function<bool(const char*)>& accept, DIRECTORY_NAMES* out) {
    *out = DIRECTORY_NAMES();
    out->dir_.reset(opendir(directory.c_str()));
    if (!out->dir_) return false;
    const int fd = dirfd(out->dir_.get());
    while (const dirent* entry = readdir(out->dir_.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (accept && !accept(name)) continue;
        if (!is_regular(fd, *entry)) continue;
        if (!out->add(name)) return false;
    }
    // Byte order, as strcmp and std::string compare, eight bytes at a time.
    const char* text = out->text_.data();
    const char* end = text + out->text_.size();
    std::sort(out->starts_.begin(), out->starts_.end(),
              [text, end](std::uint32_t a, std::uint32_t b) {
                  return name_order_less(text + a, text + b, end);
              });
    return true;
}
