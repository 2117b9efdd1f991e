// Opening an input file that must be a regular file.
#pragma once

#include <cstdint>
#include <cstdio>

struct stat;

// Opens path for binary reading when it is a regular file and stores its size
// in *size; nullptr when it cannot be opened or is anything else (a FIFO, a
// device, a directory). Opening never waits for a FIFO's writer. The stream is
// unbuffered: its reader keeps its own buffer, and a second one would split
// each read in two and copy every byte twice.
std::FILE* platform_open_regular(const char* path, std::int64_t* size);

// The stream of an open descriptor when it is a regular file, its status in
// *info, unbuffered as above; otherwise fd is closed and nullptr returned, with
// errno in *error, or 0 for a file that is not a regular one.
std::FILE* platform_stream_regular(int fd, struct stat* info, int* error);
