#include "stripper/file_rights.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "stripper/strip_report.h"

namespace {

// The effective user does not change during a run.
uid_t effective_user() {
    static const uid_t user = geteuid();
    return user;
}

bool in_our_groups(gid_t group) {
    if (group == getegid()) return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group) return true;
    }
    return false;
}

// Whether a file we create could be given this owner and group: root can give
// any, others only their own uid and one of their groups. The fchown on the new
// file stays the final word.
bool could_keep_owner(const struct stat& info) {
    const uid_t user = effective_user();
    if (user == 0) return true;
    return info.st_uid == user && in_our_groups(info.st_gid);
}

}  // namespace

bool rights_allow(const char* path, const struct stat& info, bool overwrite, std::FILE* err) {
    // The rename of a safe recopy needs only the directory's permission; the
    // file's own decides, as a read-only file did on DOS. See decisions:
    // picscrub-file-rights.
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
        strip_system_error(err, "Cannot change file", path, errno);
        return false;
    }
    if (overwrite) {
        // In place the owner stays, but only the owner (or root) may set the
        // times back; see decisions: picscrub-overwrite.
        if (effective_user() != 0 && info.st_uid != effective_user()) {
            std::fprintf(err, "ERROR: Cannot restore the times of %s (owner %lu): %s\n", path,
                         static_cast<unsigned long>(info.st_uid), std::strerror(EPERM));
            return false;
        }
        return true;
    }
    // See decisions: picscrub-hard-links.
    if (info.st_nlink > 1) {
        std::fprintf(err,
                     "ERROR: Cannot replace file %s: it has %lu links, which a new file would "
                     "part (-o rewrites it in place)\n",
                     path, static_cast<unsigned long>(info.st_nlink));
        return false;
    }
    if (!could_keep_owner(info)) {
        strip_owner_error(err, info.st_uid, info.st_gid, path, EPERM);
        return false;
    }
    return true;
}
