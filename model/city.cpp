/*
 * Creates a named city and takes ownership of its places, lines and links. Each adopt_ call moves
 * the element into its owning vector, then indexes it by name or appends it to the link list, and
 * answers the raw pointer.
 */
#include "model/city.hpp"

#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

CITY::CITY(const std::string& a_name) {
    support::require(!a_name.empty(), "a_name_not_empty");
    name_ = a_name;
    support::ensure(name_ == a_name, "name_is_correct");
}

// Defined here, where PLACE, LINE and LINK are complete, as the unique_ptr members require.
CITY::~CITY() = default;

bool CITY::has_place(const std::string& a_name) const {
    support::require(!a_name.empty(), "a_name_not_empty");
    return places_.has(a_name);
}

PLACE* CITY::adopt_place(std::unique_ptr<PLACE> a_place) {
    // The raw pointer is taken before the move, which empties a_place.
    PLACE* result = &support::attached(a_place.get(), "a_place");
    owned_places_.push_back(std::move(a_place));
    places_.put(result->name(), result);
    return result;
}

LINE* CITY::adopt_line(std::unique_ptr<LINE> a_line) {
    LINE* result = &support::attached(a_line.get(), "a_line");
    owned_lines_.push_back(std::move(a_line));
    lines_.put(result->name(), result);
    return result;
}

LINK* CITY::adopt_link(std::unique_ptr<LINK> a_link) {
    LINK* result = &support::attached(a_link.get(), "a_link");
    owned_links_.push_back(std::move(a_link));
    links_.push_back(result);
    return result;
}

}  // namespace nestseek
