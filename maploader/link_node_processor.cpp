/*
 * Turns a link element into a link of the line being built. It checks that both named places
 * exist, asks the line whether the link fits, and has the factory build it. It then collects the
 * point children into a polyline. With more than one point, that polyline replaces the link's own,
 * and its first and last points pull the two places towards them through move_towards.
 */
#include "maploader/link_node_processor.hpp"

#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/coordinate.hpp"
#include "model/line.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

const std::vector<std::string>& LINK_NODE_PROCESSOR::mandatory_attributes() const {
    static const std::vector<std::string> names{"from", "to"};
    return names;
}

// Each call sets a fresh coordinate and does not edit the old one. For example, (-7, 100) moved
// towards (0, 103) gives (-3, 101), because -7/2 truncates to -3.
void LINK_NODE_PROCESSOR::move_towards(PLACE& a_place, const COORDINATE& a_point) {
    auto moved = std::make_shared<COORDINATE>(a_point.x(), a_point.y());
    if (a_place.has_position()) {
        const COORDINATE& here = *a_place.position();
        // In 64 bits: the sum of two 32-bit values never overflows there.
        const auto half = [](std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a + b) / 2); };
        moved->set(half(here.x(), a_point.x()), half(here.y(), a_point.y()));
    }
    a_place.set_position(moved);
}

// The source is checked before the destination, so when both are unknown only the source is
// reported.
void LINK_NODE_PROCESSOR::process() {
    support::require(has_source(), "has_source");
    support::require(!has_error(), "no_error");
    CITY_FACTORY& f = support::attached(city_factory(), "city_factory");
    CITY& c = *f.city();
    const std::string& from = attribute("from");
    const std::string& to = attribute("to");
    if (!c.has_place(from)) {
        set_error(unknown_source, make_slots({from}));
        return;
    }
    if (!c.has_place(to)) {
        set_error(unknown_destination, make_slots({to}));
        return;
    }
    // Only the exact value "undirected" makes the link undirected. A missing attribute or
    // "Undirected" gives a directed link.
    const bool directed = !(has_attribute("direction") && attribute("direction") == "undirected");
    PLACE* start = c.places().item(from);
    PLACE* end = c.places().item(to);
    LINE& line = *f.line();
    // The exact test: also refuses a link from a place to itself, a ring
    // and a place visited twice, which the builder would not take.
    if (!line.is_link_acceptable(start, end, directed)) {
        set_error(unacceptable_link, make_slots({line.name(), from, to}));
        return;
    }
    f.build_link(from, to, directed, &c, &line);
    // The new link becomes the target before the children run.
    set_target(f.link());
    if (!has_error() && has_subnodes()) process_subnodes();
    // With zero or one point, the factory's polyline stays and neither place moves.
    if (!has_error() && polypoints_ && polypoints_->size() > 1) {
        LINK& link = *f.link();
        link.set_polypoints(polypoints_);
        move_towards(*link.from_place(), polypoints_->front());
        move_towards(*link.to_place(), polypoints_->back());
    }
}

void LINK_NODE_PROCESSOR::process_subnodes() {
    // Starts a new list on every call. After each child it reads data(), copies the value if it
    // holds a coordinate, and skips it otherwise.
    polypoints_ = std::make_shared<polypoint_list>();
    run_child_loop([] { return true; },
                   [this](NODE_PROCESSOR&) {
                       if (const auto* c = std::any_cast<std::shared_ptr<COORDINATE>>(&data())) {
                           polypoints_->push_back(**c);
                       }
                   });
}

}  // namespace nestseek
