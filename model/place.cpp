/*
 * Implements PLACE. A place is built with a default coordinate, finds its outgoing links by asking
 * its city's transport network, can have its position replaced, and provides a non-negative hash
 * of its name and a one-line text form.
 */
#include "model/place.hpp"

#include "model/city.hpp"
#include "support/contracts.hpp"

#include <functional>

namespace nestseek {

PLACE::PLACE(std::string a_name) : name_(std::move(a_name)), position_(std::make_shared<COORDINATE>()) {}

std::vector<LINK*> PLACE::outgoing_links() const {
    // The place holds no edges itself. The links come from the transport network of the city the
    // place is attached to, queried with this place.
    return support::attached(city(), "city").transport_network().outgoing_links(this);
}

void PLACE::set_position(std::shared_ptr<COORDINATE> a_coordinate) {
    support::require(a_coordinate != nullptr, "a_coordinate_exists");
    const COORDINATE* given = a_coordinate.get();
    // The shared pointer is moved in, so the place ends up holding the very object the caller
    // passed, which the ensure then checks by address.
    position_ = std::move(a_coordinate);
    has_position_ = true;
    support::ensure(position_.get() == given, "position_set");
}

std::int32_t PLACE::hash_code() const {
    // Masking with 0x7fffffff clears the top bit of the low 32 bits, so the cast to int32 cannot
    // be negative. For example, a hash whose low 32 bits are 0xFFFFFFFF gives 0x7FFFFFFF.
    const auto result = static_cast<std::int32_t>(std::hash<std::string>{}(name_) & 0x7fffffffu);
    support::ensure(result >= 0, "good_hash_value");
    return result;
}

std::string PLACE::out() const {
    return "Place: " + name_ + "\n";
}

}  // namespace nestseek
