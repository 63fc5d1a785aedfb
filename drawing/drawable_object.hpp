// DRAWABLE_OBJECT: a figure placed on the map in real map coordinates.
// The canvas draws a figure only when its bounding box meets the visible
// area; draw records the canvas, sets its foreground colour to the
// figure's colour and calls draw_object. Figures are shared (held by
// std::shared_ptr) and compared by identity.
#pragma once

#include "drawing/color.hpp"
#include "drawing/real_coordinate.hpp"
#include "drawing/real_rectangle.hpp"

#include <QPoint>

namespace nestseek {

class CANVAS;

class DRAWABLE_OBJECT {
public:
    DRAWABLE_OBJECT(const DRAWABLE_OBJECT&) = delete;
    DRAWABLE_OBJECT& operator=(const DRAWABLE_OBJECT&) = delete;
    virtual ~DRAWABLE_OBJECT();

    const COLOR& color() const { return color_; }
    void set_color(const COLOR& a_color) { color_ = a_color; }

    // The rectangle of the map the figure covers.
    virtual REAL_RECTANGLE bounding_box() const = 0;

    // Draws the figure once on a_target (precondition "a_target_not_void").
    void draw(CANVAS* a_target);

    // The canvas of the latest draw; null before the first.
    CANVAS* canvas() const { return canvas_; }

    // Map position to pixel of canvas and back; they need a canvas
    // ("canvas_not_void") and a non-empty visible area or pixel size.
    QPoint real_to_integer_coordinate(const REAL_COORDINATE& a_real_coordinate) const;
    REAL_COORDINATE integer_to_real_coordinate(const QPoint& an_integer_coordinate) const;

protected:
    DRAWABLE_OBJECT() = default;
    // Draws on canvas(), whose foreground colour is color().
    virtual void draw_object() = 0;
    CANVAS& target() const;

private:
    CANVAS* canvas_ = nullptr;
    COLOR color_ = COLOR::black();
};

}  // namespace nestseek
