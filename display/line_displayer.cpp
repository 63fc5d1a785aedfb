/*
 * Draws a line through the displayers of its links rather than through figures of its own.
 * initialize pushes the line's colours, dash setting and thickness into every link displayer and
 * rebuilds it, and show, hide, highlight and mark are passed down to each link. The line's own
 * three lists stay empty, and its flags are set directly afterwards. Links are visited on both
 * one-way chains, south-west to north-east first.
 */
#include "display/line_displayer.hpp"

#include "model/line.hpp"
#include "model/link.hpp"
#include "support/contracts.hpp"

namespace nestseek {

LINE_DISPLAYER::LINE_DISPLAYER(LINE* a_line, std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : ELEMENT_DISPLAYER(a_line, std::move(a_display_list)) {}

LINE& LINE_DISPLAYER::line() const {
    return static_cast<LINE&>(support::attached(element(), "element_is_set"));
}

void LINE_DISPLAYER::set_line_thickness(int a_thickness) {
    // The range is inclusive at both ends.
    support::require(a_thickness >= minimum_line_thickness && a_thickness <= maximum_line_thickness,
                     "thickness_okay");
    line_thickness_ = a_thickness;
    support::ensure(line_thickness_ == a_thickness, "line_thickness_set");
}

void LINE_DISPLAYER::set_dashed(bool a_dashed) {
    dashed_ = a_dashed;
    support::ensure(dashed_ == a_dashed, "dashed_set");
}

// A line itself is never found at a map position.
bool LINE_DISPLAYER::has_point(const REAL_COORDINATE&) const {
    return false;
}

COLOR LINE_DISPLAYER::default_standard_color() const {
    // Built once on first use and then returned on each call.
    static const COLOR standard = COLOR::from_fractions(0.0, 0.8, 0.0);
    return standard;
}

COLOR LINE_DISPLAYER::default_highlight_color() const {
    static const COLOR highlight = COLOR::from_fractions(0.4, 1.0, 0.4);
    return highlight;
}

void LINE_DISPLAYER::for_each_link_displayer(const std::function<void(LINK_DISPLAYER&)>& a_step) {
    for (ONE_WAY_LINE* chain : {&line().sw_to_ne_line(), &line().ne_to_sw_line()}) {
        // The chain's own cursor is used, so another walk over the same chain inside a_step would
        // move it.
        chain->start();
        while (!chain->off()) {
            LINK* link = chain->link_for_iteration();
            if (link->has_displayer()) {
                // The single link slot is re-pointed to each link before the step runs.
                set_link_displayer(link);
                a_step(*link_displayer());
            }
            chain->forth();
        }
    }
}

void LINE_DISPLAYER::initialize() {
    require_empty_representations();
    // A thickness of 0 or less falls back to default_line_thickness.
    const int thickness = line_thickness_ > 0 ? line_thickness_ : default_line_thickness;
    for_each_link_displayer([&](LINK_DISPLAYER& d) {
        d.set_highlight_color(highlight_color());
        // Colours set on a link take effect only at its reinitialize, hence that call comes last.
        d.set_standard_color(standard_color());
        d.set_dashed(dashed_);
        d.set_line_thickness(thickness);
        d.reinitialize();
    });
}

void LINE_DISPLAYER::show() {
    for_each_link_displayer([](LINK_DISPLAYER& d) { d.show(); });
    // Showing resets the highlighted and marked flags to false.
    set_flags(true, false, false);
    support::ensure(shown(), "shown");
}

void LINE_DISPLAYER::hide() {
    support::require(shown(), "shown");
    for_each_link_displayer([](LINK_DISPLAYER& d) {
        // Only shown links are hidden, since a link's hide requires it to be shown.
        if (d.shown()) d.hide();
    });
    set_flags(false, highlighted(), marked());
    support::ensure(!shown(), "not_shown");
}

void LINE_DISPLAYER::highlight() {
    support::require(shown(), "shown");
    for_each_link_displayer([](LINK_DISPLAYER& d) {
        // Each guard skips links already in the wanted state, so no link is highlighted or marked
        // twice.
        if (!d.highlighted()) d.highlight();
    });
    set_flags(true, true, marked());
    support::ensure(highlighted(), "highlighted");
    support::ensure(shown(), "still_shown");
}

void LINE_DISPLAYER::unhighlight() {
    support::require(shown(), "shown");
    for_each_link_displayer([](LINK_DISPLAYER& d) {
        if (d.highlighted()) d.unhighlight();
    });
    set_flags(true, false, marked());
    support::ensure(!highlighted(), "not_highlighted");
    support::ensure(shown(), "still_shown");
}

void LINE_DISPLAYER::mark() {
    support::require(shown(), "shown");
    for_each_link_displayer([](LINK_DISPLAYER& d) {
        if (!d.marked()) d.mark();
    });
    set_flags(true, highlighted(), true);
    support::ensure(marked(), "marked");
    support::ensure(shown(), "still_shown");
}

void LINE_DISPLAYER::unmark() {
    support::require(shown(), "shown");
    for_each_link_displayer([](LINK_DISPLAYER& d) {
        if (d.marked()) d.unmark();
    });
    set_flags(true, highlighted(), false);
    support::ensure(!marked(), "not_marked");
    support::ensure(shown(), "still_shown");
}

}  // namespace nestseek
