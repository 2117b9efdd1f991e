// Small helpers shared by the binary-headed format modules: the probe of a
// file's first bytes that identification does, byte-order decoding, and the
// arithmetic of the listing figures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>

#include "common/status.h"

// Outcome of reading the first bytes of a file by name.
enum class PROBE_RESULT {
    OK,           // every byte was read and the file closed cleanly
    SHORT,        // the file ended before the bytes were read
    OPEN_ERROR,   // the file could not be opened
    READ_ERROR,   // the stream reported an error
    CLOSE_ERROR,  // the file did not close cleanly after a full or short read
};

// Opens name for binary reading, reads bytes.size() bytes into bytes and closes
// the file on every path.
PROBE_RESULT probe_file_start(const char* name, std::span<std::uint8_t> bytes);

// Outcome of reading a header from an open stream at offset 0.
enum class HEADER_READ {
    OK,
    SHORT,  // the stream ended inside the header
    ERROR,  // a seek or read failed
};

// Seeks stream to 0 and reads bytes.size() bytes.
HEADER_READ read_header_bytes(std::FILE* stream, std::span<std::uint8_t> bytes);

// read_header_bytes in a module's codes: 0 when the header was read, early_eof
// when the stream ended inside it, access_error when a seek or read failed.
STATUS read_header_status(std::FILE* stream, std::span<std::uint8_t> bytes, STATUS early_eof,
                          STATUS access_error);

// probe_file_start for identification: empty when the bytes were read; otherwise
// what identify returns, 0 (not of the format) for a file too short to hold
// them and access_error for any other failure.
std::optional<STATUS> probe_refusal(const char* name, std::span<std::uint8_t> bytes,
                                    STATUS access_error);

constexpr std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
constexpr std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
constexpr std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// The size of a raw image in bits: the product of its header fields in 64 bits.
// A product beyond 64 bits is held at the largest value, which is still far
// above any packed size x 100, so the figure comes out 0 exactly as it should.
// See decisions: figure arithmetic.
constexpr std::uint64_t raw_bits(std::initializer_list<std::uint64_t> factors) {
    std::uint64_t product = 1;
    for (const std::uint64_t factor : factors) {
        if (factor == 0) return 0;
        product = product > UINT64_MAX / factor ? UINT64_MAX : product * factor;
    }
    return product;
}

// The compression figure, packed bytes x 100 / (bits / 8) with each division
// truncating, exact for any header and any file below 2 GiB (|packed| < 2^40).
// Empty when bits / 8 is 0: there is no figure then and the line prints its
// "--" form. See decisions: figure arithmetic.
constexpr std::optional<std::int64_t> compression_figure(std::int64_t packed, std::uint64_t bits) {
    const std::uint64_t raw = bits / 8;
    if (raw == 0) return std::nullopt;
    return packed * 100 / static_cast<std::int64_t>(raw);
}

// 2 to the power bits in 32 bits: 0 when bits is negative or 32 or more.
// See decisions: powers of two out of range.
constexpr std::uint32_t pow2_u32(int bits) {
    return (bits < 0 || bits >= 32) ? 0u : (std::uint32_t{1} << bits);
}
