// The lister's format identifier: family in the high half, sub-format in the low half.
#pragma once

#include <cstdint>

using FORMAT_ID = std::uint32_t;

// Family numbers are the high 16 bits of an identifier. Each must match the high half of its
// constants below and the family entries of the name table, which use mask 0xFFFF0000 and value
// family << 16 (BMP: 10, so 0x000A0000).
enum : std::uint32_t {
    FMT_GIF = 1,
    FMT_IMG = 2,
    FMT_JFIF = 3,
    FMT_SUNRAS = 4,
    FMT_TARGA = 5,
    FMT_PBM = 6,
    FMT_PGM = 7,
    FMT_PPM = 8,
    FMT_XBM = 9,
    FMT_BMP = 10,
    FMT_PCX = 11,
    FMT_PNG = 12,
    FMT_TIFF = 13,
    FMT_WEBP = 14,
};

// Sub-formats count up from 1 within their family, so no identifier has a zero low half and a
// family selector never equals a full identifier.
inline constexpr FORMAT_ID GIF87A = 0x00010001;
inline constexpr FORMAT_ID GIF89A = 0x00010002;
inline constexpr FORMAT_ID IMG_1 = 0x00020001;
inline constexpr FORMAT_ID JFIF101 = 0x00030001;
// The other JPEG kinds, by their application segments: JFIF of another 1.x
// version, Exif, Adobe, and none of these.
inline constexpr FORMAT_ID JFIF1X = 0x00030002;
inline constexpr FORMAT_ID EXIF = 0x00030003;
inline constexpr FORMAT_ID ADOBE = 0x00030004;
inline constexpr FORMAT_ID JPEG_PLN = 0x00030005;
inline constexpr FORMAT_ID SUNRAS = 0x00040001;
inline constexpr FORMAT_ID TARGA = 0x00050001;
inline constexpr FORMAT_ID PBM_NORM = 0x00060001;
inline constexpr FORMAT_ID PBM_RAW = 0x00060002;
inline constexpr FORMAT_ID PGM_NORM = 0x00070001;
inline constexpr FORMAT_ID PGM_RAW = 0x00070002;
inline constexpr FORMAT_ID PPM_NORM = 0x00080001;
inline constexpr FORMAT_ID PPM_RAW = 0x00080002;
// XBM has a single identifier, and figures_xbm writes it directly rather than reading it from the
// header.
inline constexpr FORMAT_ID XBM = 0x00090001;
inline constexpr FORMAT_ID WIN2BMP = 0x000A0001;
inline constexpr FORMAT_ID OS2BMP11 = 0x000A0002;
inline constexpr FORMAT_ID WIN3BMP = 0x000A0003;
inline constexpr FORMAT_ID OS2BMP20 = 0x000A0004;
// Windows bitmaps with the 52-, 56-, 108- and 124-byte information headers.
inline constexpr FORMAT_ID WINBMPV2 = 0x000A0005;
inline constexpr FORMAT_ID WINBMPV3 = 0x000A0006;
inline constexpr FORMAT_ID WINBMPV4 = 0x000A0007;
inline constexpr FORMAT_ID WINBMPV5 = 0x000A0008;
inline constexpr FORMAT_ID PCX_25 = 0x000B0001;
inline constexpr FORMAT_ID PCX_28 = 0x000B0002;
inline constexpr FORMAT_ID PCX_28P = 0x000B0003;
inline constexpr FORMAT_ID PCX_30 = 0x000B0004;
inline constexpr FORMAT_ID PNG_STD = 0x000C0001;
inline constexpr FORMAT_ID APNG = 0x000C0002;
// figures_tiff treats TIFF_II and BTIFF_II as the little-endian identifiers and the last two as
// BigTIFF, so new TIFF identifiers must keep that split.
inline constexpr FORMAT_ID TIFF_II = 0x000D0001;
inline constexpr FORMAT_ID TIFF_MM = 0x000D0002;
inline constexpr FORMAT_ID BTIFF_II = 0x000D0003;
inline constexpr FORMAT_ID BTIFF_MM = 0x000D0004;
inline constexpr FORMAT_ID WEBP_VP8 = 0x000E0001;
inline constexpr FORMAT_ID WEBP_LL = 0x000E0002;
inline constexpr FORMAT_ID WEBP_EXT = 0x000E0003;

// Drops the sub-format half: WINBMPV5, 0x000A0008, shifted right 16 gives 10, FMT_BMP.
constexpr std::uint32_t format_family(FORMAT_ID id) {
    return id >> 16;
}
