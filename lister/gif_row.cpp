/*
 * Adapts the common GIF module to the lister's format table. The identify function asks
 * gif_identify for the logical screen and packs its format and version into one FORMAT_ID, where 0
 * means not recognised. make_record builds a GIF_RECORD from that id, and its read refills the
 * screen from the stream. The record then serves the search values, the text line and the JSON
 * figures from that one screen.
 */
#include "lister/gif_row.h"

#include "common/gif.h"
#include "lister/disp.h"

namespace {

// The format goes in the high 16 bits and the version in the low 16. For example, format 2 with
// version 7 gives 0x00020007.
FORMAT_ID screen_id(const GIF_SCREEN& screen) {
    return (static_cast<FORMAT_ID>(static_cast<std::uint16_t>(screen.format)) << 16) |
           static_cast<std::uint16_t>(screen.version);
}

class GIF_RECORD final : public FORMAT_RECORD {
  public:
    // Seeds the screen from the id so that id() answers before read; a later read overwrites both
    // halves.
    explicit GIF_RECORD(FORMAT_ID id) {
        screen_.format = static_cast<std::int16_t>(format_family(id));
        screen_.version = static_cast<std::int16_t>(id & 0xFFFF);
    }

    STATUS read(std::FILE* stream) override { return gif_read_header(stream, &screen_); }

    FORMAT_ID id() const override { return screen_id(screen_); }

    // C counts the table the packed field describes, present or not.
    bool search_values(std::uint32_t* height, std::uint32_t* width,
                       std::uint32_t* colors) const override {
        *height = screen_.screen_height;
        *width = screen_.screen_width;
        *colors = std::uint32_t{1} << screen_.global_bits;
        return true;
    }

    void print_line(std::FILE* stream, const char* name, std::int32_t length) const override {
        disp_gif_line(&screen_, stream, name, length);
    }
    void figures(std::FILE* stream, std::int32_t length, LISTING_FIGURES* out) const override {
        figures_gif(&screen_, stream, length, out);
    }

  private:
    GIF_SCREEN screen_{};
};

// A failed identification always reports id 0, whatever gif_identify left in the screen.
STATUS identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    GIF_SCREEN screen{};
    const STATUS status = gif_identify(name, &screen, extensions);
    *id = status == 0 ? screen_id(screen) : 0;
    return status;
}

std::unique_ptr<FORMAT_RECORD> make_record(FORMAT_ID id) {
    return std::make_unique<GIF_RECORD>(id);
}

}  // namespace

// The second value lets this row be tried even when the configuration gives it no extension list.
const FORMAT_ROW gif_row{"GIF", true, identify, make_record};
