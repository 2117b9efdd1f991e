// The lister's identification, header reading, search values and listing line
// of every format family, with the listing thrown away.
//
// Input: one selector byte, then the file.
//   selector % (FORMAT_STEPS + 1) below FORMAT_STEPS: that format row alone
//   (identify, read, search values, search, line, JSON object); FORMAT_STEPS: the
//   whole per-file engine, every row asked in
//   order under a configuration that gives them all the file's extension.
//   selector bit 7 widens the listing to 132 columns; in the engine case bit 4
//   adds verbose, bit 5 front-end mode, bit 6 the search and bit 3 --json.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "common/fb.h"
#include "common/fb_owner.h"
#include "fuzz_support.h"
#include "held_input.h"
#include "lister/comsrch.h"
#include "lister/engine.h"
#include "lister/fm.h"
#include "lister/format_row.h"
#include "lister/json_listing.h"
#include "lister/options.h"
#include "lister/zarls_status_text.h"

namespace {

constexpr const char* const EXTENSIONS[] = {"dat", nullptr};

// Every operator, keyword and a few format names, so that each search value
// is read at least once.
constexpr const char SEARCH[] =
    "(W}=640+H{=480),(GIF+C=256),(F{100000+C}2),PCX,(BMP+W=H),APNG,(TIFF+C}255),WEBP_EXT";

void start_once() {
    static const bool started = [] {
        fuzz_silence_stdout();
        status_link(zarls_status_modules);
        if (fb_init(2, 512) != 0) fuzz_fail("fb_init failed");
        if (!comsrch_check(SEARCH)) fuzz_fail("the fixed search does not parse");
        std::string config;
        for (const FORMAT_ROW* row : format_steps) config += std::string(row->type_name) + " dat\n";
        const FUZZ_STREAM stream =
            fuzz_memory_stream(reinterpret_cast<const std::uint8_t*>(config.data()), config.size());
        if (fm_read_config(stream.get(), "ZARLS.CFG") != 0)
            fuzz_fail("cannot load the configuration");
        return true;
    }();
    (void)started;
}

// The row's operations as the engine calls them on the file in hand: the
// reader gets the shared view, or an FB handle over the bytes where they lie.
void list_with_row(const FORMAT_ROW& row, const char* name, const std::uint8_t* bytes,
                   std::size_t size) {
    FORMAT_ID id = 0;
    if (row.identify(name, &id, EXTENSIONS) != 0 || id == 0) return;
    std::unique_ptr<FORMAT_RECORD> record = row.make_record(id);
    if (!record) return;

    std::FILE* file = platform_held_shared_view(name);
    if (file == nullptr) fuzz_fail("no view of the input in hand");
    STATUS status = 0;
    if (record->reads_through_fb()) {
        FB_OWNER handle(fb_attach_memory(bytes, static_cast<std::int32_t>(size)));
        if (!handle) return;
        status = record->read_fb(handle.get());
    } else {
        status = record->read(file);
    }
    if (status != 0) return;

    std::uint32_t height = 0, width = 0, colors = 0;
    if (record->search_values(&height, &width, &colors)) {
        comsrch_evaluate(height, width, colors, record->id(), 0, SEARCH);
        if (comsrch_error) fuzz_fail("a valid search failed on real values");
    }
    const auto length = static_cast<std::int32_t>(size);
    record->print_line(file, name, length);
    LISTING_FIGURES figures;
    record->figures(file, length, &figures);
    if (figures.error == nullptr) json_listing_file(name, figures);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    start_once();
    const std::uint8_t selector = data[0];
    output_width = (selector & 0x80) ? 132 : 80;
    const char* const name = "dir/list.dat";
    const FUZZ_HELD_INPUT input(name, data + 1, size - 1);

    const int choice = selector % (FORMAT_STEPS + 1);
    if (choice < FORMAT_STEPS) {
        list_flags = LIST_STRIP_DIRS;
        search_text = nullptr;
        list_with_row(*format_steps[choice], name, data + 1, size - 1);
    } else {
        list_flags = LIST_STRIP_DIRS;
        if (selector & 0x10) list_flags |= LIST_VERBOSE;
        if (selector & 0x20) list_flags |= LIST_FRONT_END;
        if (selector & 0x08) list_flags |= LIST_JSON;
        search_text = (selector & 0x40) ? SEARCH : nullptr;
        lister_list_file(name);
    }
    std::fflush(stdout);
    return 0;
}
