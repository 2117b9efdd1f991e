#include "lister/tiff.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "lister/color_depth.h"
#include "lister/fm.h"
#include "lister/format_util.h"

const MODULE_BANNER tiff_banner = ZARVEL_BANNER("TIFF (Tagged Image File) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY tiff_messages[] = {
    {TIFF_NOT_TIFF, "File is not a TIFF format file."},
    {TIFF_ACCESS_ERROR, "Error accessing file."},
    {TIFF_EARLY_EOF, "Unexpected End of File"},
    {TIFF_BAD_IFD, "Bad image file directory."},
};

constexpr long header_size = 8;
constexpr long entry_size = 12;
constexpr std::uint16_t tiff_magic = 42;
// A hostile chain may be long without looping; the count stops here and the
// chain is shown as broken. See decisions: TIFF directory chain.
constexpr std::uint32_t chain_limit = 65535;

enum : std::uint16_t {
    TAG_WIDTH = 256,
    TAG_HEIGHT = 257,
    TAG_BITS = 258,
    TAG_COMPRESSION = 259,
    TAG_PHOTOMETRIC = 262,
    TAG_SAMPLES = 277,
    TAG_COLOR_MAP = 320,
    TAG_EXTRA_SAMPLES = 338,
};

enum : std::uint16_t { TYPE_BYTE = 1, TYPE_SHORT = 3, TYPE_LONG = 4 };

// The byte order of the file, chosen by its first two bytes.
struct TIFF_ORDER {
    bool big;
    std::uint16_t u16(const std::uint8_t* p) const { return big ? be16(p) : le16(p); }
    std::uint32_t u32(const std::uint8_t* p) const { return big ? be32(p) : le32_at(p); }
};

std::optional<TIFF_ORDER> order_of(const std::uint8_t* bytes) {
    if (bytes[0] == 'I' && bytes[1] == 'I' && le16(&bytes[2]) == tiff_magic)
        return TIFF_ORDER{false};
    if (bytes[0] == 'M' && bytes[1] == 'M' && be16(&bytes[2]) == tiff_magic)
        return TIFF_ORDER{true};
    return std::nullopt;
}

STATUS read_exact(std::FILE* stream, std::span<std::uint8_t> bytes) {
    if (std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size()) return 0;
    return std::ferror(stream) ? TIFF_ACCESS_ERROR : TIFF_EARLY_EOF;
}

STATUS read_at(std::FILE* stream, std::uint32_t offset, std::span<std::uint8_t> bytes) {
    if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return TIFF_ACCESS_ERROR;
    return read_exact(stream, bytes);
}

// One directory entry's first value as an unsigned number; entries whose type
// holds no integer give nullopt.
std::optional<std::uint32_t> entry_value(const TIFF_ORDER& order, const std::uint8_t* entry) {
    const std::uint8_t* value = entry + 8;
    switch (order.u16(entry + 2)) {
        case TYPE_BYTE:
            return value[0];
        case TYPE_SHORT:
            return order.u16(value);
        case TYPE_LONG:
            return order.u32(value);
        default:
            return std::nullopt;
    }
}

// The first value of an entry whose values may not fit in the entry itself
// (the bit counts of three or more samples): values of more than 4 bytes in
// all are stored where the entry points.
STATUS first_value(std::FILE* stream, const TIFF_ORDER& order, const std::uint8_t* entry,
                   std::uint16_t* value) {
    const std::uint64_t count = order.u32(entry + 4);
    const std::uint16_t type = order.u16(entry + 2);
    const std::uint64_t size = type == TYPE_SHORT ? 2 : type == TYPE_LONG ? 4 : 1;
    std::array<std::uint8_t, 4> bytes{};
    const std::uint8_t* at = entry + 8;
    if (count * size > 4) {
        const std::span<std::uint8_t> first(bytes.data(), static_cast<std::size_t>(size));
        if (const STATUS status = read_at(stream, order.u32(entry + 8), first); status != 0) {
            return status;
        }
        at = bytes.data();
    }
    switch (type) {
        case TYPE_BYTE:
            *value = at[0];
            break;
        case TYPE_SHORT:
            *value = order.u16(at);
            break;
        case TYPE_LONG:
            *value = static_cast<std::uint16_t>(order.u32(at));
            break;
        default:
            break;
    }
    return 0;
}

// Reads the first directory's entries one by one (no buffer sized by the
// file's count) and returns the offset of the next directory.
// See decisions: TIFF first directory.
STATUS read_first_directory(std::FILE* stream, const TIFF_ORDER& order, std::uint32_t offset,
                            TIFF_INFO* info, std::uint32_t* next) {
    std::array<std::uint8_t, 2> count_bytes{};
    if (const STATUS status = read_at(stream, offset, count_bytes); status != 0) return status;
    const std::uint16_t count = order.u16(count_bytes.data());
    bool has_width = false, has_height = false, bits_deferred = false;
    std::array<std::uint8_t, entry_size> bits_entry{};
    for (std::uint16_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, entry_size> entry{};
        if (const STATUS status = read_exact(stream, entry); status != 0) return status;
        const std::uint16_t tag = order.u16(entry.data());
        const auto value = entry_value(order, entry.data());
        switch (tag) {
            case TAG_WIDTH:
                has_width = value.has_value();
                info->width = value.value_or(0);
                break;
            case TAG_HEIGHT:
                has_height = value.has_value();
                info->height = value.value_or(0);
                break;
            case TAG_BITS:
                bits_entry = entry;
                bits_deferred = true;
                break;
            case TAG_COMPRESSION:
                if (value) info->compression = static_cast<std::uint16_t>(*value);
                break;
            case TAG_PHOTOMETRIC:
                if (value) info->photometric = static_cast<std::uint16_t>(*value);
                break;
            case TAG_SAMPLES:
                if (value) info->samples = static_cast<std::uint16_t>(*value);
                break;
            case TAG_COLOR_MAP:
                info->color_map_entries = order.u32(&entry[4]) / 3;
                break;
            case TAG_EXTRA_SAMPLES:
                info->extra_samples = static_cast<std::uint16_t>(
                    std::min<std::uint32_t>(order.u32(&entry[4]), UINT16_MAX));
                break;
            default:
                break;
        }
    }
    std::array<std::uint8_t, 4> next_bytes{};
    if (const STATUS status = read_exact(stream, next_bytes); status != 0) return status;
    *next = order.u32(next_bytes.data());
    if (!has_width || !has_height || info->width == 0 || info->height == 0) return TIFF_BAD_IFD;
    // The bit counts may live elsewhere in the file; they are read last so
    // that the walk over the entries stays sequential.
    if (bits_deferred) return first_value(stream, order, bits_entry.data(), &info->bits);
    return 0;
}

// The next-directory field of the directory at offset; nullopt when the
// directory lies outside the file or is cut short.
std::optional<std::uint32_t> next_directory(std::FILE* stream, const TIFF_ORDER& order,
                                            std::uint32_t offset, std::uint32_t file_size) {
    if (offset < header_size || offset >= file_size) return std::nullopt;
    std::array<std::uint8_t, 2> count_bytes{};
    if (read_at(stream, offset, count_bytes) != 0) return std::nullopt;
    const std::uint64_t field =
        std::uint64_t{offset} + 2 + std::uint64_t{entry_size} * order.u16(count_bytes.data());
    std::array<std::uint8_t, 4> next_bytes{};
    if (field + 4 > file_size ||
        read_at(stream, static_cast<std::uint32_t>(field), next_bytes) != 0) {
        return std::nullopt;
    }
    return order.u32(next_bytes.data());
}

// Counts the directories of the chain. A loop is found with Brent's method,
// which keeps no table of offsets however long the chain; its length and the
// directories before it give the count of distinct directories. The walk also
// ends at an offset outside the file, at a directory cut short and at the
// chain limit; all of these mark the chain as broken.
// See decisions: TIFF directory chain.
void count_images(std::FILE* stream, const TIFF_ORDER& order, std::uint32_t first,
                  std::uint32_t second, std::uint32_t file_size, TIFF_INFO* info) {
    auto step = [&](std::uint32_t offset) {
        return next_directory(stream, order, offset, file_size);
    };
    std::uint32_t walked = 1;
    std::uint32_t tortoise = first, hare = second;
    std::uint32_t power = 1, cycle = 1;
    info->images = 1;
    while (hare != 0) {
        if (hare == tortoise) {
            // The loop's length is cycle; find how many directories lead into it.
            std::uint32_t lead = 0;
            std::optional<std::uint32_t> slow = first, fast = first;
            for (std::uint32_t i = 0; i < cycle && fast; ++i) fast = step(*fast);
            while (slow && fast && *slow != *fast && lead < chain_limit) {
                slow = step(*slow);
                fast = step(*fast);
                ++lead;
            }
            info->images = lead + cycle;
            info->chain_broken = true;
            return;
        }
        const std::optional<std::uint32_t> after = step(hare);
        if (!after || walked >= chain_limit) {
            info->images = walked;
            info->chain_broken = true;
            return;
        }
        ++walked;
        if (power == cycle) {
            tortoise = hare;
            power *= 2;
            cycle = 0;
        }
        hare = *after;
        ++cycle;
    }
    info->images = walked;
}

class TIFF_RECORD final : public FORMAT_RECORD {
  public:
    STATUS read(std::FILE* stream) override { return tiff_read_header(stream, &info_); }
    FORMAT_ID id() const override { return info_.id; }

    bool search_values(std::uint32_t* height, std::uint32_t* width,
                       std::uint32_t* colors) const override {
        *height = info_.height;
        *width = info_.width;
        *colors = colors_of_bits(tiff_color_samples(info_) * info_.bits);
        return true;
    }

    void print_line(std::FILE*, const char* name, std::int32_t length) const override {
        disp_tiff_line(&info_, name, length);
    }

  private:
    TIFF_INFO info_{};
};

std::unique_ptr<FORMAT_RECORD> make_tiff_record(FORMAT_ID) {
    return std::make_unique<TIFF_RECORD>();
}

}  // namespace

const FORMAT_ROW tiff_row = {"TIFF", false, tiff_identify, make_tiff_record};

std::uint32_t tiff_color_samples(const TIFF_INFO& info) {
    std::uint32_t colour = info.samples;
    switch (info.photometric) {
        case 0:  // white is zero
        case 1:  // black is zero
        case 3:  // palette
        case 4:  // transparency mask
            colour = 1;
            break;
        case 2:  // RGB
        case 6:  // YCbCr
        case 8:  // CIE L*a*b* and its variants
        case 9:
        case 10:
            colour = 3;
            break;
        case 5:  // separated: inks, CMYK unless told otherwise
            colour = info.samples > info.extra_samples ? info.samples - info.extra_samples : 0;
            break;
        default:
            break;
    }
    return std::min<std::uint32_t>(colour, info.samples);
}

STATUS tiff_identify(const char* name, FORMAT_ID* id, const char* const* extensions) {
    *id = 0;
    // See decisions: identification of PNG, TIFF and WebP.
    if (extensions == nullptr || !fm_extension_exact_match(name, extensions)) return 0;
    std::array<std::uint8_t, 4> start{};
    switch (probe_file_start(name, start)) {
        case PROBE_RESULT::OK:
            break;
        case PROBE_RESULT::SHORT:
            return 0;
        default:
            return TIFF_ACCESS_ERROR;
    }
    if (const auto order = order_of(start.data())) *id = order->big ? TIFF_MM : TIFF_II;
    return 0;
}

STATUS tiff_read_header(std::FILE* stream, TIFF_INFO* info) {
    *info = TIFF_INFO{};
    info->samples = 1;
    info->bits = 1;
    info->compression = 1;
    info->photometric = TIFF_NO_PHOTOMETRIC;
    std::array<std::uint8_t, header_size> bytes{};
    switch (read_header_bytes(stream, bytes)) {
        case HEADER_READ::OK:
            break;
        case HEADER_READ::SHORT:
            return TIFF_EARLY_EOF;
        case HEADER_READ::ERROR:
            return TIFF_ACCESS_ERROR;
    }
    const auto order = order_of(bytes.data());
    if (!order) return TIFF_NOT_TIFF;
    info->id = order->big ? TIFF_MM : TIFF_II;

    if (std::fseek(stream, 0, SEEK_END) != 0) return TIFF_ACCESS_ERROR;
    const long end = std::ftell(stream);
    if (end < 0) return TIFF_ACCESS_ERROR;
    const auto file_size = static_cast<std::uint32_t>(std::min<long>(end, UINT32_MAX));

    const std::uint32_t first = order->u32(&bytes[4]);
    if (first < header_size || first >= file_size) return TIFF_BAD_IFD;
    std::uint32_t next = 0;
    if (const STATUS status = read_first_directory(stream, *order, first, info, &next);
        status != 0) {
        return status;
    }
    count_images(stream, *order, first, next, file_size, info);
    return 0;
}

const char* tiff_message(STATUS code) {
    return status_lookup(MODULE_TIFF, tiff_messages, code);
}
