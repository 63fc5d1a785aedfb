/*
 * Draws a map-scaled picture. cut_out_for rounds the visible area outwards to whole picture pixels
 * and clamps it to the picture. It turns the picture's bottom-up rows into the image's top-down
 * rows and works out the cut-out's size on the screen. draw_object copies and stretches only that
 * part into the one working image, then places its upper left corner at the converted origin. The
 * length conversions divide by the fixed bounding box and the picture size. Both are non-zero,
 * because the constructor requires a non-null, non-empty image.
 */
#include "drawing/drawable_pixmap.hpp"

#include "drawing/canvas.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <cmath>

namespace nestseek {

namespace {

// Picture columns and rows are clamped to the picture right after, so a
// bound of 2^30 loses nothing and keeps the conversion defined.
constexpr float index_limit = 1073741824.0f;

// A NaN becomes 0, and out-of-range values are clamped to ±2^30 before the cast: 3e9 becomes
// 1073741824.
int to_index(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -index_limit, index_limit));
}

// The stretched cut-out covers the canvas plus at most one stretched
// picture pixel on each side; this bound only matters at zooms far
// beyond the map canvas's limits and keeps the working image small.
int stretched_size(float value, int canvas_size) {
    // For an 800-pixel canvas the limit is min(1664, 32768) = 1664 pixels.
    const float limit = static_cast<float>(std::min(2 * canvas_size + 64, 32768));
    if (std::isnan(value)) return 1;
    // The result is at least one pixel, so scaled never gets a zero size.
    return std::max(1, static_cast<int>(std::lround(std::min(value, limit))));
}

}  // namespace

DRAWABLE_PIXMAP::DRAWABLE_PIXMAP(std::shared_ptr<QImage> a_picture, const REAL_COORDINATE& a_position)
    : bounding_box_(a_position, a_position) {
    support::require(a_picture != nullptr && !a_picture->isNull(), "a_sub_pixmap_not_void");
    pixmap_ = std::move(a_picture);
    // The box spans one map unit per picture pixel, so in the length conversions the ratio between
    // box and picture is 1.
    bounding_box_ = REAL_RECTANGLE::make_from_reals(a_position.x(), a_position.y(),
                                                    a_position.x() + static_cast<float>(pixmap_->width()),
                                                    a_position.y() + static_cast<float>(pixmap_->height()));
    set_color(COLOR::black());
    support::ensure(pixmap_ != nullptr, "pixmap_set");
}

float DRAWABLE_PIXMAP::integer_to_real_x(int n) const {
    return static_cast<float>(n) * bounding_box_.width() / static_cast<float>(pixmap_->width());
}

float DRAWABLE_PIXMAP::integer_to_real_y(int n) const {
    return static_cast<float>(n) * bounding_box_.height() / static_cast<float>(pixmap_->height());
}

int DRAWABLE_PIXMAP::real_to_integer_x_floor(float d) const {
    return to_index(std::floor(d * static_cast<float>(pixmap_->width()) / bounding_box_.width()));
}

int DRAWABLE_PIXMAP::real_to_integer_x_ceiling(float d) const {
    return to_index(std::ceil(d * static_cast<float>(pixmap_->width()) / bounding_box_.width()));
}

int DRAWABLE_PIXMAP::real_to_integer_y_floor(float d) const {
    return to_index(std::floor(d * static_cast<float>(pixmap_->height()) / bounding_box_.height()));
}

int DRAWABLE_PIXMAP::real_to_integer_y_ceiling(float d) const {
    return to_index(std::ceil(d * static_cast<float>(pixmap_->height()) / bounding_box_.height()));
}

DRAWABLE_PIXMAP::cut_out DRAWABLE_PIXMAP::cut_out_for(const REAL_RECTANGLE& va, int canvas_width,
                                                      int canvas_height) const {
    const int pw = pixmap_->width();
    const int ph = pixmap_->height();
    const REAL_RECTANGLE& bb = bounding_box_;
    // Edges are rounded outwards and then clamped to the picture. With picture width 100, box left
    // 0, and visible left 10.4 and right 20.2, x0 is 10 and x1 is 21, 11 columns.
    const int x0 = std::max(real_to_integer_x_floor(va.left_bound() - bb.left_bound()), 0);
    // y0 and y1 count rows upwards from the box's lower edge, matching map y.
    const int y0 = std::max(real_to_integer_y_floor(va.lower_bound() - bb.lower_bound()), 0);
    const int x1 = std::min(real_to_integer_x_ceiling(va.right_bound() - bb.left_bound()), pw);
    const int y1 = std::min(real_to_integer_y_ceiling(va.upper_bound() - bb.lower_bound()), ph);
    const int w = std::max(x1 - x0, 0);
    // A visible area that lies off the picture gives a negative span, and this clamps it to an
    // empty cut-out.
    const int h = std::max(y1 - y0, 0);
    cut_out result;
    // Converts to image rows counted from the top: with height 100 and rows 30 to 40 from the
    // bottom, the source starts at row 60 and is 10 rows high.
    result.source = QRect(x0, ph - y1, w, h);
    // The origin is the map point of the cut-out's upper left corner: column x0 across, row y1 up
    // from the lower edge.
    result.origin = REAL_COORDINATE(
        static_cast<float>(x0) * bb.width() / static_cast<float>(pw) + bb.left_bound(),
        static_cast<float>(y1) * bb.height() / static_cast<float>(ph) + bb.lower_bound());
    // Screen pixels per map unit times the cut-out's map width: canvas 800 wide, visible area 400
    // wide and 11 columns give 22 pixels.
    result.stretched_width =
        stretched_size(static_cast<float>(canvas_width) * integer_to_real_x(w) / va.width(), canvas_width);
    result.stretched_height =
        stretched_size(static_cast<float>(canvas_height) * integer_to_real_y(h) / va.height(), canvas_height);
    return result;
}

void DRAWABLE_PIXMAP::draw_object() {
    CANVAS& c = target();
    support::require(c.visible_area().width() != 0.0f, "canvas_visible_area_width_not_zero");
    support::require(c.visible_area().height() != 0.0f, "canvas_visible_area_height_not_zero");
    const cut_out part = cut_out_for(c.visible_area(), c.pixel_width(), c.pixel_height());
    // This is reached when the box only touches the visible area. The working image is replaced by
    // one transparent pixel, so it never shows a stale picture.
    if (part.source.isEmpty()) {
        // Nothing of the picture is visible (its box only touches the area).
        stretched_pixmap_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        stretched_pixmap_.fill(Qt::transparent);
        return;
    }
    // One working image: the previous contents are released here.
    stretched_pixmap_ = pixmap_->copy(part.source).scaled(part.stretched_width, part.stretched_height,
                                                          Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The stretched image's upper left corner goes at the pixel of the cut-out's map origin.
    const QPoint p = real_to_integer_coordinate(part.origin);
    c.draw_sub_image(stretched_pixmap_, stretched_pixmap_.rect(), p);
}

}  // namespace nestseek
