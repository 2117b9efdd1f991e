/*
 * Recognises GIF files and reads their header, colour tables and blocks. A plain C stream path
 * (gif_check_signature, gif_identify, gif_read_header) is always built; the FB-handle readers
 * exist only without GIF_MINIMAL_BUILD, and otherwise return GIF_NO_FB. A reader finds or reads
 * the header, reads the global table, then calls gif_next_block in a loop and passes the handle,
 * which sits just after the introducer (or extension label), to the matching image, table, data or
 * extension reader. In the middle of a structure, FB's FB_EOF is reported as GIF_EARLY_EOF, while
 * other FB failures pass through unchanged.
 */
#include "common/gif.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string_view>

#include "common/status_texts.h"
#include "platform/posix/held_file.h"

#ifdef GIF_MINIMAL_BUILD
const MODULE_BANNER gif_banner = ZARVEL_BANNER("GIF Gif Processor module 1.21 minimal");
#else
const MODULE_BANNER gif_banner = ZARVEL_BANNER("GIF Gif Processor module 1.21");
#endif

namespace {

// Pairs each GIF status with its text for gif_message; the static_assert checks the table against
// MODULE_GIF at compile time.
constexpr MESSAGE_ENTRY gif_messages[] = {
    {GIF_NOT_FOUND, STATUS_TEXT_NOT_FOUND},
    {GIF_NO_FB, "This function not supported without FB module."},
    {GIF_ACCESS_ERROR, STATUS_TEXT_ACCESS_ERROR},
    {GIF_BUG, STATUS_TEXT_BUG},
    {GIF_NOT_GIF, "File is not a GIF format file."},
    {GIF_EARLY_EOF, STATUS_TEXT_EARLY_EOF},
    {GIF_NOMEM, "Out of memory in GIF module."},
    {GIF_BAD_SECTION, "Section data does not match format."},
};
static_assert(status_table_valid(MODULE_GIF, gif_messages));

// The six signature bytes are read in two halves: "GIF", then the three version bytes.
constexpr std::size_t signature_half = 3;
// Width (2), height (2), packed flags, background index and aspect byte.
constexpr std::size_t screen_descriptor_size = 7;

// Low byte first: bytes 0x40 0x01 give 0x0140, which is 320.
std::uint16_t little_endian(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Version and format both 0 is how every function here marks "not a GIF"; callers test for this.
void set_not_gif(GIF_SCREEN* screen) {
    screen->version = 0;
    screen->format = 0;
}

// Sets version and format from the three version bytes after "GIF".
void set_version(GIF_SCREEN* screen, const std::uint8_t* version) {
    // "87a" gives version 1 and "89a" gives version 2, both with format 1; any other three bytes
    // clear both fields.
    std::string_view text(reinterpret_cast<const char*>(version), signature_half);
    if (text == "87a") {
        screen->version = 1;
        screen->format = 1;
    } else if (text == "89a") {
        screen->version = 2;
        screen->format = 1;
    } else {
        set_not_gif(screen);
    }
}

// Needs at least three readable bytes; it compares only those.
bool is_gif_prefix(const std::uint8_t* bytes) {
    return std::memcmp(bytes, "GIF", 3) == 0;
}

// For packed 0xF7: global table present, colour resolution ((0xF7 >> 4) & 7) + 1 = 8, not sorted
// (bit 0x08 clear), global_bits (7) + 1 = 8, which means a 256-entry table.
void decode_screen(GIF_SCREEN* screen, const std::uint8_t* d) {
    screen->screen_width = little_endian(d);
    screen->screen_height = little_endian(d + 2);
    screen->packed = d[4];
    screen->has_global_table = (d[4] & 0x80) != 0;
    screen->color_resolution = static_cast<std::int16_t>(((d[4] >> 4) & 7) + 1);
    screen->global_sorted = (d[4] & 0x08) != 0;
    screen->global_bits = static_cast<std::int16_t>((d[4] & 7) + 1);
    screen->background = d[5];
    screen->aspect = d[6];
}

// The list ends with a null entry. Only the text after the last dot is compared, so "a.b.gif" is
// tested as "gif". A name with no dot never matches.
bool extension_listed(const char* name, const char* const* extensions) {
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return false;
    // Any length, any case. See decisions: extensions of any length and case.
    std::string_view text(dot + 1);
    for (const char* const* entry = extensions; *entry != nullptr; ++entry) {
        std::string_view candidate(*entry);
        if (candidate.size() != text.size()) continue;
        bool equal = true;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (std::toupper(static_cast<unsigned char>(text[i])) !=
                std::toupper(static_cast<unsigned char>(candidate[i]))) {
                equal = false;
                break;
            }
        }
        if (equal) return true;
    }
    return false;
}

}  // namespace

// Reads from the stream's current position. A file that is not a GIF returns 0 with version and
// format cleared, so a status says only that reading failed. A file that holds "GIF" but fewer
// than three version bytes gives GIF_ACCESS_ERROR even at end of file.
STATUS gif_check_signature(std::FILE* stream, GIF_SCREEN* screen) {
    std::uint8_t bytes[signature_half];
    set_not_gif(screen);
    if (std::fread(bytes, 1, sizeof bytes, stream) < sizeof bytes) {
        // Too short to hold "GIF" is simply not a GIF.
        return std::feof(stream) ? 0 : GIF_ACCESS_ERROR;
    }
    if (!is_gif_prefix(bytes)) return 0;
    if (std::fread(bytes, 1, sizeof bytes, stream) < sizeof bytes) return GIF_ACCESS_ERROR;
    set_version(screen, bytes);
    return 0;
}

// With an extension list, an unlisted name returns 0 as not a GIF without opening the file; a null
// list checks every file. A failed fclose replaces the signature status.
STATUS gif_identify(const char* name, GIF_SCREEN* screen, const char* const* extensions) {
    set_not_gif(screen);
    if (name == nullptr) return GIF_NOT_FOUND;
    if (extensions != nullptr && !extension_listed(name, extensions)) return 0;
    std::FILE* stream = platform_open_read(name);
    if (stream == nullptr) return GIF_NOT_FOUND;
    STATUS status = gif_check_signature(stream, screen);
    if (std::fclose(stream) != 0) return GIF_ACCESS_ERROR;
    return status;
}

// Rewinds first, so the stream may be at any position. Unlike gif_check_signature, a non-GIF is an
// error here. On success the stream is left just after the descriptor, where any global table
// starts.
STATUS gif_read_header(std::FILE* stream, GIF_SCREEN* screen) {
    if (stream == nullptr || std::fseek(stream, 0, SEEK_SET) != 0) return GIF_ACCESS_ERROR;
    STATUS status = gif_check_signature(stream, screen);
    if (status != 0) return status;
    if (screen->version == 0 && screen->format == 0) return GIF_NOT_GIF;
    std::uint8_t descriptor[screen_descriptor_size];
    if (std::fread(descriptor, 1, sizeof descriptor, stream) < sizeof descriptor) {
        return GIF_EARLY_EOF;
    }
    decode_screen(screen, descriptor);
    return 0;
}

#ifdef GIF_MINIMAL_BUILD

// In the minimal build each FB entry point returns GIF_NO_FB without touching its arguments.
STATUS gif_find_header(FB_HANDLE*, GIF_SCREEN*, std::int32_t*) {
    return GIF_NO_FB;
}
STATUS gif_read_global_table(FB_HANDLE*, std::vector<std::uint8_t>*, int) {
    return GIF_NO_FB;
}
STATUS gif_next_block(FB_HANDLE*, int*, std::int32_t*, int*) {
    return GIF_NO_FB;
}
STATUS gif_read_image(FB_HANDLE*, GIF_IMAGE*) {
    return GIF_NO_FB;
}
STATUS gif_read_local_table(FB_HANDLE*, std::vector<std::uint8_t>*, int) {
    return GIF_NO_FB;
}
STATUS gif_skip_data(FB_HANDLE*) {
    return GIF_NO_FB;
}
STATUS gif_read_gce(FB_HANDLE*, GIF_GCE*) {
    return GIF_NO_FB;
}
STATUS gif_read_comment(FB_HANDLE*, std::vector<std::uint8_t>*) {
    return GIF_NO_FB;
}
STATUS gif_read_plaintext(FB_HANDLE*, GIF_PLAINTEXT*) {
    return GIF_NO_FB;
}
STATUS gif_read_appext(FB_HANDLE*, GIF_APPEXT*) {
    return GIF_NO_FB;
}
STATUS gif_read_sub_block(FB_HANDLE*, std::vector<std::uint8_t>*) {
    return GIF_NO_FB;
}
STATUS gif_read_header_fb(FB_HANDLE*, GIF_SCREEN*) {
    return GIF_NO_FB;
}
STATUS gif_read_sub_block_to(FB_HANDLE*, std::uint8_t*, int*) {
    return GIF_NO_FB;
}

#else

namespace {

// A 3-bit size field gives at most 1 << 8 entries, which is 768 bytes of RGB triples.
constexpr int largest_table = 256;

// A short FB read in the middle of a structure: a truncated file, or FB's own
// failure.
STATUS short_read_status() {
    return fb_last_status == FB_EOF ? GIF_EARLY_EOF : fb_last_status;
}

// True only when all n bytes arrived; fb_last_status tells why when they did not.
bool read_exact(FB_HANDLE* handle, std::uint8_t* destination, std::int32_t n) {
    return fb_read(handle, destination, n) == n;
}

// Mirrors gif_check_signature on a handle: a file too short for "GIF" is not a GIF, while a
// failure to read after that is an error.
STATUS gif_check_signature_fb(FB_HANDLE* handle, GIF_SCREEN* screen) {
    std::uint8_t bytes[signature_half];
    set_not_gif(screen);
    if (!read_exact(handle, bytes, signature_half)) {
        return fb_last_status == FB_EOF ? 0 : fb_last_status;
    }
    if (!is_gif_prefix(bytes)) return 0;
    if (!read_exact(handle, bytes, signature_half)) return GIF_ACCESS_ERROR;
    set_version(screen, bytes);
    return 0;
}

// Each entry is three bytes (red, green, blue). The vector is sized before reading, so an entry
// count of 0 gives an empty table and reads nothing.
STATUS gif_read_table(FB_HANDLE* handle, std::vector<std::uint8_t>* table, int entries) {
    // Entry counts come from 3-bit size fields; anything else is a caller's
    // mistake. See decisions: GIF colour table entries.
    if (table == nullptr || entries < 0 || entries > largest_table) return GIF_BUG;
    try {
        table->assign(static_cast<std::size_t>(entries) * 3, 0);
    } catch (const std::bad_alloc&) {
        return GIF_NOMEM;
    }
    if (entries == 0) return 0;
    if (!read_exact(handle, table->data(), entries * 3)) return short_read_status();
    return 0;
}

// Reads one size byte and that many data bytes into a buffer of 255; size is 0
// for the terminator.
STATUS read_raw_sub_block(FB_HANDLE* handle, std::uint8_t* data, int* size) {
    // A size byte is at most 255, so data needs room for 255 bytes.
    int byte = fb_getc(handle);
    if (byte < 0) return short_read_status();
    *size = byte;
    if (byte > 0 && !read_exact(handle, data, byte)) return short_read_status();
    return 0;
}

// Two passes, so that exactly one buffer of the final size is allocated.
STATUS gif_read_joined(FB_HANDLE* handle, std::vector<std::uint8_t>* out) {
    // Cleared first, so out is empty after any failure.
    out->clear();
    std::int32_t start = fb_tell(handle);
    if (fb_last_status != 0) return fb_last_status;
    std::uint8_t scratch[255];
    std::size_t total = 0;
    std::uint32_t blocks = 0;
    // First pass: counts the bytes and blocks. For blocks of 255 and 10 bytes and then the
    // terminator, total is 265 and blocks is 2.
    for (;;) {
        int size = 0;
        STATUS status = read_raw_sub_block(handle, scratch, &size);
        if (status != 0) return status;
        if (size == 0) break;
        total += static_cast<std::size_t>(size);
        ++blocks;
        // No limit of its own: every byte counted was read from the file, so
        // the total is bounded by the file's size. See decisions: GIF joined
        // data limit.
    }
    // With no data the handle is already past the terminator, so there is no second pass.
    if (blocks == 0) return 0;
    // Second pass: returns to the first size byte and copies each block into the one buffer of
    // total bytes.
    STATUS status = fb_seek(handle, start);
    if (status != 0) return status;
    std::vector<std::uint8_t> joined;
    try {
        joined.resize(total);
    } catch (const std::bad_alloc&) {
        return GIF_NOMEM;
    }
    std::size_t filled = 0;
    for (std::uint32_t i = 0; i < blocks; ++i) {
        int size = fb_getc(handle);
        if (size < 0) return short_read_status();
        // The file may have changed since it was measured; never write past
        // the buffer. See decisions: GIF joined data re-read.
        if (size == 0 || filled + static_cast<std::size_t>(size) > total) return GIF_BUG;
        if (!read_exact(handle, joined.data() + filled, size)) return short_read_status();
        filled += static_cast<std::size_t>(size);
    }
    int terminator = fb_getc(handle);
    if (terminator < 0) return short_read_status();
    // The handle must end on a terminator right after the counted blocks, with exactly total bytes
    // filled; only then is out replaced, leaving the handle after the terminator.
    if (terminator != 0 || filled != total) return GIF_BUG;
    *out = std::move(joined);
    return 0;
}

// Reads the fixed-size first sub-block of an extension.
STATUS read_fixed_block(FB_HANDLE* handle, std::uint8_t* data, int expected) {
    // The buffer holds 255 bytes because the size byte is read before it can be checked against
    // expected.
    std::uint8_t block[255];
    int size = 0;
    STATUS status = read_raw_sub_block(handle, block, &size);
    if (status != 0) return status;
    if (size != expected) return GIF_BAD_SECTION;
    std::memcpy(data, block, static_cast<std::size_t>(expected));
    return 0;
}

}  // namespace

// Scans from offset 0 for a "GIF87a" or "GIF89a" signature and counts the bytes before it in
// *skipped: two stray bytes before "GIF89a" give 2. Reaching the end without a match gives
// GIF_NOT_GIF.
STATUS gif_find_header(FB_HANDLE* handle, GIF_SCREEN* screen, std::int32_t* skipped) {
    STATUS status = fb_seek(handle, 0);
    if (status != 0) return status;
    *skipped = 0;
    set_not_gif(screen);
    for (;;) {
        int byte = fb_getc(handle);
        if (byte < 0) return fb_last_status == FB_EOF ? GIF_NOT_GIF : fb_last_status;
        if (byte == 'G') {
            std::int32_t after = fb_tell(handle);
            // Steps back onto the 'G' so that the signature check reads all six bytes from it.
            status = fb_seek(handle, after - 1);
            if (status != 0) return status;
            status = gif_check_signature_fb(handle, screen);
            if (status != 0) return status;
            if (screen->format != 0) break;
            // The failed check consumed bytes after the 'G'; going back to just after it lets
            // "GGIF89a" still be found at its second 'G'.
            status = fb_seek(handle, after);
            if (status != 0) return status;
        }
        ++*skipped;
    }
    std::uint8_t descriptor[screen_descriptor_size];
    if (!read_exact(handle, descriptor, screen_descriptor_size)) return GIF_EARLY_EOF;
    decode_screen(screen, descriptor);
    return 0;
}

STATUS gif_read_global_table(FB_HANDLE* handle, std::vector<std::uint8_t>* table, int entries) {
    return gif_read_table(handle, table, entries);
}

// Skips bytes that are not an introducer and counts them in *skipped. *extra holds the extension
// label, or 1 when any byte follows a trailer; it stays 0 after an image separator. The end of the
// file before an introducer gives GIF_EARLY_EOF.
STATUS gif_next_block(FB_HANDLE* handle, int* introducer, std::int32_t* skipped, int* extra) {
    *skipped = 0;
    *extra = 0;
    int byte;
    for (;;) {
        byte = fb_getc(handle);
        if (byte < 0) return short_read_status();
        if (byte == GIF_EXTENSION || byte == GIF_IMAGE_SEP || byte == GIF_TRAILER) break;
        ++*skipped;
    }
    *introducer = byte;
    if (byte == GIF_EXTENSION) {
        int label = fb_getc(handle);
        if (label < 0) return short_read_status();
        *extra = label;
    } else if (byte == GIF_TRAILER) {
        // One byte is enough to know that something follows the trailer.
        if (fb_getc(handle) >= 0) {
            *extra = 1;
        } else if (fb_last_status != FB_EOF) {
            return fb_last_status;
        }
    }
    return 0;
}

// Reads the nine-byte image descriptor that follows the separator. For packed 0x83: local table
// present, not interlaced, local_bits (3) + 1 = 4, which means 16 entries.
STATUS gif_read_image(FB_HANDLE* handle, GIF_IMAGE* image) {
    std::uint8_t d[9];
    if (!read_exact(handle, d, sizeof d)) return short_read_status();
    image->left = little_endian(d);
    image->top = little_endian(d + 2);
    image->width = little_endian(d + 4);
    image->height = little_endian(d + 6);
    image->packed = d[8];
    image->has_local_table = (d[8] & 0x80) != 0;
    image->interlaced = (d[8] & 0x40) != 0;
    image->local_sorted = (d[8] & 0x20) != 0;
    image->local_bits = static_cast<std::int16_t>((d[8] & 7) + 1);
    return 0;
}

STATUS gif_read_local_table(FB_HANDLE* handle, std::vector<std::uint8_t>* table, int entries) {
    return gif_read_table(handle, table, entries);
}

// Consumes sub-blocks up to and including the zero terminator, keeping none of their bytes.
STATUS gif_skip_data(FB_HANDLE* handle) {
    std::uint8_t scratch[255];
    for (;;) {
        int size = 0;
        STATUS status = read_raw_sub_block(handle, scratch, &size);
        if (status != 0) return status;
        if (size == 0) return 0;
    }
}

// The first sub-block must be exactly 4 bytes. For packed 0x09: disposal (0x09 & 0x1C) >> 2 = 2,
// no user input, transparency set.
STATUS gif_read_gce(FB_HANDLE* handle, GIF_GCE* gce) {
    std::uint8_t d[4];
    STATUS status = read_fixed_block(handle, d, sizeof d);
    if (status != 0) return status;
    gce->packed = d[0];
    gce->delay = static_cast<std::int16_t>(little_endian(d + 1));
    gce->transparent_index = d[3];
    gce->disposal = static_cast<std::int16_t>((d[0] & 0x1C) >> 2);
    gce->user_input = (d[0] & 0x02) != 0;
    gce->has_transparency = d[0] & 0x01;
    std::uint8_t scratch[255];
    int size = 0;
    // The terminator must follow at once; a further sub-block is consumed and reported as
    // GIF_BAD_SECTION.
    status = read_raw_sub_block(handle, scratch, &size);
    if (status != 0) return status;
    return size == 0 ? 0 : GIF_BAD_SECTION;
}

// Joins every sub-block into text; no terminating zero is added.
STATUS gif_read_comment(FB_HANDLE* handle, std::vector<std::uint8_t>* text) {
    return gif_read_joined(handle, text);
}

// A fixed 12-byte block of grid and colour fields, then the joined text.
STATUS gif_read_plaintext(FB_HANDLE* handle, GIF_PLAINTEXT* plaintext) {
    std::uint8_t d[12];
    STATUS status = read_fixed_block(handle, d, sizeof d);
    if (status != 0) return status;
    plaintext->left = little_endian(d);
    plaintext->top = little_endian(d + 2);
    plaintext->width = little_endian(d + 4);
    plaintext->height = little_endian(d + 6);
    plaintext->cell_width = d[8];
    plaintext->cell_height = d[9];
    plaintext->foreground = d[10];
    plaintext->background = d[11];
    return gif_read_joined(handle, &plaintext->text);
}

// The 11-byte first block splits into an 8-byte identifier and a 3-byte authentication code; the
// following sub-blocks become data.
STATUS gif_read_appext(FB_HANDLE* handle, GIF_APPEXT* appext) {
    std::uint8_t d[11];
    STATUS status = read_fixed_block(handle, d, sizeof d);
    if (status != 0) return status;
    std::memcpy(appext->identifier, d, 8);
    std::memcpy(appext->auth_code, d + 8, 3);
    return gif_read_joined(handle, &appext->data);
}

// Reads a single sub-block; an empty result means the terminator was read, so a caller loops until
// data comes back empty. A short read leaves data empty.
STATUS gif_read_sub_block(FB_HANDLE* handle, std::vector<std::uint8_t>* data) {
    data->clear();
    int size = fb_getc(handle);
    if (size < 0) return short_read_status();
    if (size == 0) return 0;
    try {
        data->resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return GIF_NOMEM;
    }
    if (!read_exact(handle, data->data(), size)) {
        data->clear();
        return short_read_status();
    }
    return 0;
}

// Gives the same results as gif_read_header, but through a handle, reading at most 13 bytes.
STATUS gif_read_header_fb(FB_HANDLE* handle, GIF_SCREEN* screen) {
    set_not_gif(screen);
    if (handle == nullptr || fb_seek(handle, 0) != 0) return GIF_ACCESS_ERROR;
    // Byte by byte: the first byte loads the handle's block, where a larger
    // read would first fetch its own bytes from the file.
    std::uint8_t bytes[signature_half * 2 + screen_descriptor_size];
    std::size_t got = 0;
    for (; got < sizeof bytes; ++got) {
        const int byte = fb_getc(handle);
        if (byte < 0) break;
        bytes[got] = static_cast<std::uint8_t>(byte);
    }
    // The statuses of gif_read_header: too short for "GIF" is not a GIF, a
    // missing version an access error, a missing descriptor an early end.
    if (got < signature_half) return fb_last_status == FB_EOF ? GIF_NOT_GIF : GIF_ACCESS_ERROR;
    if (!is_gif_prefix(bytes)) return GIF_NOT_GIF;
    if (got < signature_half * 2) return GIF_ACCESS_ERROR;
    set_version(screen, bytes + signature_half);
    if (screen->version == 0 && screen->format == 0) return GIF_NOT_GIF;
    // Between 6 and 12 bytes were read: the version was valid but the descriptor was cut short.
    if (got < sizeof bytes) return GIF_EARLY_EOF;
    decode_screen(screen, bytes + signature_half * 2);
    return 0;
}

// data must hold 255 bytes; *size of 0 means the terminator was read.
STATUS gif_read_sub_block_to(FB_HANDLE* handle, std::uint8_t* data, int* size) {
    return read_raw_sub_block(handle, data, size);
}

#endif

// Looks up the text for a GIF status in gif_messages through status_lookup.
const char* gif_message(STATUS code) {
    return status_lookup(MODULE_GIF, gif_messages, code);
}
