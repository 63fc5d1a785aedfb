// DRAWABLE_TEXT: a one-line text drawn at its pixel size, its upper left
// corner at a map position. Its extent on the map takes its pixel size
// as map units: text_width (characters times the width of "x") by
// text_height (the font's pixel height), right of and below the position.
#pragma once

#include "drawing/drawable_object.hpp"

#include <QFont>

#include <optional>
#include <string>

namespace nestseek {

class DRAWABLE_TEXT : public DRAWABLE_OBJECT {
public:
    // make: black, in default_map_font().
    DRAWABLE_TEXT(std::string a_label, const REAL_COORDINATE& a_position);

    const REAL_COORDINATE& position() const { return position_; }
    const QFont& font() const { return font_; }
    const std::string& text() const { return text_; }

    void set_font(const QFont& a_font);
    void set_text(std::string a_text);
    void set_position(const REAL_COORDINATE& a_position) { position_ = a_position; }
    // A plate of this colour under the text, partly transparent, so that
    // the text reads on whatever lies below; none by default.
    static constexpr int plate_opacity = 170;
    const std::optional<COLOR>& plate() const { return plate_; }
    void set_plate(const std::optional<COLOR>& a_color) { plate_ = a_color; }

    int text_width() const;
    int text_height() const;

    REAL_RECTANGLE bounding_box() const override;

protected:
    void draw_object() override;

private:
    void measure();

    REAL_COORDINATE position_;
    std::optional<COLOR> plate_;
    QFont font_;
    std::string text_;
    int characters_ = 0;
    int char_width_ = 0;
    int font_height_ = 0;
    // The text's width as drawn, for the plate.
    int pixel_width_ = 0;
};

}  // namespace nestseek
