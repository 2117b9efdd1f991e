// The picture the fault tests break runs on: large enough that a run of
// picscrub takes several milliseconds, with junk between blocks and after the
// trailer so that every run rebuilds it.
#pragma once

#include <string>

#include "gif_builder.h"

inline std::string junk_laden_gif(int side, std::size_t junk) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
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
