// The file in hand: one regular file the lister has opened once, relative to
// its directory, with its first block read and its size from one fstat. Every
// open of that name by identification and listing becomes a view of it, so the
// header is read once and shared. See decisions: one open per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A file whose first block is all of it (start_length equal to size) lies
// wholly in memory: its views never read the descriptor, which may then be -1
// and the name need not exist on disk. The fuzz targets hold their input so
// (see decisions: fuzz inputs read from memory).
struct HELD_FILE {
    const char* name;           // the complete name the readers are given
    int fd;                     // open for reading; the holder closes it
    std::int64_t size;          // from fstat
    const std::uint8_t* start;  // the file's first bytes
    std::size_t start_length;   // how many of them were read
};

// Makes file the file in hand (it must outlive the hold); nullptr ends the hold.
void platform_hold_file(const HELD_FILE* file);

// The held file when name is its name, else nullptr.
const HELD_FILE* platform_held(const char* name);

// A read-only binary stream over the held file when name is its name: bytes
// within the first block cost no system call, later ones a pread. nullptr
// when name is not held (or no memory for the stream).
std::FILE* platform_held_view(const char* name);

// The one long-lived view for the reader of each held file: set back to the
// start of the file in hand (nothing buffered, no flags), so that a file costs
// no stream made and closed. The caller must not close it, and must be done
// with it before the next file is held. nullptr when name is not held (or no
// memory for the stream). See decisions: one stream for every held file.
std::FILE* platform_held_shared_view(const char* name);

// Opens name for binary reading: a view of the held file, otherwise fopen.
std::FILE* platform_open_read(const char* name);
