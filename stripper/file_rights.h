// What picscrub checks before any work on a file: the user may change the
// file itself, and its replacement can be what the old file was.
#pragma once

#include <sys/stat.h>

#include <cstdio>

// path is the file as named, info what fstat said of it once open. In safe
// mode (overwrite false) the file is replaced by a new one, which must keep the
// owner and group and must not part hard links; overwrite rewrites the file in
// place and keeps both by itself. false: refused, and the cause printed on err.
bool rights_allow(const char* path, const struct stat& info, bool overwrite, std::FILE* err);
