/*
 * Fills the four typed displayer slots from model elements, checking each element, its displayer
 * and the displayer's concrete class through one shared helper.
 */
#include "display/displayer_accessor.hpp"

#include "display/city_displayer.hpp"
#include "display/line_displayer.hpp"
#include "display/link_displayer.hpp"
#include "display/place_displayer.hpp"
#include "model/city.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

namespace {

// Tagged preconditions catch a null element and one without a displayer; a displayer that is not a
// D fails the untagged check instead of yielding null.
template <class D>
D* typed_displayer(const DISPLAYABLE* element, const char* exists_tag, const char* has_tag) {
    support::require(element != nullptr, exists_tag);
    support::require(element->has_displayer(), has_tag);
    D* result = dynamic_cast<D*>(element->displayer());
    support::check(result != nullptr);
    return result;
}

}  // namespace

DISPLAYER_ACCESSOR::~DISPLAYER_ACCESSOR() = default;

void DISPLAYER_ACCESSOR::set_city_displayer(const CITY* a_city) {
    city_displayer_ = typed_displayer<CITY_DISPLAYER>(a_city, "a_city_exists", "a_city_has_displayer");
    // The slot now refers to the element's own displayer without owning it.
    support::ensure(city_displayer_ == a_city->displayer(), "city_displayer_set");
}

void DISPLAYER_ACCESSOR::set_place_displayer(const PLACE* a_place) {
    // Calling this for another place overwrites the slot, so callers re-set it before each use.
    place_displayer_ = typed_displayer<PLACE_DISPLAYER>(a_place, "a_place_exists", "a_place_has_displayer");
    support::ensure(place_displayer_ == a_place->displayer(), "place_displayer_set");
}

void DISPLAYER_ACCESSOR::set_link_displayer(const LINK* a_link) {
    link_displayer_ = typed_displayer<LINK_DISPLAYER>(a_link, "a_link_exists", "a_link_has_displayer");
    support::ensure(link_displayer_ == a_link->displayer(), "link_displayer_set");
}

void DISPLAYER_ACCESSOR::set_line_displayer(const LINE* a_line) {
    line_displayer_ = typed_displayer<LINE_DISPLAYER>(a_line, "a_line_exists", "a_line_has_displayer");
    support::ensure(line_displayer_ == a_line->displayer(), "line_displayer_set");
}

}  // namespace nestseek
