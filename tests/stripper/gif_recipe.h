// Byte recipes for the stripper's GIF fixtures: each piece of a file is one call,
// so a malformed file reads as the list of its parts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace recipe {

inline std::string le16(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out += static_cast<char>(value);
    return out;
}

// Signature and logical screen descriptor.
inline std::string header(const char* version, unsigned width, unsigned height, int packed,
                          int background = 0, int aspect = 0) {
    return std::string("GIF") + version + le16(width) + le16(height) +
           bytes({packed, background, aspect});
}

// A colour table of n entries with distinct colours.
inline std::string table(int entries) {
    std::string out;
    for (int i = 0; i < entries; ++i) out += bytes({i * 3 % 256, i * 5 % 256, i * 7 % 256});
    return out;
}

// data as sub-blocks of at most 255 bytes, then the terminator.
inline std::string sub_blocks(const std::string& data) {
    std::string out;
    for (std::size_t at = 0; at < data.size(); at += 255) {
        std::string piece = data.substr(at, 255);
        out += static_cast<char>(piece.size());
        out += piece;
    }
    return out + '\0';
}

inline std::string extension(int label, const std::string& data) {
    return bytes({'!', label}) + sub_blocks(data);
}

inline std::string gce() {
    return extension(0xF9, bytes({0x04, 10, 0, 1}));
}

// Image descriptor with packed byte, then (for a local table) the table.
inline std::string descriptor(unsigned left, unsigned top, unsigned width, unsigned height,
                              int packed) {
    return "," + le16(left) + le16(top) + le16(width) + le16(height) + bytes({packed});
}

// LZW data of a 2x1 image with code size 2: clear, 0, 1, end of information.
inline std::string pixels() {
    return bytes({0x02}) + sub_blocks(bytes({0x44, 0x0A}));
}

inline std::string trailer() {
    return ";";
}

// A clean GIF89a: global table of 4 entries, a graphic control extension, a
// comment and one 2x1 image.
inline std::string clean89a() {
    return header("89a", 2, 1, 0x91) + table(4) + gce() + extension(0xFE, "made by a test") +
           descriptor(0, 0, 2, 1, 0x00) + pixels() + trailer();
}

}  // namespace recipe
