// Recipes for PNG, TIFF and WebP files as byte strings: sound headers and the
// hostile ones the damaged-file suite and the reader tests need (lengths of
// 2^31, directory counts of 65535, offsets past the end, directory loops).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "byte_writers.h"

namespace ptw {

using byte_writers::put_be16;
using byte_writers::put_be32;
using byte_writers::put_le16;
using byte_writers::put_le32;

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG ---------------------------------------------------------------------

inline const std::string png_signature = "\x89PNG\r\n\x1A\n";

// A chunk with its true length and CRC.
inline std::string png_chunk(const std::string& type, const std::string& data) {
    std::string out;
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = type + data;
    out += body;
    put_be32(out, crc32(body));
    return out;
}

// A chunk header claiming length bytes, with no data behind it.
inline std::string png_chunk_header(std::uint32_t length, const std::string& type) {
    std::string out;
    put_be32(out, length);
    return out + type;
}

inline std::string png_ihdr(std::uint32_t width, std::uint32_t height, int depth, int color_type,
                            int interlace = 0) {
    std::string data;
    put_be32(data, width);
    put_be32(data, height);
    data += static_cast<char>(depth);
    data += static_cast<char>(color_type);
    data += '\0';
    data += '\0';
    data += static_cast<char>(interlace);
    return png_chunk("IHDR", data);
}

inline std::string png_actl(std::uint32_t frames, std::uint32_t plays) {
    std::string data;
    put_be32(data, frames);
    put_be32(data, plays);
    return png_chunk("acTL", data);
}

// Signature, header, the chunks given, then image data and the end chunk.
inline std::string png_file(const std::string& ihdr, const std::string& chunks = "") {
    return png_signature + ihdr + chunks + png_chunk("IDAT", std::string(16, '\x55')) +
           png_chunk("IEND", "");
}

// TIFF --------------------------------------------------------------------

struct TIFF_ENTRY {
    unsigned tag;
    unsigned type;  // 3 short, 4 long
    std::uint32_t count;
    std::uint32_t value;  // a short sits in the first two bytes of the field
};

struct TIFF_IFD {
    TIFF_IFD(std::vector<TIFF_ENTRY> entries_, std::optional<std::uint32_t> next_ = std::nullopt,
             std::optional<unsigned> count_ = std::nullopt)
        : entries(std::move(entries_)), next(next_), count(count_) {}
    std::vector<TIFF_ENTRY> entries;
    std::optional<std::uint32_t> next;  // nullopt: the next directory built, or 0 for the last
    std::optional<unsigned> count;      // nullopt: the number of entries
};

// The header, then each directory in turn; pixel data is a few bytes after them.
inline std::string tiff_file(bool big, const std::vector<TIFF_IFD>& ifds,
                             std::optional<std::uint32_t> first = std::nullopt) {
    auto u16 = [big](std::string& out, unsigned v) { big ? put_be16(out, v) : put_le16(out, v); };
    auto u32 = [big](std::string& out, std::uint32_t v) {
        big ? put_be32(out, v) : put_le32(out, v);
    };
    std::string out = big ? "MM" : "II";
    u16(out, 42);
    u32(out, first.value_or(8));
    for (std::size_t i = 0; i < ifds.size(); ++i) {
        const TIFF_IFD& ifd = ifds[i];
        u16(out, ifd.count.value_or(static_cast<unsigned>(ifd.entries.size())));
        for (const TIFF_ENTRY& e : ifd.entries) {
            u16(out, e.tag);
            u16(out, e.type);
            u32(out, e.count);
            if (e.type == 3 && e.count <= 2) {
                u16(out, e.value);
                u16(out, 0);
            } else {
                u32(out, e.value);
            }
        }
        const auto following = static_cast<std::uint32_t>(out.size() + 4);
        u32(out, ifd.next.value_or(i + 1 < ifds.size() ? following : 0));
    }
    return out + std::string(8, '\0');
}

// A BigTIFF file (little-endian) with one directory: 64-bit counts and offsets,
// 20-byte entries whose values sit in an 8-byte field.
inline std::string bigtiff_file(const std::vector<TIFF_ENTRY>& entries,
                                std::optional<std::uint64_t> count = std::nullopt,
                                std::uint64_t first = 16, std::uint64_t next = 0,
                                unsigned offset_size = 8) {
    auto u64 = [](std::string& out, std::uint64_t v) {
        put_le32(out, static_cast<std::uint32_t>(v));
        put_le32(out, static_cast<std::uint32_t>(v >> 32));
    };
    std::string out = "II";
    put_le16(out, 43);
    put_le16(out, offset_size);
    put_le16(out, 0);
    u64(out, first);
    u64(out, count.value_or(entries.size()));
    for (const TIFF_ENTRY& e : entries) {
        put_le16(out, e.tag);
        put_le16(out, e.type);
        u64(out, e.count);
        u64(out, e.value);
    }
    u64(out, next);
    return out + std::string(8, '\0');
}

// The entries of a plain image: size, bits, compression, photometric, samples.
inline std::vector<TIFF_ENTRY> tiff_image(std::uint32_t width, std::uint32_t height,
                                          unsigned samples, unsigned bits, unsigned photometric,
                                          unsigned compression = 1) {
    return {{256, 4, 1, width},       {257, 4, 1, height},      {258, 3, 1, bits},
            {259, 3, 1, compression}, {262, 3, 1, photometric}, {277, 3, 1, samples}};
}

// WebP --------------------------------------------------------------------

inline std::string riff_chunk(const std::string& fourcc, const std::string& data) {
    std::string out = fourcc;
    put_le32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2 != 0) out += '\0';
    return out;
}

inline std::string webp_file(const std::string& chunks,
                             std::optional<std::uint32_t> riff_size = std::nullopt) {
    std::string out = "RIFF";
    put_le32(out, riff_size.value_or(static_cast<std::uint32_t>(4 + chunks.size())));
    return out + "WEBP" + chunks;
}

inline std::string vp8_chunk(unsigned width, unsigned height) {
    // A key frame's tag (bit 0 clear), then the start code.
    std::string data("\x10\x02\x00\x9D\x01\x2A", 6);
    put_le16(data, width);
    put_le16(data, height);
    return riff_chunk("VP8 ", data + std::string(10, '\x33'));
}

inline std::string vp8l_chunk(unsigned width, unsigned height, bool alpha) {
    std::string data = "\x2F";
    put_le32(data, (width - 1) | ((height - 1) << 14) | (alpha ? 1u << 28 : 0u));
    return riff_chunk("VP8L", data + std::string(6, '\x44'));
}

inline std::string vp8x_chunk(unsigned flags, std::uint32_t width, std::uint32_t height) {
    std::string data(1, static_cast<char>(flags));
    data += std::string(3, '\0');
    for (std::uint32_t v : {width - 1, height - 1}) {
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>((v >> 8) & 0xFF);
        data += static_cast<char>((v >> 16) & 0xFF);
    }
    return riff_chunk("VP8X", data);
}

inline std::string anim_chunk(unsigned loops) {
    std::string data(4, '\0');
    put_le16(data, loops);
    return riff_chunk("ANIM", data);
}

inline std::string anmf_chunk(unsigned width, unsigned height) {
    return riff_chunk("ANMF", std::string(16, '\0') + vp8_chunk(width, height));
}

}  // namespace ptw
