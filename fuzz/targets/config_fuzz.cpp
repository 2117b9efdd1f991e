// The lister's configuration parser, then the registry it builds and the
// tokenizer of the text-headed formats over the same bytes, all read from
// memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "lister/fm.h"
#include "lister/format_row.h"

namespace {

constexpr const char* SAMPLE_NAMES[] = {"a.gif", "B.PCX", "c.d.ras",  "noext",
                                        "x.",    ".dat",  "long.jpeg"};

void walk_registry() {
    for (const FORMAT_ROW* row : format_steps) {
        const char* const* list = fm_extensions(row->type_name);
        if (list == nullptr) continue;
        std::size_t count = 0;
        for (const char* const* entry = list; *entry != nullptr; ++entry) {
            if (**entry == '\0') fuzz_fail("an empty extension entered the registry");
            if (++count > 1u << 20) fuzz_fail("an extension list without its end");
        }
        for (const char* name : SAMPLE_NAMES) {
            fm_extension_short_match(name, list);
            fm_extension_exact_match(name, list);
        }
    }
}

void walk_tokens(const std::uint8_t* data, std::size_t size) {
    const FUZZ_STREAM stream = fuzz_memory_stream(data, size);
    while (fm_next_token(stream.get())) {
    }
    std::rewind(stream.get());
    while (fm_skip_line(stream.get()) == 0) {
    }
}

}  // namespace

// The parser reads the input from a stream over it in memory; finding the
// file by name is left out (see fuzz/README.md).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fm_free_config();
    const FUZZ_STREAM stream = fuzz_memory_stream(data, size);
    const STATUS status = fm_read_config(stream.get(), "ZARLS.CFG");
    if (status != 0 && status != FM_CONFIG_READ_ERROR && status != FM_NOMEM) {
        fuzz_fail("fm_read_config returned an undocumented status");
    }
    walk_registry();
    fm_free_config();
    walk_tokens(data, size);
    return 0;
}
