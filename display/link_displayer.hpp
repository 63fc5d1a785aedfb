// LINK_DISPLAYER: draws one link as a polyline through its polypoints: a
// standard polyline in the standard colour at the line thickness and a
// highlight polyline in the highlight colour, 4 pixels wider. A link
// with fewer than two polypoints is drawn as a straight line between its
// two places. Configured and driven by its line's displayer.
#pragma once

#include "display/element_displayer.hpp"
#include "drawing/drawable_polyline.hpp"
#include "model/line_link_type_constants.hpp"

namespace nestseek {

class LINK;

// Thickness of a line whose map sets none, and the range of thicknesses
// taken by line and link displayers alike.
inline constexpr int default_line_thickness = 3;
inline constexpr int minimum_line_thickness = 1;
inline constexpr int maximum_line_thickness = 10;
// Visible height (map units) up to which link polylines keep full width.
inline constexpr float link_scaling_reference = 634.0f;

class LINK_DISPLAYER : public ELEMENT_DISPLAYER, public LINE_LINK_TYPE_CONSTANTS {
public:
    LINK_DISPLAYER(LINK* a_link, std::shared_ptr<DRAWABLE_LIST> a_display_list);

    LINK& link() const;
    bool dashed() const { return dashed_; }
    // 0 until set; default_line_thickness is drawn then.
    int line_thickness() const { return line_thickness_; }
    int drawn_thickness() const;

    void set_dashed(bool a_dashed);
    // Precondition "a_thickness_valid": 1 to 10.
    void set_line_thickness(int a_thickness);

    // Never: no map position lies on a link.
    bool has_point(const REAL_COORDINATE& a_coordinate) const override;
    COLOR default_standard_color() const override;
    COLOR default_highlight_color() const override;

    // A link has no mark figures: marking only sets the flag.
    void mark() override;
    void unmark() override;

    // A new polyline through the link (not yet in any list); precondition
    // "a_width_valid" (width >= 1).
    std::shared_ptr<DRAWABLE_POLYLINE> polyline(const COLOR& a_color, int a_width) const;

protected:
    void initialize() override;

private:
    bool dashed_ = false;
    int line_thickness_ = 0;
};

}  // namespace nestseek
