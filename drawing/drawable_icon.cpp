/*
 * Draws a picture at its natural pixel size, whatever the zoom. Only the point it is centred on
 * moves with the map; its bounding box treats the picture's pixel size as map units.
 */
#include "drawing/drawable_icon.hpp"

#include "drawing/canvas.hpp"
#include "support/contracts.hpp"

#include <cmath>

namespace nestseek {

DRAWABLE_ICON::DRAWABLE_ICON(std::shared_ptr<QImage> a_picture, const REAL_COORDINATE& a_position) {
    support::require(a_picture != nullptr, "a_sub_pixmap_not_void");
    position_ = a_position;
    pixmap_ = std::move(a_picture);
    set_color(COLOR::black());
    // The source area is taken from the picture's size at construction and is not updated
    // afterwards.
    area_ = QRect(0, 0, pixmap_->width(), pixmap_->height());
}

REAL_RECTANGLE DRAWABLE_ICON::bounding_box() const {
    return {position_, REAL_COORDINATE(position_.x() + static_cast<float>(pixmap_->width()),
                                       position_.y() - static_cast<float>(pixmap_->height()))};
}

void DRAWABLE_ICON::draw_object() {
    const int w = pixmap_->width();
    const int h = pixmap_->height();
    // Map point of the picture's centre: half its width right of the position and half its height
    // below it.
    const REAL_COORDINATE c(static_cast<float>(position_.x() + w * 0.5), static_cast<float>(position_.y() - h * 0.5));
    const QPoint p = real_to_integer_coordinate(c);
    // After the centre is converted to a pixel, the picture is shifted back by half its size in
    // whole pixels: width 15 gives 7, so the top-left pixel is 7 left of the centre pixel.
    const int half_w = static_cast<int>(std::floor(w * 0.5));
    const int half_h = static_cast<int>(std::floor(h * 0.5));
    target().draw_sub_image(*pixmap_, area_, QPoint(p.x() - half_w, p.y() - half_h));
}

}  // namespace nestseek
