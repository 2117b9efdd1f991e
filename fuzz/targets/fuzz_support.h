// Helpers shared by the fuzz entry points: a private scratch directory, input
// files written into it, streams over the input in memory, and output streams
// that discard everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A directory of this process's own, made on first use and removed at exit.
const std::string& fuzz_temp_dir();

// Writes the bytes to leaf inside fuzz_temp_dir() and returns the full name.
std::string fuzz_write_file(const char* leaf, const std::uint8_t* data, std::size_t size);

// The whole content of a file; empty when it cannot be read.
std::string fuzz_read_file(const std::string& name);

// A read-only stream over the bytes where they lie (fmemopen), for code that
// reads an open stream; closing it leaves the bytes alone.
struct FUZZ_CLOSE_STREAM {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using FUZZ_STREAM = std::unique_ptr<std::FILE, FUZZ_CLOSE_STREAM>;
FUZZ_STREAM fuzz_memory_stream(const std::uint8_t* data, std::size_t size);

// Removes every entry of fuzz_temp_dir(), so that each input starts clean.
void fuzz_clear_temp_dir();

// A stream open on the null device, for reports nobody reads.
std::FILE* fuzz_null_stream();

// Points standard output at the null device; the fuzzer itself reports on
// standard error, which stays as it is.
void fuzz_silence_stdout();

// Ends the process through abort() with a message: a broken invariant is a
// finding just like a crash.
[[noreturn]] void fuzz_fail(const char* what);
