#include "lister/jfif.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "lister/fm.h"
#include "lister/format_util.h"

const MODULE_BANNER jfif_banner = ZARVEL_BANNER("JFIF  JFIF format processor module 1.01");

namespace {

constexpr MESSAGE_ENTRY jfif_messages[] = {
    {JFIF_NOT_JFIF, "File is not a JFIF format file."},
    {JFIF_ACCESS_ERROR, "Error accessing file."},
};

constexpr int MARKER_START = 0xFF;
constexpr int STUFFED = 0x00;
constexpr int SOI = 0xD8;
constexpr int APP0 = 0xE0;
constexpr int SOF0 = 0xC0;

constexpr std::uint32_t APP0_MIN_LENGTH = 16;  // length bytes and the 14 read
constexpr std::uint32_t SOF0_MIN_LENGTH = 8;   // length bytes and the 6 read
constexpr char JFIF_IDENTIFIER[5] = {'J', 'F', 'I', 'F', '\0'};

// The marker walk over one FB handle. Every FB call is followed by a test of
// fb_last_status, and any failure, the end of the data included, ends the walk.
class MARKER_WALK {
  public:
    explicit MARKER_WALK(FB_HANDLE* handle) : handle_(handle) {}

    // Finds 0xFF 0xD8; each 0xFF of a run is taken as a new marker start.
    STATUS find_soi() {
        current_ = 0;
        do {
            if (STATUS status = read_marker_code(); status != 0) return status;
        } while (current_ != SOI);
        return 0;
    }

    // The code of the next marker that is not a stuffed byte. Every code this
    // walk meets is taken to carry a segment length.
    STATUS next_marker(int* code) {
        do {
            if (STATUS status = read_marker_code(); status != 0) return status;
        } while (current_ == STUFFED);
        *code = current_;
        return 0;
    }

    void restart() { current_ = 0; }

    // The segment length, high byte first; it counts its own two bytes.
    STATUS read_length(std::uint32_t* length) {
        int high = 0;
        int low = 0;
        if (STATUS status = get_byte(&high); status != 0) return status;
        if (STATUS status = get_byte(&low); status != 0) return status;
        *length = (static_cast<std::uint32_t>(high) << 8) | static_cast<std::uint32_t>(low);
        return 0;
    }

    // Moves past the rest of a segment of the given length, of which consumed
    // bytes have been read. Lengths below 2 step back over the length bytes,
    // which can hold no 0xFF, so the walk still moves forward.
    STATUS skip(std::uint32_t length, std::uint32_t consumed) {
        const std::int32_t here = fb_tell(handle_);
        if (fb_last_status != 0) return fb_last_status;
        const std::int64_t target = std::int64_t{here} + length - consumed;
        // Files end below 2 GiB, so a target beyond 32 bits lies past the end.
        if (target > INT32_MAX) return FB_EOF;
        return fb_seek(handle_, static_cast<std::int32_t>(target));
    }

    STATUS skip_segment() {
        std::uint32_t length = 0;
        if (STATUS status = read_length(&length); status != 0) return status;
        return skip(length, 2);
    }

    // Reads exactly size bytes; a short read is the FB status, or an access
    // error when FB saw nothing wrong.
    STATUS read_fields(std::uint8_t* bytes, std::int32_t size) {
        const std::int32_t got = fb_read(handle_, bytes, size);
        if (got < size || fb_last_status != 0) {
            return fb_last_status != 0 ? fb_last_status : JFIF_ACCESS_ERROR;
        }
        return 0;
    }

  private:
    STATUS get_byte(int* byte) {
        const int value = fb_getc(handle_);
        if (fb_last_status != 0) return fb_last_status;
        *byte = value;
        return 0;
    }

    // Reads up to a 0xFF (none when the current byte already is one), then the
    // code byte after it.
    STATUS read_marker_code() {
        while (current_ != MARKER_START) {
            if (STATUS status = get_byte(&current_); status != 0) return status;
        }
        return get_byte(&current_);
    }

    FB_HANDLE* handle_;
    int current_ = 0;
};

class JFIF_RECORD final : public FORMAT_RECORD {
  public:
    explicit JFIF_RECORD(FORMAT_ID id) { info_.id = id; }

    bool reads_through_fb() const override { return true; }
    // The marker walk needs FB; the engine always reads this format with read_fb.
    STATUS read(std::FILE*) override { return JFIF_ACCESS_ERROR; }
    STATUS read_fb(FB_HANDLE* handle) override { return jfif_read_info(handle, &info_); }
    FORMAT_ID id() const override { return info_.id; }

    bool search_values(std::uint32_t* height, std::uint32_t* width,
                       std::uint32_t* colors) const override {
        *height = info_.height;
        *width = info_.width;
        const std::uint32_t bits = std::uint32_t{info_.components} * info_.precision;
        *colors = bits > 31 ? 0xFFFFFFFFu : pow2_u32(static_cast<int>(bits));
        return true;
    }

    void print_line(std::FILE*, const char* name, std::int32_t length) const override {
        disp_jfif_line(&info_, name, length);
    }
    void figures(std::FILE*, std::int32_t length, LISTING_FIGURES* out) const override {
        figures_jfif(&info_, length, out);
    }

  private:
    JFIF_INFO info_{};
};

std::unique_ptr<FORMAT_RECORD> make_jfif_record(FORMAT_ID id) {
    return std::make_unique<JFIF_RECORD>(id);
}

}  // namespace

const FORMAT_ROW jfif_row = {"JFIF", false, jfif_identify, make_jfif_record};

STATUS jfif_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    if (!fm_extension_short_match(name, extensions)) return 0;
    std::int32_t size = 0;
    FB_HANDLE* handle = fb_open(name, 'r', &size);
    if (handle == nullptr) return fb_last_status;
    JFIF_INFO info{};
    const STATUS status = jfif_read_app0(handle, &info);
    if (status != 0) {
        fb_close(handle);
        // Reaching the end without a JFIF APP0 means another kind of file; any
        // other failure, a JFIF of another version included, ends identification.
        return status == FB_EOF ? 0 : status;
    }
    *id = info.id;
    if (STATUS closed = fb_close(handle); closed != 0) {
        *id = 0;
        return closed;
    }
    return 0;
}

STATUS jfif_read_app0(FB_HANDLE* handle, JFIF_INFO* info) {
    MARKER_WALK walk(handle);
    if (STATUS status = walk.find_soi(); status != 0) return status;
    for (;;) {
        int code = 0;
        if (STATUS status = walk.next_marker(&code); status != 0) return status;
        if (code != APP0) {
            if (STATUS status = walk.skip_segment(); status != 0) return status;
            continue;
        }
        std::uint32_t length = 0;
        if (STATUS status = walk.read_length(&length); status != 0) return status;
        if (length < APP0_MIN_LENGTH) {
            if (STATUS status = walk.skip(length, 2); status != 0) return status;
            continue;
        }
        std::array<std::uint8_t, 14> fields{};
        if (STATUS status = walk.read_fields(fields.data(), fields.size()); status != 0) {
            return status;
        }
        if (std::memcmp(fields.data(), JFIF_IDENTIFIER, sizeof JFIF_IDENTIFIER) != 0) {
            if (STATUS status = walk.skip(length, APP0_MIN_LENGTH); status != 0) return status;
            continue;
        }
        const int major = fields[5];
        const int minor = fields[6];
        if (major != 1 || (minor != 0 && minor != 1)) return JFIF_NOT_JFIF;
        info->id = JFIF101;
        info->units = fields[7];
        info->x_density = be16(&fields[8]);
        info->y_density = be16(&fields[10]);
        info->thumbnail_width = fields[12];
        info->thumbnail_height = fields[13];
        return 0;
    }
}

STATUS jfif_read_info(FB_HANDLE* handle, JFIF_INFO* info) {
    if (STATUS status = fb_seek(handle, 0); status != 0) return status;
    if (STATUS status = jfif_read_app0(handle, info); status != 0) return status;
    // The walk goes on from just after the APP0 fields read, inside that segment.
    MARKER_WALK walk(handle);
    walk.restart();
    for (;;) {
        int code = 0;
        if (STATUS status = walk.next_marker(&code); status != 0) return status;
        if (code != SOF0) {
            if (STATUS status = walk.skip_segment(); status != 0) return status;
            continue;
        }
        std::uint32_t length = 0;
        if (STATUS status = walk.read_length(&length); status != 0) return status;
        if (length < SOF0_MIN_LENGTH) {
            if (STATUS status = walk.skip(length, 2); status != 0) return status;
            continue;
        }
        std::array<std::uint8_t, 6> fields{};
        if (STATUS status = walk.read_fields(fields.data(), fields.size()); status != 0) {
            return status;
        }
        const std::uint32_t components = fields[5];
        if (components * 3 + 8 != length) {
            if (STATUS status = walk.skip(length, SOF0_MIN_LENGTH); status != 0) return status;
            continue;
        }
        info->precision = fields[0];
        info->height = be16(&fields[1]);
        info->width = be16(&fields[3]);
        info->components = static_cast<std::uint16_t>(components);
        return 0;
    }
}

const char* jfif_message(STATUS code) {
    return status_lookup(MODULE_JFIF, jfif_messages, code);
}
