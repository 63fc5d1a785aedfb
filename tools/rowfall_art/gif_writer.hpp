// A minimal GIF writer for 8-bit indexed pictures: one image, a 256-entry
// colour table, LZW data made of literal codes only (a clear code before
// the table would grow past 9-bit codes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rowfall_art {

struct INDEXED_PICTURE {
    int width = 0;
    int height = 0;
    std::array<std::uint32_t, 256> palette{};  // 0xRRGGBB
    std::vector<std::uint8_t> pixels;            // row by row
};

std::string gif_bytes(const INDEXED_PICTURE& picture);

}  // namespace rowfall_art
