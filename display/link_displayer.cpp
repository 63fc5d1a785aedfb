/*
 * Builds the figures of one link and keeps its display flags. The line displayer sets dashed_ and
 * line_thickness_ first; initialize then reads them through polyline and drawn_thickness to make
 * two new polylines, a standard one and a highlight one, and puts them in the basic and
 * highlighted lists. Because initialize fills no marked list, mark and unmark fall through to flag
 * setting only, and the base class handles them only when a marked figure exists.
 */
#include "display/link_displayer.hpp"

#include "model/link.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

LINK_DISPLAYER::LINK_DISPLAYER(LINK* a_link, std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : ELEMENT_DISPLAYER(a_link, std::move(a_display_list)) {}

LINK& LINK_DISPLAYER::link() const {
    return static_cast<LINK&>(support::attached(element(), "element_is_set"));
}

// A line_thickness_ of 0 means no thickness was set. Unset, this gives 3 and the highlight 7;
// after set_line_thickness(5) it gives 5 and 9.
int LINK_DISPLAYER::drawn_thickness() const {
    return line_thickness_ > 0 ? line_thickness_ : default_line_thickness;
}

void LINK_DISPLAYER::set_dashed(bool a_dashed) {
    dashed_ = a_dashed;
    support::ensure(dashed_ == a_dashed, "dashed_set");
}

void LINK_DISPLAYER::set_line_thickness(int a_thickness) {
    // The accepted range is 1 to 10. A value outside it fails the precondition and leaves the old
    // thickness.
    support::require(a_thickness >= minimum_line_thickness && a_thickness <= maximum_line_thickness,
                     "a_thickness_valid");
    line_thickness_ = a_thickness;
    support::ensure(line_thickness_ == a_thickness, "line_thickness_set");
}

bool LINK_DISPLAYER::has_point(const REAL_COORDINATE&) const {
    return false;
}

COLOR LINK_DISPLAYER::default_standard_color() const {
    // Built once, on the first call. The fraction 0.8 comes out on the canvas as 204, so a link
    // draws as (0, 204, 0).
    static const COLOR standard = COLOR::from_fractions(0.0, 0.8, 0.0);
    return standard;
}

COLOR LINK_DISPLAYER::default_highlight_color() const {
    static const COLOR highlight = COLOR::from_fractions(0.4, 1.0, 0.4);
    return highlight;
}

void LINK_DISPLAYER::mark() {
    // Marked figures exist only if something other than initialize put them in the list. Otherwise
    // marking keeps the figures as they are and changes only the marked flag, which still needs
    // the link to be shown.
    if (!marked_representation().empty()) {
        ELEMENT_DISPLAYER::mark();
        return;
    }
    support::require(shown(), "shown");
    set_flags(shown(), highlighted(), true);
}

void LINK_DISPLAYER::unmark() {
    if (!marked_representation().empty()) {
        ELEMENT_DISPLAYER::unmark();
        return;
    }
    support::require(shown(), "shown");
    set_flags(shown(), highlighted(), false);
}

std::shared_ptr<DRAWABLE_POLYLINE> LINK_DISPLAYER::polyline(const COLOR& a_color, int a_width) const {
    support::require(a_width >= 1, "a_width_valid");
    const LINK& l = link();
    auto points = std::make_shared<real_point_list>();
    const auto& polypoints = l.polypoints();
    // A null polypoint list, or one with a single point, cannot make a polyline, so the two place
    // positions are used instead.
    if (polypoints && polypoints->size() >= 2) {
        points->reserve(polypoints->size());
        for (const COORDINATE& c : *polypoints) points->push_back(real_coordinate(&c));
    } else {
        // No polyline of its own: straight from place to place.
        points->push_back(real_coordinate(l.from_place()->position().get()));
        points->push_back(real_coordinate(l.to_place()->position().get()));
    }
    auto result = std::make_shared<DRAWABLE_POLYLINE>(points, link_scaling_reference);
    result->set_color(a_color);
    // Dashing is read only when the figure is built, so set_dashed after initialize changes
    // nothing until the next reinitialize.
    if (dashed_) result->enable_dashed_line();
    result->set_width(a_width);
    support::ensure(result != nullptr, "result_exists");
    return result;
}

void LINK_DISPLAYER::initialize() {
    // The representation lists must be empty, so the previous figures have to be cleared before a
    // rebuild; the new ones are only appended.
    require_empty_representations();
    auto standard = polyline(standard_color(), drawn_thickness());
    auto highlight = polyline(highlight_color(), drawn_thickness() + 4);
    basic_list().push_back(standard);
    highlighted_list().push_back(highlight);
}

}  // namespace nestseek
