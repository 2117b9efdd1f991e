// Recipes for IMG, JPEG, Sun raster and Targa files, as byte strings.
#pragma once

#include <cstdint>
#include <string>

#include "byte_writers.h"

namespace fixtures {

using byte_writers::put_be16;
using byte_writers::put_be32;
using byte_writers::put_le16;

struct IMG {
    unsigned header_length = 8;  // words
    unsigned planes = 1;
    unsigned pattern_length = 2;
    unsigned pixel_width = 85;
    unsigned pixel_height = 85;
    unsigned width = 640;
    unsigned height = 480;
    std::size_t data = 0;  // bytes after the header words
};

// Version 1, the seven header words, then header_length - 8 extra words and data bytes.
inline std::string img(const IMG& h) {
    std::string out;
    for (unsigned word : {1u, h.header_length, h.planes, h.pattern_length, h.pixel_width,
                          h.pixel_height, h.width, h.height}) {
        put_be16(out, word);
    }
    if (h.header_length > 8) out.append((h.header_length - 8) * 2, '\0');
    out.append(h.data, '\x55');
    return out;
}

struct SR {
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    std::uint32_t depth = 8;
    std::uint32_t data_length = 0;
    std::uint32_t type = 1;
    std::uint32_t map_type = 0;
    std::uint32_t map_length = 0;
    std::size_t body = 0;  // bytes after the header
};

inline std::string sr(const SR& h) {
    std::string out = "\x59\xA6\x6A\x95";
    for (std::uint32_t word :
         {h.width, h.height, h.depth, h.data_length, h.type, h.map_type, h.map_length}) {
        put_be32(out, word);
    }
    out.append(h.body, '\0');
    return out;
}

struct TGA {
    unsigned id_length = 0;
    unsigned map_type = 0;
    unsigned type = 2;
    unsigned map_first = 0;
    unsigned map_length = 0;
    unsigned map_entry_size = 0;
    unsigned width = 640;
    unsigned height = 480;
    unsigned depth = 24;
    unsigned descriptor = 0;
    std::size_t body = 0;  // bytes after the header (ID field, map and data)
};

inline std::string tga(const TGA& h) {
    std::string out;
    out += static_cast<char>(h.id_length);
    out += static_cast<char>(h.map_type);
    out += static_cast<char>(h.type);
    put_le16(out, h.map_first);
    put_le16(out, h.map_length);
    out += static_cast<char>(h.map_entry_size);
    put_le16(out, 0);
    put_le16(out, 0);
    put_le16(out, h.width);
    put_le16(out, h.height);
    out += static_cast<char>(h.depth);
    out += static_cast<char>(h.descriptor);
    out.append(h.body, '\0');
    return out;
}

// A JPEG marker segment: 0xFF, the code, the length (counting itself) and the payload.
inline std::string segment(int code, const std::string& payload) {
    std::string out = "\xFF";
    out += static_cast<char>(code);
    put_be16(out, static_cast<unsigned>(payload.size() + 2));
    return out + payload;
}

struct APP0 {
    int major = 1;
    int minor = 1;
    int units = 0;
    unsigned x_density = 1;
    unsigned y_density = 1;
    int thumb_width = 0;
    int thumb_height = 0;
};

inline std::string app0(const APP0& a) {
    std::string payload("JFIF\0", 5);
    payload += static_cast<char>(a.major);
    payload += static_cast<char>(a.minor);
    payload += static_cast<char>(a.units);
    put_be16(payload, a.x_density);
    put_be16(payload, a.y_density);
    payload += static_cast<char>(a.thumb_width);
    payload += static_cast<char>(a.thumb_height);
    payload.append(static_cast<std::size_t>(3 * a.thumb_width * a.thumb_height), '\0');
    return segment(0xE0, payload);
}

// A frame header (0xC0 baseline, 0xC2 progressive) with its component specifications.
inline std::string frame(int code, int precision, unsigned height, unsigned width, int components) {
    std::string payload;
    payload += static_cast<char>(precision);
    put_be16(payload, height);
    put_be16(payload, width);
    payload += static_cast<char>(components);
    for (int c = 1; c <= components; ++c) payload += std::string{static_cast<char>(c), 0x11, 0};
    return segment(code, payload);
}

inline const std::string SOI = "\xFF\xD8";
inline const std::string EOI = "\xFF\xD9";

// Entropy-coded data with a stuffed 0xFF 0x00 in it.
inline const std::string SCAN_DATA = segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) +
                                     std::string("\x12\xFF\x00\x34\x56", 5);

}  // namespace fixtures
