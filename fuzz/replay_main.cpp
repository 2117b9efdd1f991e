// Runs a fuzz entry point over files named on the command line, outside
// libFuzzer: the regression tests build every target this way with the normal
// compiler, so each saved input is replayed in the ordinary test run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s input-file...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // libFuzzer never passes a null pointer; a copy keeps even the empty
        // input at a valid address.
        bytes.reserve(1);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    return 0;
}
