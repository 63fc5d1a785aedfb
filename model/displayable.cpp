/*
 * Keeps an element and its displayer pointing at each other: the displayer attaches itself through
 * the element's setter, the element keeps shared ownership, and the element's destructor clears
 * the back reference.
 */
#include "model/displayable.hpp"

#include "model/displayer.hpp"
#include "support/contracts.hpp"

namespace nestseek {

DISPLAYABLE::~DISPLAYABLE() {
    // A displayer that outlives its element must not point at freed memory.
    if (displayer_ && displayer_->element_ == this) displayer_->element_ = nullptr;
}

void DISPLAYABLE::set_displayer(std::shared_ptr<DISPLAYER> d) {
    // A null d already fails inside attached, as a void-target violation.
    support::require(support::attached(d.get()).element() == this, "disp_has_element");
    // Taken before the move, which empties d.
    const DISPLAYER* given = d.get();
    displayer_ = std::move(d);
    support::ensure(displayer_.get() == given, "element_set");
}

DISPLAYER::DISPLAYER(DISPLAYABLE* a_displayable) : element_(a_displayable) {
    support::require(a_displayable != nullptr, "a_displayable_exists");
}

DISPLAYER::~DISPLAYER() = default;

void DISPLAYER::attach_to_element(const std::shared_ptr<DISPLAYER>& self) {
    support::check(self.get() == this);
    // Hands over shared ownership; any earlier displayer is replaced.
    support::attached(element_).set_displayer(self);
}

void DISPLAYER::check_invariant() const {
    support::invariant(element_ != nullptr, "element_is_set");
    // Relies on the null check above, since this line dereferences element_.
    support::invariant(element_->displayer() == this, "element_has_displayer");
}

}  // namespace nestseek
