// Directory listing and path status as the target expansion needs them.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum PATH_KIND { PATH_MISSING = 0, PATH_FILE = 1, PATH_DIRECTORY = 2 };

// What path is, following links. Anything that exists and is not a directory
// counts as a file.
PATH_KIND platform_path_kind(const std::string& path);

// Names held compactly (one block of text, one offset each: about 17 bytes a
// name instead of a string each), with the directory they lie in held open so
// that each can be opened relative to it. See decisions: names held compactly.
class DIRECTORY_NAMES {
  public:
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    // The name as the directory holds it (no directory part).
    const char* name(std::size_t index) const { return text_.data() + starts_[index]; }
    // The directory to open names relative to (AT_FDCWD when none is held).
    int fd() const;

    // Adds a name; false when the block of names would pass 4 GiB.
    bool add(std::string_view name);

  private:
    friend bool platform_read_directory(const std::string&, const std::function<bool(const char*)>&,
                                        DIRECTORY_NAMES*);
    struct CLOSE_DIR {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    std::unique_ptr<DIR, CLOSE_DIR> dir_;
    std::vector<char> text_;
    std::vector<std::uint32_t> starts_;
};

// The names of the regular files (after following links) in directory that
// accept takes (asked before the file's status, so rejected names cost no
// system call), sorted by name in byte order so that every run sees the same
// "directory order". The directory stays open in out. Returns false when the
// directory cannot be read.
bool platform_read_directory(const std::string& directory,
                             const std::function<bool(const char*)>& accept, DIRECTORY_NAMES* out);
