// A file's extended attributes (user.* tags, POSIX ACLs, security labels),
// read from the old file and given to its replacement.
#pragma once

#include <string>
#include <vector>

struct XATTR {
    std::string name;
    std::string value;
};

// Every attribute of the open file fd. A file system without extended
// attributes has none. On failure: false, with errno in *error.
bool xattrs_read(int fd, std::vector<XATTR>* attributes, int* error);

// Gives each attribute to the open file fd. On failure: false, with the
// attribute's name in *failed and errno in *error.
bool xattrs_copy(int fd, const std::vector<XATTR>& attributes, std::string* failed, int* error);

// Gives back to fd those attributes that it no longer has (a write may drop a
// file capability). Failure as xattrs_copy.
bool xattrs_restore_missing(int fd, const std::vector<XATTR>& attributes, std::string* failed,
                            int* error);
