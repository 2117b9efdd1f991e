/*
 * Builds the GIF test corpus as named byte strings, each made by one chain of GifBuilder calls
 * that ends in bytes(), plus a sized picture wrapped in junk for fault runs. The fixtures cover
 * GIF87a and GIF89a signatures, every extension kind, local and global tables, animation, junk
 * bytes before, between and after blocks, and LZW data that breaks the usual rules. The ramp
 * helper supplies the pixel indices for most of them.
 */
#include "gif_fixtures.h"

#include "gif_builder.h"

namespace {

// Gives count pixel indices, each (i * 7 + i / 5) % modulo, so every value is below modulo and the
// sequence does not repeat in short runs; for i = 6 and modulo 8, 42 + 1 = 43 gives 3.
std::vector<std::uint8_t> ramp(std::size_t count, int modulo) {
    std::vector<std::uint8_t> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % modulo);
    return values;
}

}  // namespace

// Names end in .gif and the order here is the order callers receive them.
std::vector<GIF_FIXTURE> gif_builder_fixtures() {
    std::vector<GIF_FIXTURE> fixtures;
    fixtures.push_back(
        {"b_plain87.gif", GifBuilder::start("GIF87a").simple_image(4, 4).trailer().bytes()});
    // One file carrying a graphic control, comment, loop, application, plain text and an unknown
    // extension, whose application data of 300 bytes is longer than a single sub-block can hold.
    fixtures.push_back(
        {"b_extensions89.gif", GifBuilder::start()
                                   .gce(0x05, 10, 1)
                                   .comment("damaged files must not hurt")
                                   .netscape_loop(0)
                                   .application("ZARVELTS", "1.0", std::string(300, 'a'))
                                   .plain_text(0, 0, 32, 8, 8, 8, 1, 0, "text")
                                   .simple_image(8, 8)
                                   .extension(0x42)
                                   .sub_blocks({"odd", "label"})
                                   .trailer()
                                   .bytes()});
    // Built without start() so the signature, screen and image header are all spelt out; the 256
    // indices are all below 8 and so fit the eight-entry local table.
    fixtures.push_back({"b_local_interlaced.gif", GifBuilder()
                                                      .signature("GIF89a")
                                                      .screen(16, 16, 0x00)
                                                      .image(0, 0, 16, 16, 0xC2)
                                                      .local_table(8)
                                                      .pixels(3, ramp(256, 8))
                                                      .trailer()
                                                      .bytes()});
    // Kept in a named builder because the frames are added in a loop before the trailer.
    GifBuilder animation = GifBuilder::start().netscape_loop(3);
    for (int frame = 0; frame < 3; ++frame) {
        // Each frame's x offset is its index, so the three 4x4 frames sit at x 0, 1 and 2.
        animation.gce(0x08, 5, 0)
            .image(static_cast<std::uint16_t>(frame), 0, 4, 4, 0x81)
            .local_table(4)
            .pixels(2, ramp(16, 4));
    }
    fixtures.push_back({"b_animation.gif", animation.trailer().bytes()});
    // Junk sits between the header and a comment, between the comment and the image, and after the
    // trailer.
    fixtures.push_back({"b_junk_between_after.gif", GifBuilder::start()
                                                        .junk("xx\x01")
                                                        .comment("c")
                                                        .junk(std::string(40, '\xEE'))
                                                        .simple_image(4, 4)
                                                        .trailer()
                                                        .junk("trailing junk after the trailer")
                                                        .bytes()});
    // The 128 bytes of junk come before the signature itself.
    fixtures.push_back({"b_leading_junk.gif", GifBuilder()
                                                  .junk(std::string(128, 'M'))
                                                  .signature("GIF89a")
                                                  .screen(4, 4, 0x91)
                                                  .global_table(4)
                                                  .simple_image(4, 4)
                                                  .trailer()
                                                  .bytes()});
    // A 64x64 image over a full 256-entry global table, with indices from ramp modulo 256 covering
    // every entry.
    fixtures.push_back({"b_large_table.gif", GifBuilder()
                                                 .signature("GIF87a")
                                                 .screen(64, 64, 0xF7, 3, 49)
                                                 .global_table(256)
                                                 .image(0, 0, 64, 64, 0x00)
                                                 .pixels(8, ramp(64 * 64, 256))
                                                 .trailer()
                                                 .bytes()});
    // Codes without a clear code or an end code, a code size beyond the table,
    // and an image larger than the screen.
    fixtures.push_back({"b_odd_lzw.gif", GifBuilder::start()
                                             .image(2, 2, 40, 3, 0x00)
                                             .pixels(2, ramp(120, 4), {false, false})
                                             .image(0, 0, 4, 4, 0x00)
                                             .pixels(7, ramp(16, 128))
                                             .trailer()
                                             .bytes()});
    return fixtures;
}

std::string junk_laden_gif(int side, std::size_t junk) {
    // One operand is widened before the multiply so side * side is computed in size_t rather than
    // int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The same shape of formula as ramp with other factors; for i = 2, 262 % 256 gives 6.
        pixels[i] = static_cast<std::uint8_t>((i * 131 + i / 977) % 256);
    }
    return GifBuilder()
        .signature("GIF89a")
        .screen(static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), 0xF7)
        .global_table(256)
        .comment("fault injection")
        .junk(std::string(junk, 'J'))
        .image(0, 0, static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side), 0x00)
        .pixels(8, pixels)
        .trailer()
        .junk(std::string(junk, 'T'))
        .bytes();
}
