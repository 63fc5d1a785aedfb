// DRAWABLE_TEXT: a one-line text drawn at its pixel size, its upper left
// corner at a map position. Its extent on the map takes its pixel size
// as map units: text_width (characters times the width of "x") by
// text_height (the font's pixel height), right of and below the position.
#pragma once

#include "drawing/drawable_object.hpp"

#include <QFont>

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

    int text_width() const;
    int text_height() const;

    REAL_RECTANGLE bounding_box() const override;

protected:
    void draw_object() override;

private:
    void measure();

    REAL_COORDINATE position_;
    QFont font_;
    std::string text_;
    int characters_ = 0;
    int char_width_ = 0;
    int font_height_ = 0;
};

}  // namespace nestseek
