// Fixed-width fields appended to a byte string, for the file recipes of the
// format tests.
#pragma once

#include <cstdint>
#include <string>

namespace byte_writers {

inline void put_be16(std::string& out, unsigned value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}
inline void put_be32(std::string& out, std::uint32_t value) {
    put_be16(out, value >> 16);
    put_be16(out, value & 0xFFFF);
}
inline void put_le16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
inline void put_le32(std::string& out, std::uint32_t value) {
    put_le16(out, value & 0xFFFF);
    put_le16(out, value >> 16);
}

}  // namespace byte_writers
