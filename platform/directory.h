// Directory listing and path status as the target expansion needs them.
#pragma once

#include <string>
#include <vector>

enum PATH_KIND { PATH_MISSING = 0, PATH_FILE = 1, PATH_DIRECTORY = 2 };

// What path is, following links. Anything that exists and is not a directory
// counts as a file.
PATH_KIND platform_path_kind(const std::string& path);

// The names of the regular files (after following links) in directory, sorted
// by name in byte order so that every run sees the same "directory order".
// Returns false when the directory cannot be read.
bool platform_list_files(const std::string& directory, std::vector<std::string>* names);
