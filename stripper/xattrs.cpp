#include "stripper/xattrs.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace {

// The list or value may grow between the size query and the read; a few
// retries cover a file that someone is tagging at that moment.
constexpr int attempts = 4;

bool unsupported(int error) {
    return error == ENOTSUP || error == ENOSYS;
}

// The value of name, or false with errno in *error.
bool read_value(int fd, const char* name, std::string* value, int* error) {
    // A short value is taken in one call, a longer one measured first.
    char short_value[1024];
    const ssize_t length = fgetxattr(fd, name, short_value, sizeof short_value);
    if (length >= 0) {
        value->assign(short_value, static_cast<std::size_t>(length));
        return true;
    }
    for (int attempt = 0; attempt < attempts && errno == ERANGE; ++attempt) {
        ssize_t size = fgetxattr(fd, name, nullptr, 0);
        if (size < 0) break;
        value->assign(static_cast<std::size_t>(size), '\0');
        ssize_t got = size == 0 ? 0 : fgetxattr(fd, name, value->data(), value->size());
        if (got >= 0) {
            value->resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) break;
    }
    *error = errno;
    return false;
}

}  // namespace

bool xattrs_read(int fd, std::vector<XATTR>* attributes, int* error) {
    attributes->clear();
    std::string names;
    bool listed = false;
    // A short list, and an empty one above all, is taken in one call; a longer
    // one is measured first.
    char short_list[1024];
    const ssize_t length = flistxattr(fd, short_list, sizeof short_list);
    if (length >= 0) {
        names.assign(short_list, static_cast<std::size_t>(length));
        listed = true;
    } else if (unsupported(errno)) {
        return true;
    } else if (errno != ERANGE) {
        *error = errno;
        return false;
    }
    for (int attempt = 0; attempt < attempts && !listed; ++attempt) {
        ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0) {
            if (unsupported(errno)) return true;
            *error = errno;
            return false;
        }
        names.assign(static_cast<std::size_t>(size), '\0');
        ssize_t got = size == 0 ? 0 : flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            listed = true;
        } else if (errno != ERANGE) {
            *error = errno;
            return false;
        }
    }
    if (!listed) {
        *error = ERANGE;
        return false;
    }
    // The list is a run of names, each ended by a NUL.
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        const std::size_t length = std::strlen(name);
        at += length + 1;
        if (length == 0) continue;
        XATTR attribute{name, {}};
        if (!read_value(fd, name, &attribute.value, error)) {
            // Removed since the list was taken: nothing to keep.
            if (*error == ENODATA) continue;
            return false;
        }
        attributes->push_back(std::move(attribute));
    }
    return true;
}

bool xattrs_copy(int fd, const std::vector<XATTR>& attributes, std::string* failed, int* error) {
    for (const XATTR& attribute : attributes) {
        if (fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(),
                      0) != 0) {
            *failed = attribute.name;
            *error = errno;
            return false;
        }
    }
    return true;
}

bool xattrs_restore_missing(int fd, const std::vector<XATTR>& attributes, std::string* failed,
                            int* error) {
    std::vector<XATTR> missing;
    for (const XATTR& attribute : attributes) {
        if (fgetxattr(fd, attribute.name.c_str(), nullptr, 0) < 0 && errno == ENODATA) {
            missing.push_back(attribute);
        }
    }
    return xattrs_copy(fd, missing, failed, error);
}
