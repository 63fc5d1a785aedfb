// FONT layout: where each character of a text comes from on the 16 x 16
// glyph sheet and where it goes on the screen. Every character advances
// by one cell; its code is the text's single byte.
#pragma once

#include <string>
#include <vector>

namespace rowfall {

struct GLYPH_COPY {
    int source_x, source_y, width, height;  // cell on the sheet
    int target_x, target_y;                 // top-left corner on the screen
};

std::vector<GLYPH_COPY> glyph_copies(const std::string& text, int sheet_width, int sheet_height, int x, int y);

}  // namespace rowfall
