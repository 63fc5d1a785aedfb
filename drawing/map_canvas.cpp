/*
 * Keeps the map view of a canvas. The zoom factor scales the canvas pixel size into the visible
 * area, which is centred on the previous centre. Panning shifts the area, and every change asks
 * for a redraw. Redraw requests go through a zero-interval single-shot timer and a flag, so many
 * requests before the event loop runs give one refresh.
 */
#include "drawing/map_canvas.hpp"

#include "support/contracts.hpp"

#include <algorithm>

namespace nestseek {

MAP_CANVAS::MAP_CANVAS(QWidget* parent) : CANVAS(parent) {
    // Zoom factors are clamped to this range by zoom_in and zoom_out.
    set_zoom_limits(0.5f, 2.0f);
    zoom_factor_ = 1.0f;
    has_pending_redraw_ = false;
    // A single-shot timer with interval 0 fires once, after control returns to the event loop.
    force_redraw_agent_.setSingleShot(true);
    force_redraw_agent_.setInterval(0);
    connect(&force_redraw_agent_, &QTimer::timeout, this, &MAP_CANVAS::force_redraw_agent_impl);
}

void MAP_CANVAS::set_zoom_limits(float minimum, float maximum) {
    support::require(minimum < maximum, "min_smaller_than_max");
    support::require(minimum > 0.0f, "min_greater_than_zero");
    zoom_minimum_ = minimum;
    zoom_maximum_ = maximum;
}

void MAP_CANVAS::force_redraw() {
    // Refreshes only when an object list is attached; otherwise it does nothing.
    if (object_list()) refresh();
}

void MAP_CANVAS::redraw() {
    // While a redraw is pending, further calls start nothing, which merges them into one refresh.
    if (!has_pending_redraw_) {
        force_redraw_agent_.start();
        has_pending_redraw_ = true;
    }
    support::ensure(has_pending_redraw_, "redraw_pending");
}

void MAP_CANVAS::force_redraw_agent_impl() {
    force_redraw();
    // The flag is cleared only after the refresh, so redraw calls made during it start nothing.
    has_pending_redraw_ = false;
    force_redraw_agent_.stop();
}

void MAP_CANVAS::update_visible_area() {
    const REAL_RECTANGLE current = visible_area();
    // Starts from the canvas's pixel size, scales it by the zoom factor, and then moves it so its
    // centre matches the old centre.
    REAL_RECTANGLE r = REAL_RECTANGLE::make_from_reals(0.0f, 0.0f, static_cast<float>(pixel_width()),
                                                       static_cast<float>(pixel_height()));
    r = r.scale(zoom_factor_);
    r = r.up_by(current.center().y() - r.center().y());
    r = r.right_by(current.center().x() - r.center().x());
    set_visible_area(r);
    redraw();
}

void MAP_CANVAS::zoom_in(float step) {
    // A smaller factor zooms in: 1.0 minus a step of 0.7 is clamped to the minimum 0.5.
    zoom_factor_ = std::max(zoom_factor_ - step, zoom_minimum_);
    update_visible_area();
}

void MAP_CANVAS::zoom_out(float step) {
    zoom_factor_ = std::min(zoom_factor_ + step, zoom_maximum_);
    update_visible_area();
}

void MAP_CANVAS::go_right(float d) {
    // go_right uses left_by and go_left uses right_by; up and down are paired the same way.
    set_visible_area(visible_area().left_by(d));
    redraw();
}

void MAP_CANVAS::go_left(float d) {
    set_visible_area(visible_area().right_by(d));
    redraw();
}

void MAP_CANVAS::go_up(float d) {
    set_visible_area(visible_area().down_by(d));
    redraw();
}

void MAP_CANVAS::go_down(float d) {
    set_visible_area(visible_area().up_by(d));
    redraw();
}

void MAP_CANVAS::set_size(int a_width, int a_height) {
    support::require(a_width > 0, "a_width_positive");
    support::require(a_height > 0, "a_height_positive");
    // After resizing, the visible area is rebuilt from the new pixel size, keeping its centre and
    // the zoom.
    resize_buffer(a_width, a_height);
    update_visible_area();
    support::ensure(pixel_width() == a_width, "width_assigned");
    support::ensure(pixel_height() == a_height, "height_assigned");
}

}  // namespace nestseek
