/*
 * Fuzz helpers built on lazily made function statics. The scratch directory is made once per
 * process with mkdtemp and removed by an atexit handler. Input files, directory clearing and null
 * streams all build on it or on the null device, and every failure ends in fuzz_fail.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

std::string make_temp_dir() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // The fallback is used when the standard lookup reports an error.
    if (error) base = "/tmp";
    std::string pattern = (base / "zarvel-fuzz-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the string's own buffer, so pattern then holds the name it
    // made.
    if (mkdtemp(pattern.data()) == nullptr) fuzz_fail("cannot make a scratch directory");
    return pattern;
}

void remove_temp_dir() {
    std::error_code error;
    std::filesystem::remove_all(fuzz_temp_dir(), error);
}

}  // namespace

const std::string& fuzz_temp_dir() {
    // Never destroyed: the exit handler that removes the directory still needs it.
    static const std::string* const directory = [] {
        auto* made = new std::string(make_temp_dir());
        // Registered inside the one-time initializer, so only once, and only after the directory
        // exists.
        std::atexit(remove_temp_dir);
        return made;
    }();
    return *directory;
}

std::string fuzz_write_file(const char* leaf, const std::uint8_t* data, std::size_t size) {
    std::string name = fuzz_temp_dir() + "/" + leaf;
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) fuzz_fail("cannot create an input file");
    // A zero size skips fwrite, so data may be null for an empty file.
    if (size != 0 && std::fwrite(data, 1, size, file) != size)
        fuzz_fail("cannot write an input file");
    if (std::fclose(file) != 0) fuzz_fail("cannot close an input file");
    return name;
}

std::string fuzz_read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

FUZZ_STREAM fuzz_memory_stream(const std::uint8_t* data, std::size_t size) {
    // A stream opened for reading never writes to its buffer.
    FUZZ_STREAM stream(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
    if (!stream) fuzz_fail("cannot open a stream over the input");
    return stream;
}

void fuzz_clear_temp_dir() {
    std::error_code error;
    // The error form yields no entries instead of throwing, and each failed removal is ignored so
    // the rest are still tried.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz_temp_dir(), error)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

std::FILE* fuzz_null_stream() {
    static std::FILE* const stream = std::fopen("/dev/null", "w");
    // The stream is opened once, but the check runs on every call, so each call after a failed
    // open aborts.
    if (stream == nullptr) fuzz_fail("cannot open the null device");
    return stream;
}

void fuzz_silence_stdout() {
    static const bool done = std::freopen("/dev/null", "w", stdout) != nullptr;
    if (!done) fuzz_fail("cannot silence standard output");
}

void fuzz_fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    // abort() does not flush stdio streams, so the message is flushed first.
    std::fflush(stderr);
    std::abort();
}
