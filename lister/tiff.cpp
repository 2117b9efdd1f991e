#include "lister/tiff.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <span>

#include "common/status_texts.h"
#include "lister/color_depth.h"
#include "lister/fm.h"
#include "lister/format_record.h"
#include "lister/format_util.h"

const MODULE_BANNER tiff_banner = ZARVEL_BANNER("TIFF (Tagged Image File) format module 1.0");

namespace {

constexpr MESSAGE_ENTRY tiff_messages[] = {
    {TIFF_NOT_TIFF, "File is not a TIFF format file."},
    {TIFF_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {TIFF_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
    {TIFF_BAD_IFD, "Bad image file directory."},
};
static_assert(status_table_valid(MODULE_TIFF, tiff_messages));

constexpr std::uint64_t classic_header_size = 8;
constexpr std::uint64_t big_header_size = 16;
constexpr std::uint16_t classic_magic = 42;
constexpr std::uint16_t big_magic = 43;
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

enum : std::uint16_t { TYPE_BYTE = 1, TYPE_SHORT = 3, TYPE_LONG = 4, TYPE_LONG8 = 16 };

// The byte order and the directory layout of the file: the classic form
// (16-bit entry counts, 12-byte entries, 32-bit offsets) or BigTIFF (64-bit
// counts and offsets, 20-byte entries). See decisions: BigTIFF.
struct TIFF_LAYOUT {
    bool big_endian;
    bool wide;

    std::uint16_t u16(const std::uint8_t* p) const { return big_endian ? be16(p) : le16(p); }
    std::uint32_t u32(const std::uint8_t* p) const { return big_endian ? be32(p) : le32(p); }
    std::uint64_t u64(const std::uint8_t* p) const {
        const std::uint64_t first = u32(p), second = u32(p + 4);
        return big_endian ? (first << 32) | second : (second << 32) | first;
    }
    std::size_t count_size() const { return wide ? 8 : 2; }
    std::size_t entry_size() const { return wide ? 20 : 12; }
    std::size_t offset_size() const { return wide ? 8 : 4; }
    std::uint64_t header_size() const { return wide ? big_header_size : classic_header_size; }
    // A count or an offset of the layout's width.
    std::uint64_t count(const std::uint8_t* p) const { return wide ? u64(p) : u16(p); }
    std::uint64_t offset(const std::uint8_t* p) const { return wide ? u64(p) : u32(p); }
    // An entry's count of values and its value field.
    std::uint64_t value_count(const std::uint8_t* entry) const {
        return wide ? u64(entry + 4) : u32(entry + 4);
    }
    const std::uint8_t* value_field(const std::uint8_t* entry) const {
        return entry + (wide ? 12 : 8);
    }
};

constexpr std::size_t largest_entry = 20;

std::optional<FORMAT_ID> id_of(const std::uint8_t* bytes) {
    const bool ii = bytes[0] == 'I' && bytes[1] == 'I';
    const bool mm = bytes[0] == 'M' && bytes[1] == 'M';
    const std::uint16_t magic = ii ? le16(&bytes[2]) : be16(&bytes[2]);
    if (!ii && !mm) return std::nullopt;
    if (magic == classic_magic) return ii ? TIFF_II : TIFF_MM;
    if (magic == big_magic) return ii ? BTIFF_II : BTIFF_MM;
    return std::nullopt;
}

STATUS read_exact(std::FILE* stream, std::span<std::uint8_t> bytes) {
    if (std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size()) return 0;
    return std::ferror(stream) ? TIFF_ACCESS_ERROR : TIFF_EARLY_EOF;
}

STATUS read_at(std::FILE* stream, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (offset > static_cast<std::uint64_t>(LONG_MAX)) return TIFF_EARLY_EOF;
    if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return TIFF_ACCESS_ERROR;
    return read_exact(stream, bytes);
}

std::size_t type_size(std::uint16_t type) {
    switch (type) {
        case TYPE_SHORT:
            return 2;
        case TYPE_LONG:
            return 4;
        case TYPE_LONG8:
            return 8;
        default:
            return 1;
    }
}

// The first value of an integer held at p; nullopt for other types.
std::optional<std::uint64_t> value_at(const TIFF_LAYOUT& layout, std::uint16_t type,
                                      const std::uint8_t* p) {
    switch (type) {
        case TYPE_BYTE:
            return p[0];
        case TYPE_SHORT:
            return layout.u16(p);
        case TYPE_LONG:
            return layout.u32(p);
        case TYPE_LONG8:
            return layout.u64(p);
        default:
            return std::nullopt;
    }
}

// One directory entry's first value, from the entry itself.
std::optional<std::uint64_t> entry_value(const TIFF_LAYOUT& layout, const std::uint8_t* entry) {
    return value_at(layout, layout.u16(entry + 2), layout.value_field(entry));
}

// The first value of an entry whose values may not fit in the entry itself
// (the bit counts of three or more samples): values longer than the value
// field are stored where the entry points.
STATUS first_value(std::FILE* stream, const TIFF_LAYOUT& layout, const std::uint8_t* entry,
                   std::uint16_t* value) {
    const std::uint16_t type = layout.u16(entry + 2);
    const std::size_t size = type_size(type);
    const std::uint64_t count = layout.value_count(entry);
    std::array<std::uint8_t, 8> bytes{};
    const std::uint8_t* at = layout.value_field(entry);
    if (count > layout.offset_size() / size) {
        const std::span<std::uint8_t> first(bytes.data(), size);
        if (const STATUS status = read_at(stream, layout.offset(at), first); status != 0) {
            return status;
        }
        at = bytes.data();
    }
    if (const auto found = value_at(layout, type, at)) *value = static_cast<std::uint16_t>(*found);
    return 0;
}

std::uint16_t clamp16(std::uint64_t value) {
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(value, UINT16_MAX));
}

// Reads the first directory's entries one by one (no buffer sized by the
// file's count) and returns the offset of the next directory. A count whose
// entries would run past the end of the file is refused before any is read.
// See decisions: TIFF first directory.
STATUS read_first_directory(std::FILE* stream, const TIFF_LAYOUT& layout, std::uint64_t offset,
                            std::uint64_t file_size, TIFF_INFO* info, std::uint64_t* next) {
    std::array<std::uint8_t, 8> count_bytes{};
    const std::span<std::uint8_t> count_field(count_bytes.data(), layout.count_size());
    if (const STATUS status = read_at(stream, offset, count_field); status != 0) return status;
    const std::uint64_t count = layout.count(count_bytes.data());
    const std::uint64_t room = (file_size - offset - layout.count_size()) / layout.entry_size();
    if (count > room) return TIFF_EARLY_EOF;

    bool has_width = false, has_height = false, bits_deferred = false;
    std::array<std::uint8_t, largest_entry> bits_entry{};
    for (std::uint64_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, largest_entry> entry{};
        const std::span<std::uint8_t> field(entry.data(), layout.entry_size());
        if (const STATUS status = read_exact(stream, field); status != 0) return status;
        const auto value = entry_value(layout, entry.data());
        switch (layout.u16(entry.data())) {
            case TAG_WIDTH:
                has_width = value.has_value();
                info->width = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(value.value_or(0), UINT32_MAX));
                break;
            case TAG_HEIGHT:
                has_height = value.has_value();
                info->height = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(value.value_or(0), UINT32_MAX));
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
                info->color_map_entries = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(layout.value_count(entry.data()) / 3, UINT32_MAX));
                break;
            case TAG_EXTRA_SAMPLES:
                info->extra_samples = clamp16(layout.value_count(entry.data()));
                break;
            default:
                break;
        }
    }
    std::array<std::uint8_t, 8> next_bytes{};
    const std::span<std::uint8_t> next_field(next_bytes.data(), layout.offset_size());
    if (const STATUS status = read_exact(stream, next_field); status != 0) return status;
    *next = layout.offset(next_bytes.data());
    if (!has_width || !has_height || info->width == 0 || info->height == 0) return TIFF_BAD_IFD;
    // The bit counts may live elsewhere in the file; they are read last so
    // that the walk over the entries stays sequential.
    if (bits_deferred) return first_value(stream, layout, bits_entry.data(), &info->bits);
    return 0;
}

// The next-directory field of the directory at offset; nullopt when the
// directory lies outside the file or is cut short.
std::optional<std::uint64_t> next_directory(std::FILE* stream, const TIFF_LAYOUT& layout,
                                            std::uint64_t offset, std::uint64_t file_size) {
    if (offset < layout.header_size() || offset >= file_size) return std::nullopt;
    std::array<std::uint8_t, 8> count_bytes{};
    const std::span<std::uint8_t> count_field(count_bytes.data(), layout.count_size());
    if (read_at(stream, offset, count_field) != 0) return std::nullopt;
    const std::uint64_t count = layout.count(count_bytes.data());
    const std::uint64_t room = (file_size - offset) / layout.entry_size();
    if (count > room) return std::nullopt;
    const std::uint64_t field = offset + layout.count_size() + layout.entry_size() * count;
    std::array<std::uint8_t, 8> next_bytes{};
    const std::span<std::uint8_t> next_field(next_bytes.data(), layout.offset_size());
    if (field + layout.offset_size() > file_size || read_at(stream, field, next_field) != 0) {
        return std::nullopt;
    }
    return layout.offset(next_bytes.data());
}

// Counts the directories of the chain. A loop is found with Brent's method,
// which keeps no table of offsets however long the chain; its length and the
// directories before it give the count of distinct directories. The walk also
// ends at an offset outside the file, at a directory cut short and at the
// chain limit; all of these mark the chain as broken.
// See decisions: TIFF directory chain.
void count_images(std::FILE* stream, const TIFF_LAYOUT& layout, std::uint64_t first,
                  std::uint64_t second, std::uint64_t file_size, TIFF_INFO* info) {
    auto step = [&](std::uint64_t offset) {
        return next_directory(stream, layout, offset, file_size);
    };
    std::uint32_t walked = 1;
    std::uint64_t tortoise = first, hare = second;
    std::uint32_t power = 1, cycle = 1;
    while (hare != 0) {
        if (hare == tortoise) {
            // The loop's length is cycle; find how many directories lead into it.
            std::uint32_t lead = 0;
            std::optional<std::uint64_t> slow = first, fast = first;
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
        const std::optional<std::uint64_t> after = step(hare);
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

std::optional<SEARCH_VALUES> tiff_search_values(const TIFF_INFO& info) {
    return SEARCH_VALUES{info.height, info.width,
                         colors_of_bits(tiff_color_samples(info) * info.bits)};
}

constexpr HEADER_FORMAT<TIFF_INFO> tiff_format{tiff_read_header, id_from_header, tiff_search_values,
                                               disp_tiff_line, figures_tiff};

}  // namespace

const FORMAT_ROW tiff_row = {"TIFF", false, tiff_identify, make_header_record<tiff_format>};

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
    if (const auto refused = probe_refusal(name, start, TIFF_ACCESS_ERROR)) return *refused;
    *id = id_of(start.data()).value_or(0);
    return 0;
}

STATUS tiff_read_header(std::FILE* stream, TIFF_INFO* info) {
    *info = TIFF_INFO{};
    info->samples = 1;
    info->bits = 1;
    info->compression = 1;
    info->photometric = TIFF_NO_PHOTOMETRIC;
    std::array<std::uint8_t, big_header_size> bytes{};
    const std::span<std::uint8_t> classic(bytes.data(), classic_header_size);
    if (const STATUS status =
            read_header_status(stream, classic, TIFF_EARLY_EOF, TIFF_ACCESS_ERROR);
        status != 0) {
        return status;
    }
    const std::optional<FORMAT_ID> id = id_of(bytes.data());
    if (!id) return TIFF_NOT_TIFF;
    info->id = *id;
    const TIFF_LAYOUT layout{bytes[0] == 'M', *id == BTIFF_II || *id == BTIFF_MM};
    if (layout.wide) {
        // The size of an offset (8) and a reserved 0, then the first offset.
        const std::span<std::uint8_t> rest(bytes.data() + classic_header_size,
                                           big_header_size - classic_header_size);
        if (const STATUS status = read_exact(stream, rest); status != 0) return status;
        if (layout.u16(&bytes[4]) != 8 || layout.u16(&bytes[6]) != 0) return TIFF_NOT_TIFF;
    }

    if (std::fseek(stream, 0, SEEK_END) != 0) return TIFF_ACCESS_ERROR;
    const long end = std::ftell(stream);
    if (end < 0) return TIFF_ACCESS_ERROR;
    const auto file_size = static_cast<std::uint64_t>(end);

    const std::uint64_t first = layout.offset(&bytes[layout.wide ? 8 : 4]);
    if (first < layout.header_size() || first + layout.count_size() > file_size) {
        return TIFF_BAD_IFD;
    }
    std::uint64_t next = 0;
    if (const STATUS status = read_first_directory(stream, layout, first, file_size, info, &next);
        status != 0) {
        return status;
    }
    count_images(stream, layout, first, next, file_size, info);
    return 0;
}

const char* tiff_message(STATUS code) {
    return status_lookup(MODULE_TIFF, tiff_messages, code);
}
