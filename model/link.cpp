/*
 * Builds and queries LINK values. The constructor and the three shortcut makers check their
 * arguments through support contracts before any field is set. The ends are kept as given, place1
 * as from and place2 as to, and are compared by identity. length reads the shared polyline, and
 * set_line keeps the rule that a link's line has the link's own type.
 */
#include "model/link.hpp"

#include "model/line.hpp"
#include "support/contracts.hpp"

namespace nestseek {

LINK::LINK(const std::string& a_type, bool a_directed, PLACE* a_place1, PLACE* a_place2) {
    // These checks run in this order and stop at the first failure, so the order decides which tag
    // is reported; the creation test depends on it.
    support::require(is_valid_type(a_type), "valid_type");
    support::require(a_place1 != nullptr, "a_place1_exists");
    support::require(a_place2 != nullptr, "a_place2_exists");
    support::require(a_place1 != a_place2, "a_place1_not_same_as_a_place2");
    // set_type repeats the type check and copies the text, so later changes to the caller's string
    // do not reach the link.
    set_type(a_type);
    directed_ = a_directed;
    from_place_ = a_place1;
    to_place_ = a_place2;
}

namespace {

void require_two_places(const PLACE* a_place1, const PLACE* a_place2) {
    support::require(a_place1 != nullptr, "a_place1_exists");
    support::require(a_place2 != nullptr, "a_place2_exists");
    support::require(a_place1 != a_place2, "a_place1_not_same_as_a_place2");
}

}  // namespace

std::unique_ptr<LINK> LINK::make_walk(PLACE* a_place1, PLACE* a_place2) {
    // Checking here, before make_unique, reports a bad pair with the same tags the constructor
    // would use.
    require_two_places(a_place1, a_place2);
    return std::make_unique<LINK>(walking_type(), false, a_place1, a_place2);
}

std::unique_ptr<LINK> LINK::make_metro(PLACE* a_place1, PLACE* a_place2) {
    require_two_places(a_place1, a_place2);
    return std::make_unique<LINK>(metro_type(), false, a_place1, a_place2);
}

std::unique_ptr<LINK> LINK::make_bus(PLACE* a_place1, PLACE* a_place2) {
    require_two_places(a_place1, a_place2);
    return std::make_unique<LINK>(bus_type(), false, a_place1, a_place2);
}

double LINK::length() const {
    // attached fails with a void-target violation while no polyline has been set.
    const polypoint_list& points = support::attached(polypoints_.get(), "polypoints");
    support::check(points.size() >= 2);
    double sum = 0.0;
    // Sums the distances between consecutive points: (0,0), (3,4), (3,10) gives 5 + 6 = 11.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) sum += points[i].distance(points[i + 1]);
    return sum;
}

PLACE* LINK::other_end(const PLACE* a_place) const {
    support::require(has(a_place), "");
    // The constructor keeps the two ends different, so whichever end is given, the other one is
    // unambiguous.
    return a_place == from_place_ ? to_place_ : from_place_;
}

void LINK::set_type(const std::string& a_type) {
    support::require(is_valid_type(a_type), "a_type_is_valid");
    type_ = a_type;
    support::ensure(type_ == a_type, "type_set");
}

void LINK::set_polypoints(std::shared_ptr<polypoint_list> a_list) {
    support::require(a_list != nullptr, "a_list_exists");
    const polypoint_list* given = a_list.get();
    polypoints_ = std::move(a_list);
    support::ensure(polypoints_.get() == given, "polypoints_set");
}

bool LINK::has(const PLACE* a_place) const {
    return a_place != nullptr && (a_place == from_place_ || a_place == to_place_);
}

void LINK::set_line(LINE* a_line) {
    support::require(a_line != nullptr, "a_line_exists");
    // Types are compared as text, so a line fits when its type text equals the link's.
    support::require(a_line->type() == type_, "a_line_fits");
    line_ = a_line;
    support::ensure(line_ == a_line, "line_set");
    check_invariant();
}

void LINK::check_invariant() const {
    support::invariant(line_ == nullptr || line_->type() == type_, "line_has_same_type");
}

}  // namespace nestseek
