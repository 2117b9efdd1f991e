// Recipes for PBM/PGM/PPM, XBM, BMP and PCX files, as byte strings.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "byte_writers.h"

namespace fixtures_b {

using byte_writers::put_le16;
using byte_writers::put_le32;

// bytes followed by copies of filler, cut to exactly length bytes, so that
// listing lines can be written with a known file length.
inline std::string padded(std::string bytes, std::size_t length, const std::string& filler = "0 ") {
    while (bytes.size() < length) bytes += filler;
    bytes.resize(length);
    return bytes;
}

// A "BM" bitmap: the file header, an information header of header_size bytes
// (the fields of the 64-byte form, cut to that size), then data bytes. Fields
// beyond header_size are still written, as data, so a reader that looks past
// the header sees them.
struct BMP {
    std::uint32_t header_size = 40;
    std::uint32_t width = 640;
    std::uint32_t height = 480;
    unsigned planes = 1;
    unsigned bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t image_size = 0;
    std::int32_t x_resolution = 0;
    std::int32_t y_resolution = 0;
    std::uint32_t colors_used = 0;
    std::uint32_t colors_important = 0;
    unsigned units = 0;
    unsigned rendering = 0;
    std::uint32_t color_encoding = 0;
    // Windows layout after the first 40 bytes: red, green, blue and alpha
    // masks, then the colour space tag and zeros, instead of the OS/2 fields.
    std::optional<std::array<std::uint32_t, 4>> masks = std::nullopt;
    std::uint32_t color_space = 0;
    std::optional<std::uint32_t> file_size = std::nullopt;  // nullopt: the real length
    std::size_t length = 1000;                              // the whole file
};

inline std::string bmp(const BMP& h) {
    std::string info;
    if (h.header_size == 12) {
        put_le16(info, h.width);
        put_le16(info, h.height);
        put_le16(info, h.planes);
        put_le16(info, h.bits);
    } else {
        put_le32(info, h.width);
        put_le32(info, h.height);
        put_le16(info, h.planes);
        put_le16(info, h.bits);
        for (std::uint32_t v : {h.compression, h.image_size, std::uint32_t(h.x_resolution),
                                std::uint32_t(h.y_resolution), h.colors_used, h.colors_important}) {
            put_le32(info, v);
        }
        if (h.masks) {
            for (std::uint32_t mask : *h.masks) put_le32(info, mask);
            put_le32(info, h.color_space);
            while (info.size() < std::max<std::size_t>(h.header_size, 64)) info += '\0';
        } else {
            put_le16(info, h.units);
            put_le16(info, 0);  // reserved
            put_le16(info, 0);  // recording
            put_le16(info, h.rendering);
            put_le32(info, 0);  // size 1
            put_le32(info, 0);  // size 2
            put_le32(info, h.color_encoding);
            put_le32(info, 0);  // identifier
        }
    }
    std::string out = "BM";
    put_le32(out, h.file_size.value_or(static_cast<std::uint32_t>(h.length)));
    put_le32(out, 0);
    put_le32(out, 14 + h.header_size);
    put_le32(out, h.header_size);
    out += info;
    return padded(out, h.length, std::string(1, '\0'));
}

// The old Windows 2 bitmap: byte 0 is 2, byte 1 a flag, width and height at 4
// and 6, planes and bits per pixel in bytes 10 and 11.
inline std::string win2_bmp(unsigned flag, unsigned width, unsigned height, unsigned planes,
                            unsigned bits, std::size_t length = 1000) {
    std::string out;
    out += '\x02';
    out += static_cast<char>(flag);
    put_le16(out, 0);
    put_le16(out, width);
    put_le16(out, height);
    put_le16(out, 0);
    out += static_cast<char>(planes);
    out += static_cast<char>(bits);
    return padded(out, length, std::string(1, '\0'));
}

struct PCX {
    unsigned version = 5;
    unsigned encoding = 1;
    unsigned bits = 8;
    unsigned xmin = 0;
    unsigned ymin = 0;
    unsigned xmax = 639;
    unsigned ymax = 479;
    unsigned x_resolution = 300;
    unsigned y_resolution = 300;
    unsigned planes = 1;
    unsigned palette_info = 1;
    std::size_t length = 1000;
};

inline std::string pcx(const PCX& h) {
    std::string out;
    out += '\x0A';
    out += static_cast<char>(h.version);
    out += static_cast<char>(h.encoding);
    out += static_cast<char>(h.bits);
    for (unsigned v : {h.xmin, h.ymin, h.xmax, h.ymax, h.x_resolution, h.y_resolution}) {
        put_le16(out, v);
    }
    out.append(65 - out.size(), '\0');  // the 16-colour palette
    out += static_cast<char>(h.planes);
    put_le16(out, 80);  // bytes per line
    put_le16(out, h.palette_info);
    return padded(out, h.length, std::string(1, '\0'));
}

}  // namespace fixtures_b
