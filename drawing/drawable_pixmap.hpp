// DRAWABLE_PIXMAP: a picture that belongs to the map and scales with it,
// one picture pixel per map unit, its lower left corner at a map
// position. Every drawing cuts out only the part that lies in the
// visible area (rounded outwards to whole picture pixels), stretches it
// to its size on the screen in the one working image the figure owns,
// and copies that onto the canvas; nothing is cached between drawings.
#pragma once

#include "drawing/drawable_object.hpp"

#include <QImage>
#include <QRect>

#include <memory>

namespace nestseek {

class DRAWABLE_PIXMAP : public DRAWABLE_OBJECT {
public:
    // make: the picture must be loaded and non-empty ("a_sub_pixmap_not_void").
    DRAWABLE_PIXMAP(std::shared_ptr<QImage> a_picture, const REAL_COORDINATE& a_position);

    const std::shared_ptr<QImage>& pixmap() const { return pixmap_; }
    const QImage& stretched_pixmap() const { return stretched_pixmap_; }
    // Fixed at creation: the position to the position + picture size.
    REAL_RECTANGLE bounding_box() const override { return bounding_box_; }

    // Picture pixels to map units and back (lengths, not positions).
    float integer_to_real_x(int n) const;
    float integer_to_real_y(int n) const;
    int real_to_integer_x_floor(float d) const;
    int real_to_integer_x_ceiling(float d) const;
    int real_to_integer_y_floor(float d) const;
    int real_to_integer_y_ceiling(float d) const;

    // The cut-out of the latest drawing, in picture pixels with rows
    // counted from the top, and where its upper left corner lies on the
    // map, and the stretched size on the screen.
    struct cut_out {
        QRect source;
        REAL_COORDINATE origin;
        int stretched_width = 1;
        int stretched_height = 1;
    };
    // The cut-out for the given visible area and canvas size.
    cut_out cut_out_for(const REAL_RECTANGLE& visible_area, int canvas_width, int canvas_height) const;

protected:
    void draw_object() override;

private:
    std::shared_ptr<QImage> pixmap_;
    QImage stretched_pixmap_;
    REAL_RECTANGLE bounding_box_;
};

}  // namespace nestseek
