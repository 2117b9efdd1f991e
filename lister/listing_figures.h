// The figures of one listing line as plain values, for the JSON listing. Each
// format fills them from its header record through its own small function
// (figures_<format>.cpp); the text line keeps its own printer, and both use the
// same flag letters and compression arithmetic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_fields.h"
#include "lister/format_id.h"

struct LISTING_FIGURES {
    const char* format = "";  // the family, as the line names a file the table does not know
    FORMAT_ID id = 0;         // the sub-format
    std::string flags;        // the flag letters, trailing blanks dropped
    std::int64_t length = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // At most one of the two: "@ N" gives colors, ", N bit" bits_per_pixel,
    // "@ ---" neither.
    std::optional<std::uint64_t> colors;
    std::optional<std::int64_t> bits_per_pixel;
    // Empty where the line prints "C~--" or no figure at all.
    std::optional<std::int64_t> compression_percent;
    JSON_FIELDS fields;
    // Set when the figures could not be had (the GIF's last byte unreadable).
    const char* error = nullptr;

    void number(std::string_view name, std::int64_t value) { fields.number(name, value); }
    void text(std::string_view name, std::string value) { fields.text(name, std::move(value)); }
    void boolean(std::string_view name, bool value) { fields.boolean(name, value); }
    void none(std::string_view name) { fields.none(name); }
    // The count as the BMP and PNM lines show it: up to 99999 or not a power of
    // two as colours, otherwise as bits.
    void colors_from_count(std::uint64_t count);
    // The depth as most lines show it: below 20 bits as 2^depth colours. 64-bit,
    // so that the 32-bit product of a TIFF's samples and bits is taken whole.
    void colors_from_depth(std::int64_t depth);
};

// Trailing blanks dropped: the flag column is padded to its width.
std::string listing_flags(std::string_view letters);

struct GIF_SCREEN;
struct IMG_HEADER;
struct JFIF_INFO;
struct SR_HEADER;
struct TGA_HEADER;
struct PNM_HEADER;
struct XBM_INFO;
struct BMP_INFO;
struct PCX_HEADER;
struct PNG_HEADER;
struct TIFF_INFO;
struct WEBP_INFO;

// One function per format; a new format adds its own beside these.
void figures_gif(const GIF_SCREEN* screen, std::FILE* stream, std::int32_t length,
                 LISTING_FIGURES* out);
void figures_img(const IMG_HEADER* header, std::int32_t length, LISTING_FIGURES* out);
void figures_jfif(const JFIF_INFO* info, std::int32_t length, LISTING_FIGURES* out);
void figures_sr(const SR_HEADER* header, std::int32_t length, LISTING_FIGURES* out);
void figures_tga(const TGA_HEADER* header, std::int32_t length, LISTING_FIGURES* out);
void figures_pnm(const PNM_HEADER* header, std::int32_t length, LISTING_FIGURES* out);
void figures_xbm(const XBM_INFO* info, std::int32_t length, LISTING_FIGURES* out);
void figures_bmp(const BMP_INFO* info, std::int32_t length, LISTING_FIGURES* out);
void figures_pcx(const PCX_HEADER* header, std::int32_t length, LISTING_FIGURES* out);
void figures_png(const PNG_HEADER* header, std::int32_t length, LISTING_FIGURES* out);
void figures_tiff(const TIFF_INFO* info, std::int32_t length, LISTING_FIGURES* out);
void figures_webp(const WEBP_INFO* info, std::int32_t length, LISTING_FIGURES* out);

// Flag letters and figures the text printers share with the functions above.
void gif_flags(const GIF_SCREEN* screen, int last_byte, char letters[4]);
std::optional<std::int64_t> gif_compression(const GIF_SCREEN* screen, std::int32_t length);
char sr_type_letter(std::uint16_t type);
char sr_map_letter(std::uint16_t map_type);
void tga_flags(const TGA_HEADER* header, char letters[6]);
bool tga_mapped(std::uint16_t type);
bool tga_direct(std::uint16_t type);
bool tga_packed(std::uint16_t type);
std::optional<std::int64_t> tga_compression(const TGA_HEADER* header, std::int32_t length);
char pnm_form_letter(FORMAT_ID id);
void bmp_flags(const BMP_INFO& info, std::int32_t length, char letters[6]);
std::optional<std::int64_t> bmp_compression(const BMP_INFO& info);
std::optional<std::int64_t> img_compression(const IMG_HEADER* header, std::int32_t length);
void jfif_flags(const JFIF_INFO* info, char letters[5]);
std::optional<std::int64_t> jfif_compression(const JFIF_INFO* info, std::int32_t length);
std::optional<std::int64_t> sr_compression(const SR_HEADER* header);
char pcx_palette_letter(std::uint16_t palette_info);
std::optional<std::int64_t> pcx_compression(const PCX_HEADER* header, std::int32_t length);
void png_flags(const PNG_HEADER& header, char letters[4]);
void tiff_flags(const TIFF_INFO& info, char letters[5]);
void webp_flags(const WEBP_INFO& info, char letters[5]);
