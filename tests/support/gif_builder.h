// Builds GIF files byte by byte for tests, correct or as broken as a test needs.
//
// Every call appends its bytes in the order written; nothing is checked or
// reordered, so a malformed file takes no more code than a sound one:
//
//   // a sound GIF89a: header, a 4-entry global table, one 4x4 image, trailer
//   std::string ok = GifBuilder::start().simple_image(4, 4).trailer().bytes();
//
//   // the same spelled out, with junk after the trailer
//   GifBuilder()
//       .signature("GIF89a").screen(10, 10, 0xF0, 0, 0).global_table(2)
//       .image(0, 0, 10, 10, 0).lzw_min(2).sub_blocks({"\x4c\x01"})
//       .trailer().junk("xyz").bytes();
//
//   // a graphic control extension whose block size says 5
//   GifBuilder::start().extension(0xF9).sub_block(std::string(5, '\0')).terminator()
//
// Sizes: a data sub-block is one size byte then up to 255 bytes; the zero size
// byte (terminator()) ends a run of sub-blocks. Numbers are little-endian.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Variants of the LZW code stream, for files that a decoder must cope with.
struct LzwOptions {
    bool clear_first = true;  // start with a clear code (most encoders do)
    bool end_code = true;     // finish with the end-of-information code
};

// The LZW code stream of pixels (each below 2^min_code_size), packed least
// significant bit first, without sub-block framing. When the code table fills,
// a clear code is sent and the table starts again, as common encoders do.
// min_code_size is 2..8 for real GIF files; 1..11 is accepted, though some
// decoders refuse 1 (giflib reads it, ImageMagick does not). Throws
// std::invalid_argument for a pixel or size out of range.
std::string lzw_encode(const std::vector<std::uint8_t>& pixels, int min_code_size,
                       LzwOptions options = {});

// data cut into sub-blocks of 255 bytes (the last one shorter), then the terminator.
std::string sub_blocked(std::string_view data);

class GifBuilder {
  public:
    // signature("GIF89a"), a 4x4 screen with a 4-entry global table (packed 0x91),
    // and that table: ready for blocks.
    static GifBuilder start(std::string_view signature = "GIF89a");

    // Raw bytes, for signatures and anything else: no framing is added.
    GifBuilder& signature(std::string_view text = "GIF89a");
    GifBuilder& raw(std::string_view bytes);
    GifBuilder& junk(std::string_view bytes) { return raw(bytes); }
    GifBuilder& byte(std::uint8_t value);
    GifBuilder& u16(std::uint16_t value);  // little-endian

    // Logical screen descriptor (7 bytes).
    GifBuilder& screen(std::uint16_t width, std::uint16_t height, std::uint8_t packed,
                       std::uint8_t background = 0, std::uint8_t aspect = 0);
    // A color table of `entries` entries: entry i is (i, i, i) modulo 256, so a
    // table of up to 256 entries holds distinct colors. Any count may be given,
    // also one that disagrees with the size field.
    GifBuilder& global_table(int entries);
    GifBuilder& local_table(int entries) { return global_table(entries); }
    // A color table of the given 0xRRGGBB values.
    GifBuilder& colors(std::initializer_list<std::uint32_t> rgb);

    // ',' and the 9-byte image descriptor.
    GifBuilder& image(std::uint16_t left, std::uint16_t top, std::uint16_t width,
                      std::uint16_t height, std::uint8_t packed);
    // The LZW minimum code size byte.
    GifBuilder& lzw_min(std::uint8_t size);
    // The minimum code size byte, then the encoded pixels as sub-blocks and the terminator.
    GifBuilder& pixels(std::uint8_t min_code_size, const std::vector<std::uint8_t>& values,
                       LzwOptions options = {});
    // A complete image at (0,0) without a local table: pixel i is i % 4, min
    // code size 2 (fits the 4-entry table of start()).
    GifBuilder& simple_image(std::uint16_t width, std::uint16_t height);

    // One sub-block: the size byte, then the bytes (at most 255; more throws).
    GifBuilder& sub_block(std::string_view data);
    // Each entry as one sub-block, then the terminator.
    GifBuilder& sub_blocks(std::initializer_list<std::string_view> blocks);
    // The zero-size block terminator.
    GifBuilder& terminator() { return byte(0); }
    // data split into sub-blocks of 255, then the terminator.
    GifBuilder& data(std::string_view bytes);

    // '!' and a label, nothing else: follow with sub_block()/terminator().
    GifBuilder& extension(std::uint8_t label);
    // Complete extensions, each ending with its terminator.
    GifBuilder& gce(std::uint8_t packed, std::uint16_t delay, std::uint8_t transparent);
    GifBuilder& comment(std::string_view text);  // an empty text gives the terminator alone
    GifBuilder& plain_text(std::uint16_t left, std::uint16_t top, std::uint16_t width,
                           std::uint16_t height, std::uint8_t cell_width, std::uint8_t cell_height,
                           std::uint8_t foreground, std::uint8_t background, std::string_view text);
    // identifier is padded or cut to 8 bytes, auth_code to 3.
    GifBuilder& application(std::string_view identifier, std::string_view auth_code,
                            std::string_view data);
    // NETSCAPE2.0 looping extension: sub-block 1, loop count.
    GifBuilder& netscape_loop(std::uint16_t loops);

    GifBuilder& trailer() { return byte(0x3B); }

    const std::string& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::string bytes_;
};
