/*
 * Reads the first bytes of image files for identification and header reading. probe_file_start
 * answers from a held file's first block when it can, otherwise it opens, reads and closes the
 * file. read_header_bytes rewinds an open stream before reading, and the two wrappers map these
 * outcomes to module status codes.
 */
#include "lister/format_util.h"

#include <algorithm>

#include "platform/posix/held_file.h"

PROBE_RESULT probe_file_start(const char* name, std::span<std::uint8_t> bytes) {
    // The file in hand answers from its first block, without a stream.
    if (const HELD_FILE* held = platform_held(name); held != nullptr) {
        const std::size_t got = std::min(bytes.size(), held->start_length);
        // The held block is used only when it covers the request or holds the whole file. For
        // example, asking 16 bytes of a 10-byte held file copies 10 and gives SHORT, while a
        // 10-byte block of a larger file falls through to the stream.
        if (got == bytes.size() || held->start_length == static_cast<std::size_t>(held->size)) {
            std::copy_n(held->start, got, bytes.begin());
            return got == bytes.size() ? PROBE_RESULT::OK : PROBE_RESULT::SHORT;
        }
    }
    std::FILE* stream = platform_open_read(name);
    if (stream == nullptr) return PROBE_RESULT::OPEN_ERROR;
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream);
    PROBE_RESULT result = PROBE_RESULT::OK;
    if (got < bytes.size()) {
        // A short read is the end of a small file unless the stream says otherwise.
        result = std::ferror(stream) ? PROBE_RESULT::READ_ERROR : PROBE_RESULT::SHORT;
    }
    // A close failure is reported only when no read error came first, so READ_ERROR is never
    // replaced.
    if (std::fclose(stream) != 0 && result != PROBE_RESULT::READ_ERROR) {
        result = PROBE_RESULT::CLOSE_ERROR;
    }
    return result;
}

HEADER_READ read_header_bytes(std::FILE* stream, std::span<std::uint8_t> bytes) {
    if (std::fseek(stream, 0, SEEK_SET) != 0) return HEADER_READ::ERROR;
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream);
    if (got == bytes.size()) return HEADER_READ::OK;
    return std::ferror(stream) ? HEADER_READ::ERROR : HEADER_READ::SHORT;
}

STATUS read_header_status(std::FILE* stream, std::span<std::uint8_t> bytes, STATUS early_eof,
                          STATUS access_error) {
    switch (read_header_bytes(stream, bytes)) {
        case HEADER_READ::OK:
            return 0;
        case HEADER_READ::SHORT:
            return early_eof;
        case HEADER_READ::ERROR:
            break;
    }
    return access_error;
}

std::optional<STATUS> probe_refusal(const char* name, std::span<std::uint8_t> bytes,
                                    STATUS access_error) {
    switch (probe_file_start(name, bytes)) {
        case PROBE_RESULT::OK:
            return std::nullopt;
        case PROBE_RESULT::SHORT:
            // A file too short for the signature is simply not of the format, so the status is 0
            // rather than an error.
            return 0;
        default:
            return access_error;
    }
}
