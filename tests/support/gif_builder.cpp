/*
 * Encodes pixels as a GIF LZW code stream and appends GIF blocks to a byte string in the order
 * tests call for them. lzw_encode builds a dictionary keyed by prefix code and next pixel, and
 * widens codes and clears the dictionary at the points a decoder expects. BitWriter packs those
 * codes of changing width least significant bit first, and sub_blocked frames the packed bytes in
 * size-prefixed sub-blocks. Each GifBuilder method appends fixed bytes and returns the builder, so
 * calls chain in file order; the larger blocks are built from byte, u16, raw and data.
 */
#include "gif_builder.h"

#include <stdexcept>
#include <unordered_map>

namespace {

// Codes never grow past 12 bits, the GIF maximum.
constexpr int largest_code_size = 12;
// Like common encoders, the table is cleared before its last code is used.
constexpr int table_limit = 4095;

class BitWriter {
  public:
    // Code bits go above the bits still pending and whole bytes leave from the bottom. Fewer than
    // 8 bits stay pending between calls, so a 12-bit code uses at most 19 bits of the accumulator.
    void put(int code, int size) {
        accumulator_ |= static_cast<std::uint32_t>(code) << bits_;
        bits_ += size;
        while (bits_ >= 8) {
            out_.push_back(static_cast<char>(accumulator_ & 0xFF));
            accumulator_ >>= 8;
            bits_ -= 8;
        }
    }
    // Pads the last partial byte with zero bits and resets, so the writer can be used again.
    std::string finish() {
        if (bits_ > 0) out_.push_back(static_cast<char>(accumulator_ & 0xFF));
        bits_ = 0;
        accumulator_ = 0;
        return std::move(out_);
    }

  private:
    std::string out_;
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
};

}  // namespace

std::string lzw_encode(const std::vector<std::uint8_t>& pixels, int min_code_size,
                       LzwOptions options) {
    // Above 11, the clear code would be 4096 or more, which does not fit in 12 bits.
    if (min_code_size < 1 || min_code_size > 11) {
        throw std::invalid_argument("lzw_encode: minimum code size out of range");
    }
    // For min_code_size 2, clear is 4, end is 5, the first free code is 6, and codes start 3 bits
    // wide.
    const int clear = 1 << min_code_size;
    const int end = clear + 1;
    for (std::uint8_t p : pixels) {
        if (p >= clear) throw std::invalid_argument("lzw_encode: pixel above the code size");
    }
    BitWriter out;
    // Prefix codes stay below 4096 and pixels below 256, so prefix * 256 + pixel is distinct for
    // every pair.
    std::unordered_map<std::uint32_t, int> table;  // prefix code * 256 + pixel -> code
    int size = min_code_size + 1;
    int next = end + 1;
    // A decoder adds each entry one code later than the encoder, so the code
    // size grows once the decoder's next free code reaches the limit: that is
    // the encoder's next code before it adds the entry for the code just sent.
    auto send = [&](int code) {
        out.put(code, size);
        if (next >= (1 << size) && size < largest_code_size) ++size;
    };
    if (options.clear_first) out.put(clear, size);
    if (!pixels.empty()) {
        // The current string is held as one code; single pixels are their own codes, so the table
        // holds only strings of two or more pixels.
        int prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            int pixel = pixels[i];
            std::uint32_t key = static_cast<std::uint32_t>(prefix) * 256 + pixel;
            auto found = table.find(key);
            // A known string grows by one pixel and nothing is sent yet.
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            send(prefix);
            // Once next reaches 4095, no entry is added. A clear code at the current width resets
            // table and width, and the pixel that failed to match starts the next string.
            if (next >= table_limit) {
                out.put(clear, size);
                table.clear();
                size = min_code_size + 1;
                next = end + 1;
            } else {
                table.emplace(key, next++);
            }
            prefix = pixel;
        }
        // The string still pending is sent. With no pixels only clear and end remain: at min size
        // 2 that is 100 then 101, the single byte 0x2C.
        send(prefix);
    }
    if (options.end_code) out.put(end, size);
    return out.finish();
}

// Empty data gives the terminator alone; 520 bytes give blocks of 255, 255 and 10, then the
// terminator.
std::string sub_blocked(std::string_view data) {
    std::string out;
    while (!data.empty()) {
        std::size_t n = data.size() < 255 ? data.size() : 255;
        out.push_back(static_cast<char>(n));
        out.append(data.substr(0, n));
        data.remove_prefix(n);
    }
    out.push_back('\0');
    return out;
}

GifBuilder GifBuilder::start(std::string_view signature) {
    GifBuilder builder;
    // Packed 0x91 sets the global table flag with size field 1, meaning 2^(1+1) = 4 entries, which
    // matches global_table(4).
    builder.signature(signature).screen(4, 4, 0x91).global_table(4);
    return builder;
}

GifBuilder& GifBuilder::signature(std::string_view text) {
    return raw(text);
}

GifBuilder& GifBuilder::raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

GifBuilder& GifBuilder::byte(std::uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
}

GifBuilder& GifBuilder::u16(std::uint16_t value) {
    byte(static_cast<std::uint8_t>(value & 0xFF));
    // Low byte first.
    return byte(static_cast<std::uint8_t>(value >> 8));
}

GifBuilder& GifBuilder::screen(std::uint16_t width, std::uint16_t height, std::uint8_t packed,
                               std::uint8_t background, std::uint8_t aspect) {
    u16(width).u16(height).byte(packed).byte(background);
    return byte(aspect);
}

GifBuilder& GifBuilder::global_table(int entries) {
    for (int i = 0; i < entries; ++i) {
        auto v = static_cast<std::uint8_t>(i);
        byte(v).byte(v).byte(v);
    }
    return *this;
}

GifBuilder& GifBuilder::colors(std::initializer_list<std::uint32_t> rgb) {
    for (std::uint32_t c : rgb) {
        // Red comes from bits 16..23, green from 8..15 and blue from 0..7.
        byte(static_cast<std::uint8_t>(c >> 16))
            .byte(static_cast<std::uint8_t>(c >> 8))
            .byte(static_cast<std::uint8_t>(c));
    }
    return *this;
}

GifBuilder& GifBuilder::image(std::uint16_t left, std::uint16_t top, std::uint16_t width,
                              std::uint16_t height, std::uint8_t packed) {
    // 0x2C is the image separator ','.
    byte(0x2C).u16(left).u16(top).u16(width).u16(height);
    return byte(packed);
}

GifBuilder& GifBuilder::lzw_min(std::uint8_t size) {
    return byte(size);
}

GifBuilder& GifBuilder::pixels(std::uint8_t min_code_size, const std::vector<std::uint8_t>& values,
                               LzwOptions options) {
    lzw_min(min_code_size);
    return raw(sub_blocked(lzw_encode(values, min_code_size, options)));
}

GifBuilder& GifBuilder::simple_image(std::uint16_t width, std::uint16_t height) {
    // Pixels run 0,1,2,3,0,... across the rows, all below 4, so min code size 2 holds them.
    std::vector<std::uint8_t> values(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i % 4);
    return image(0, 0, width, height, 0).pixels(2, values);
}

GifBuilder& GifBuilder::sub_block(std::string_view data) {
    // The size byte can count at most 255.
    if (data.size() > 255) throw std::invalid_argument("sub_block: more than 255 bytes");
    byte(static_cast<std::uint8_t>(data.size()));
    return raw(data);
}

GifBuilder& GifBuilder::sub_blocks(std::initializer_list<std::string_view> blocks) {
    for (std::string_view block : blocks) sub_block(block);
    return terminator();
}

GifBuilder& GifBuilder::data(std::string_view bytes) {
    return raw(sub_blocked(bytes));
}

GifBuilder& GifBuilder::extension(std::uint8_t label) {
    return byte(0x21).byte(label);
}

GifBuilder& GifBuilder::gce(std::uint8_t packed, std::uint16_t delay, std::uint8_t transparent) {
    // Block size 4 counts the packed byte, the two delay bytes and the transparent index.
    extension(0xF9).byte(4).byte(packed).u16(delay).byte(transparent);
    return terminator();
}

GifBuilder& GifBuilder::comment(std::string_view text) {
    return extension(0xFE).data(text);
}

GifBuilder& GifBuilder::plain_text(std::uint16_t left, std::uint16_t top, std::uint16_t width,
                                   std::uint16_t height, std::uint8_t cell_width,
                                   std::uint8_t cell_height, std::uint8_t foreground,
                                   std::uint8_t background, std::string_view text) {
    // Block size 12 counts the four 16-bit position and size fields and the four cell and colour
    // bytes.
    extension(0x01).byte(12).u16(left).u16(top).u16(width).u16(height);
    byte(cell_width).byte(cell_height).byte(foreground).byte(background);
    return data(text);
}

GifBuilder& GifBuilder::application(std::string_view identifier, std::string_view auth_code,
                                    std::string_view data_bytes) {
    // Identifier and auth code are cut or padded with spaces to 8 and 3 bytes, forming the 11-byte
    // first sub-block.
    std::string id(identifier.substr(0, 8));
    id.resize(8, ' ');
    std::string auth(auth_code.substr(0, 3));
    auth.resize(3, ' ');
    extension(0xFF).sub_block(id + auth);
    return data(data_bytes);
}

GifBuilder& GifBuilder::netscape_loop(std::uint16_t loops) {
    // Sub-block ID 1, then the loop count low byte first.
    std::string block = {'\x01', static_cast<char>(loops & 0xFF), static_cast<char>(loops >> 8)};
    return application("NETSCAPE", "2.0", block);
}
