/*
 * Stores and answers the optional description and the back reference to the owning city, each
 * guarded by a contract.
 */
#include "model/city_element.hpp"

#include "support/contracts.hpp"

namespace nestseek {

std::string CITY_ELEMENT::description() const {
    support::require(has_description(), "has_description");
    return *internal_description_;
}

bool CITY_ELEMENT::has_description() const {
    return internal_description_.has_value();
}

// description and has_description are virtual, so a subclass may still report a description after
// this clears the stored one.
void CITY_ELEMENT::set_description(std::optional<std::string> text) {
    internal_description_ = std::move(text);
}

void CITY_ELEMENT::set_city(CITY* a_city) {
    support::require(a_city != nullptr, "a_city_exists");
    city_ = a_city;
    support::ensure(city_ == a_city, "city_set");
}

}  // namespace nestseek
