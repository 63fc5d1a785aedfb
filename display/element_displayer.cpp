/*
 * Keeps an element's figures in three lists and moves them into and out of the shared display
 * list, with tagged pre- and postconditions around each step. Colours are optional overrides over
 * the concrete class's defaults. The flags record what is in the list, and hide, highlight,
 * unhighlight, mark and unmark all require the element to be shown.
 */
#include "display/element_displayer.hpp"

#include "support/contracts.hpp"

namespace nestseek {

ELEMENT_DISPLAYER::ELEMENT_DISPLAYER(DISPLAYABLE* a_displayable, std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : DISPLAYER(a_displayable), SHARED_DISPLAYER(std::move(a_display_list)) {}

COLOR ELEMENT_DISPLAYER::standard_color() const {
    // Without an override, the concrete class's default is asked for on each call.
    return internal_standard_color_ ? *internal_standard_color_ : default_standard_color();
}

COLOR ELEMENT_DISPLAYER::highlight_color() const {
    return internal_highlight_color_ ? *internal_highlight_color_ : default_highlight_color();
}

void ELEMENT_DISPLAYER::set_standard_color(const COLOR& a_color) {
    internal_standard_color_ = a_color;
    support::ensure(standard_color() == a_color, "standard_color_is_a_color");
}

void ELEMENT_DISPLAYER::set_highlight_color(const COLOR& a_color) {
    internal_highlight_color_ = a_color;
    support::ensure(highlight_color() == a_color, "highlight_color_is_a_color");
}

// Concrete initialize requires all three lists empty, so they are cleared before it runs; the
// shown, highlighted and marked flags stay as they were.
void ELEMENT_DISPLAYER::reinitialize() {
    check_invariant();
    basic_representation_.clear();
    highlighted_representation_.clear();
    marked_representation_.clear();
    initialize();
}

void ELEMENT_DISPLAYER::require_empty_representations() const {
    support::require(basic_representation_.empty(), "basic_representation_empty");
    support::require(highlighted_representation_.empty(), "highlighted_representation_empty");
    support::require(marked_representation_.empty(), "marked_representation_empty");
}

void ELEMENT_DISPLAYER::set_flags(bool a_shown, bool a_highlighted, bool a_marked) {
    // Sets the flags without touching any list, for subclasses whose figures are held elsewhere.
    shown_ = a_shown;
    highlighted_ = a_highlighted;
    marked_ = a_marked;
}

void ELEMENT_DISPLAYER::show() {
    check_invariant();
    insert_list(basic_representation_);
    shown_ = true;
    support::ensure(shown_, "shown");
}

void ELEMENT_DISPLAYER::hide() {
    check_invariant();
    support::require(shown_, "shown");
    remove_list(basic_representation_);
    shown_ = false;
    support::ensure(!shown_, "not_shown");
}

void ELEMENT_DISPLAYER::highlight() {
    check_invariant();
    support::require(shown_, "shown");
    // Guarded so that a second highlight does not put the highlighted figures in again.
    if (!highlighted_) put_list(basic_representation_, highlighted_representation_);
    highlighted_ = true;
    support::ensure(highlighted_, "highlighted");
    support::ensure(shown_, "still_shown");
}

void ELEMENT_DISPLAYER::unhighlight() {
    check_invariant();
    support::require(shown_, "shown");
    // The figures are removed only when they were put in, so unhighlighting an unhighlighted
    // element leaves the list alone.
    if (highlighted_) remove_list(highlighted_representation_);
    highlighted_ = false;
    support::ensure(!highlighted_, "not_highlighted");
    support::ensure(shown_, "still_shown");
}

void ELEMENT_DISPLAYER::mark() {
    check_invariant();
    support::require(shown_, "shown");
    put_list(basic_representation_, marked_representation_);
    marked_ = true;
    support::ensure(marked_, "marked");
    support::ensure(shown_, "still_shown");
}

void ELEMENT_DISPLAYER::unmark() {
    check_invariant();
    support::require(shown_, "shown");
    remove_list(marked_representation_);
    marked_ = false;
    support::ensure(!marked_, "not_marked");
    support::ensure(shown_, "still_shown");
}

}  // namespace nestseek
