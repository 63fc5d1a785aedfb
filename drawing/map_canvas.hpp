// MAP_CANVAS: the canvas of the main window. It zooms (zoom_factor map
// units per pixel, within limits), scrolls, follows its pixel size and
// repaints at most once per pass of the event loop: every request goes
// through redraw, which starts one zero-interval timer. The timer also
// fires inside nested event loops, so the map keeps repainting while
// the controller pauses.
#pragma once

#include "drawing/canvas.hpp"

#include <QTimer>

namespace nestseek {

class MAP_CANVAS : public CANVAS {
    Q_OBJECT

public:
    // make: zoom limits 0.5 and 2.0, zoom factor 1.0, nothing pending.
    explicit MAP_CANVAS(QWidget* parent = nullptr);

    float zoom_factor() const { return zoom_factor_; }
    float zoom_minimum() const { return zoom_minimum_; }
    float zoom_maximum() const { return zoom_maximum_; }
    bool has_pending_redraw() const { return has_pending_redraw_; }

    // Preconditions "min_smaller_than_max", "min_greater_than_zero";
    // the zoom factor is left alone.
    void set_zoom_limits(float minimum, float maximum);

    // Repaints at once when a list was handed over; else nothing.
    void force_redraw();
    // One repaint at the next pass of the event loop.
    void redraw();
    // Visible area from the pixel size and the zoom, around the present centre.
    void update_visible_area();

    void zoom_in(float step);
    void zoom_out(float step);
    // The map moves that way on the screen; amounts in map units.
    void go_right(float d);
    void go_left(float d);
    void go_up(float d);
    void go_down(float d);

    // Preconditions "a_width_positive", "a_height_positive".
    void set_size(int a_width, int a_height);

private:
    void force_redraw_agent_impl();

    float zoom_factor_ = 1.0f;
    float zoom_maximum_ = 2.0f;
    float zoom_minimum_ = 0.5f;
    bool has_pending_redraw_ = false;
    QTimer force_redraw_agent_;
};

}  // namespace nestseek
