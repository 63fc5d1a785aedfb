/*
 * Draws a one-line text at a map point. measure caches the font metrics whenever the font or text
 * changes. The bounding box uses an estimate of characters times the width of 'x'. The exact drawn
 * width is kept only for the optional plate under the text.
 */
#include "drawing/drawable_text.hpp"

#include "drawing/canvas.hpp"

#include <QFontMetrics>
#include <QString>

namespace nestseek {

DRAWABLE_TEXT::DRAWABLE_TEXT(std::string a_label, const REAL_COORDINATE& a_position) {
    set_position(a_position);
    set_color(COLOR::black());
    set_font(default_map_font());
    set_text(std::move(a_label));
}

void DRAWABLE_TEXT::set_font(const QFont& a_font) {
    font_ = a_font;
    // The cached metrics depend on the font, so they are refreshed at once.
    measure();
}

void DRAWABLE_TEXT::measure() {
    const QFontMetrics metrics(font_);
    char_width_ = metrics.horizontalAdvance(QLatin1Char('x'));
    // pixelSize is -1 for a font sized in points, so the metrics height is used then.
    font_height_ = font_.pixelSize() > 0 ? font_.pixelSize() : metrics.height();
    // The real drawn width can differ from text_width's estimate; only the plate uses it.
    pixel_width_ = metrics.horizontalAdvance(QString::fromStdString(text_));
}

void DRAWABLE_TEXT::set_text(std::string a_text) {
    text_ = std::move(a_text);
    // Characters, not bytes: names are UTF-8.
    characters_ = static_cast<int>(QString::fromStdString(text_).toUcs4().size());
    // text_ must be assigned before measuring, because the pixel width is measured from it.
    measure();
}

int DRAWABLE_TEXT::text_width() const {
    // Estimate: 4 characters with an 'x' 7 pixels wide give 28.
    return characters_ * char_width_;
}

int DRAWABLE_TEXT::text_height() const {
    return font_height_;
}

REAL_RECTANGLE DRAWABLE_TEXT::bounding_box() const {
    return {position_, REAL_COORDINATE(position_.x() + static_cast<float>(text_width()),
                                       position_.y() - static_cast<float>(text_height()))};
}

void DRAWABLE_TEXT::draw_object() {
    CANVAS& c = target();
    const QPoint p = real_to_integer_coordinate(position_);
    c.set_foreground_color(color());
    c.set_drawing_font(font_);
    // With a plate, the plate is drawn under the text at plate_opacity and sized by the measured
    // width.
    if (plate_) {
        c.draw_text_on_plate(p, QString::fromStdString(text_), pixel_width_, *plate_, plate_opacity);
    } else {
        c.draw_text(p, QString::fromStdString(text_));
    }
}

}  // namespace nestseek
