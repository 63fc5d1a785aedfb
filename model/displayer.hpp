// DISPLAYER: the presentation object of exactly one displayable element.
// Make displayers with DISPLAYER::make<D>(element, ...): it creates the
// displayer and attaches it to its element at once, replacing any displayer
// the element had. The element owns the displayer; `element` is a plain
// back reference (cleared when the element goes away).
#pragma once

#include "model/displayable.hpp"

#include <memory>
#include <utility>

namespace nestseek {

class DISPLAYER {
public:
    // Stores the element only; use make to attach as well.
    explicit DISPLAYER(DISPLAYABLE* a_displayable);
    DISPLAYER(const DISPLAYER&) = delete;
    DISPLAYER& operator=(const DISPLAYER&) = delete;
    virtual ~DISPLAYER();

    // Creation: a new D made from args (its first argument the element),
    // attached to its element.
    template <class D, class... Args>
    static std::shared_ptr<D> make(Args&&... args) {
        std::shared_ptr<D> result = std::make_shared<D>(std::forward<Args>(args)...);
        result->attach_to_element(result);
        return result;
    }

    // The one element this displayer presents.
    DISPLAYABLE* element() const { return element_; }

    // "element_is_set" and "element_has_displayer"; descendants call it
    // on entry to their routines.
    void check_invariant() const;

private:
    friend class DISPLAYABLE;
    void attach_to_element(const std::shared_ptr<DISPLAYER>& self);

    DISPLAYABLE* element_;
};

}  // namespace nestseek
