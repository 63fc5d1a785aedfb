// DRAWABLE_ICON: a picture drawn whole at its natural pixel size, centred
// on the map point half its size right of and below its position. Its
// extent on the map takes its pixel size as map units.
#pragma once

#include "drawing/drawable_object.hpp"

#include <QImage>
#include <QRect>

#include <memory>

namespace nestseek {

class DRAWABLE_ICON : public DRAWABLE_OBJECT {
public:
    // make: keeps the picture object itself; area is fixed to its size
    // now. Precondition "a_sub_pixmap_not_void".
    DRAWABLE_ICON(std::shared_ptr<QImage> a_picture, const REAL_COORDINATE& a_position);

    const REAL_COORDINATE& position() const { return position_; }
    const std::shared_ptr<QImage>& pixmap() const { return pixmap_; }
    const QRect& area() const { return area_; }

    void set_position(const REAL_COORDINATE& a_position) { position_ = a_position; }

    REAL_RECTANGLE bounding_box() const override;

protected:
    void draw_object() override;

private:
    REAL_COORDINATE position_;
    std::shared_ptr<QImage> pixmap_;
    QRect area_;
};

}  // namespace nestseek
