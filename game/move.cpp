/*
 * A move forwards every question to link_, which points either at a city link it only borrows or
 * at a link it owns through a shared pointer, so copies share that link.
 */
#include "game/move.hpp"

#include "model/link.hpp"
#include "support/contracts.hpp"

namespace nestseek {

MOVE::MOVE(LINK* a_city_link) : city_link_(a_city_link), link_(a_city_link) {
    support::require(a_city_link != nullptr, "a_link_exists");
}

// city_link_ stays null, which is what is_ride reads; link_ is set after the move into own_link_,
// so it points at the owned link.
MOVE::MOVE(std::unique_ptr<LINK> a_own_link) {
    support::require(a_own_link != nullptr, "a_link_exists");
    own_link_ = std::move(a_own_link);
    link_ = own_link_.get();
}

const std::string& MOVE::type() const {
    return link_->type();
}

PLACE* MOVE::from_place() const {
    return link_->from_place();
}

PLACE* MOVE::to_place() const {
    return link_->to_place();
}

bool MOVE::has(const PLACE* a_place) const {
    return a_place != nullptr && link_->has(a_place);
}

PLACE* MOVE::other_end(const PLACE* a_place) const {
    return link_->other_end(a_place);
}

}  // namespace nestseek
