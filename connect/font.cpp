/*
 * Maps each byte of a text to its cell on a 16 x 16 glyph sheet and to its place on screen, one
 * cell apart.
 */
#include "connect/font.hpp"

namespace rowfall {

std::vector<GLYPH_COPY> glyph_copies(const std::string& text, int sheet_width, int sheet_height, int x, int y) {
    const int cell_width = sheet_width / 16;
    const int cell_height = sheet_height / 16;
    std::vector<GLYPH_COPY> copies;
    copies.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int code = static_cast<unsigned char>(text[i]);
        // With a 160-pixel sheet, byte 33 comes from (10, 20), and character i lands at x + 10*i.
        copies.push_back({(code % 16) * cell_width, (code / 16) * cell_height, cell_width, cell_height,
                          x + (sheet_width * static_cast<int>(i)) / 16, y});
    }
    return copies;
}

}  // namespace rowfall
