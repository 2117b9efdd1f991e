#include "lister/jfif.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "common/status_texts.h"
#include "lister/fm.h"
#include "lister/format_util.h"

const MODULE_BANNER jfif_banner = ZARVEL_BANNER("JFIF  JFIF format processor module 1.01");

namespace {

constexpr MESSAGE_ENTRY jfif_messages[] = {
    {JFIF_NOT_JFIF, "File is not a JFIF format file."},
    {JFIF_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {JFIF_NO_FRAME, "No JPEG frame header before the image data."},
};
static_assert(status_table_valid(MODULE_JFIF, jfif_messages));

constexpr int MARKER_START = 0xFF;
constexpr int STUFFED = 0x00;
constexpr int SOI = 0xD8;
constexpr int EOI = 0xD9;
constexpr int SOS = 0xDA;
constexpr int APP0 = 0xE0;
constexpr int APP1 = 0xE1;
constexpr int APP14 = 0xEE;

constexpr std::uint32_t FRAME_MIN_LENGTH = 8;  // length bytes and the 6 read
constexpr std::uint32_t APP_PEEK = 14;         // bytes of an application segment looked at

// Markers without a segment: TEM and the restart markers (SOI is found first).
bool standalone(int code) {
    return code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

// Every start-of-frame code: 0xC0 to 0xCF except DHT (C4), JPG (C8) and DAC (CC).
bool start_of_frame(int code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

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
    const STATUS status = jfif_read_info(handle, &info);
    const FORMAT_ID found = info.id;
    const STATUS closed = fb_close(handle);
    // A file is a JPEG when the walk found its frame, or at least an
    // application segment that names a JPEG kind; the reader then reports the
    // missing frame. Any other failure ends identification.
    // See decisions: JPEG kinds and identification.
    const bool walk_ended = status == FB_EOF || status == JFIF_NO_FRAME;
    if (status != 0 && !walk_ended) return status;
    if (closed != 0) return closed;
    if (status == 0 || found != JPEG_PLN) *id = found;
    return 0;
}

namespace {

// What the application segments before the frame say. A JFIF APP0 anywhere
// there decides (as it always did); otherwise the first Exif or Adobe segment.
struct APP_KIND {
    FORMAT_ID id = JPEG_PLN;
    bool jfif = false;

    void take(int code, const std::uint8_t* bytes, std::uint32_t got, JFIF_INFO* info) {
        if (jfif) return;
        if (code == APP0 && got >= APP_PEEK && std::memcmp(bytes, "JFIF", 5) == 0 &&
            bytes[5] == 1) {
            jfif = true;
            id = bytes[6] <= 1 ? JFIF101 : JFIF1X;
            info->units = bytes[7];
            info->x_density = be16(&bytes[8]);
            info->y_density = be16(&bytes[10]);
            info->thumbnail_width = bytes[12];
            info->thumbnail_height = bytes[13];
            return;
        }
        if (id != JPEG_PLN) return;
        if (code == APP1 && got >= 6 && std::memcmp(bytes, "Exif\0", 5) == 0) id = EXIF;
        if (code == APP14 && got >= 5 && std::memcmp(bytes, "Adobe", 5) == 0) id = ADOBE;
    }
};

}  // namespace

STATUS jfif_read_info(FB_HANDLE* handle, JFIF_INFO* info) {
    if (STATUS status = fb_seek(handle, 0); status != 0) return status;
    MARKER_WALK walk(handle);
    APP_KIND kind;
    const auto ended = [&](STATUS status) {
        info->id = kind.id;
        return status;
    };
    if (STATUS status = walk.find_soi(); status != 0) return status;
    for (;;) {
        int code = 0;
        if (STATUS status = walk.next_marker(&code); status != 0) return ended(status);
        if (standalone(code)) continue;
        // The image data or its end before any frame: no frame will come.
        if (code == EOI || code == SOS) return ended(JFIF_NO_FRAME);
        std::uint32_t length = 0;
        if (STATUS status = walk.read_length(&length); status != 0) return ended(status);
        if (code >= APP0 && code <= 0xEF && length >= 2) {
            std::array<std::uint8_t, APP_PEEK> bytes{};
            const std::uint32_t got = std::min(length - 2, APP_PEEK);
            const auto size = static_cast<std::int32_t>(got);
            if (STATUS status = walk.read_fields(bytes.data(), size); status != 0) {
                return ended(status);
            }
            kind.take(code, bytes.data(), got, info);
            if (STATUS status = walk.skip(length, 2 + got); status != 0) return ended(status);
            continue;
        }
        if (!start_of_frame(code) || length < FRAME_MIN_LENGTH) {
            if (STATUS status = walk.skip(length, 2); status != 0) return ended(status);
            continue;
        }
        std::array<std::uint8_t, 6> fields{};
        if (STATUS status = walk.read_fields(fields.data(), fields.size()); status != 0) {
            return ended(status);
        }
        const std::uint32_t components = fields[5];
        // A frame header whose length does not fit its component count is passed over.
        if (components * 3 + 8 != length) {
            if (STATUS status = walk.skip(length, FRAME_MIN_LENGTH); status != 0) {
                return ended(status);
            }
            continue;
        }
        info->id = kind.id;
        info->frame = static_cast<std::uint16_t>(code);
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
