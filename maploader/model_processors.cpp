/*
 * Builds the city model from parsed map elements. Each process() first requires a source and no
 * error, then builds through the city factory, makes the result its target and runs its children
 * only while no error is set. A point builds nothing into the city: it checks its coordinates and
 * sends a shared COORDINATE to its parent processor. Errors set here also reach every ancestor
 * processor through set_error.
 */
#include "maploader/model_processors.hpp"

#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/coordinate.hpp"
#include "model/line.hpp"
#include "model/line_link_type_constants.hpp"
#include "model/place.hpp"
#include "model/station.hpp"
#include "support/contracts.hpp"

#include <limits>

namespace nestseek {

namespace {

// These are static lists returned by reference, so each mandatory_attributes() call hands back the
// same object without copying.
const std::vector<std::string>& no_attributes() {
    static const std::vector<std::string> none;
    return none;
}

const std::vector<std::string>& name_attribute() {
    static const std::vector<std::string> names{"name"};
    return names;
}

void require_ready(const NODE_PROCESSOR& p) {
    support::require(p.has_source(), "has_source");
    support::require(!p.has_error(), "no_error");
}

// Builds a place or station unless the name is taken; either way the
// children run only without error.
template <class Build, class Built>
void build_named_place(NODE_PROCESSOR& p, Build build, Built built) {
    const std::string& n = p.attribute("name");
    // A name already taken is an error naming it. No target is set, and the error also keeps this
    // element's children from running.
    if (p.city_factory()->city()->has_place(n)) {
        p.set_error(PARSE_ERROR_CONSTANTS::name_already_registered, make_slots({n}));
    } else {
        build(n);
        p.set_target(built());
    }
    if (!p.has_error() && p.has_subnodes()) p.process_subnodes();
}

}  // namespace

const std::vector<std::string>& CITY_NODE_PROCESSOR::mandatory_attributes() const {
    return name_attribute();
}

void CITY_NODE_PROCESSOR::process() {
    require_ready(*this);
    // The city is built before the children run, so their processors find f.city() in place.
    support::attached(city_factory(), "city_factory").build_city(attribute("name"));
    if (has_subnodes()) process_subnodes();
}

const std::vector<std::string>& PLACES_NODE_PROCESSOR::mandatory_attributes() const {
    return no_attributes();
}

void PLACES_NODE_PROCESSOR::process() {
    require_ready(*this);
    if (has_subnodes()) process_subnodes();
}

const std::vector<std::string>& PLACE_NODE_PROCESSOR::mandatory_attributes() const {
    return name_attribute();
}

void PLACE_NODE_PROCESSOR::process() {
    require_ready(*this);
    CITY_FACTORY& f = support::attached(city_factory(), "city_factory");
    build_named_place(
        *this, [&](const std::string& n) { f.build_place(n, f.city()); }, [&] { return f.place(); });
}

const std::vector<std::string>& STATION_NODE_PROCESSOR::mandatory_attributes() const {
    return name_attribute();
}

void STATION_NODE_PROCESSOR::process() {
    require_ready(*this);
    CITY_FACTORY& f = support::attached(city_factory(), "city_factory");
    build_named_place(
        *this, [&](const std::string& n) { f.build_station(n, f.city()); }, [&] { return f.station(); });
}

const std::vector<std::string>& DESCRIPTION_NODE_PROCESSOR::mandatory_attributes() const {
    return no_attributes();
}

void DESCRIPTION_NODE_PROCESSOR::process() {
    require_ready(*this);
    support::check(has_target(), "has_target");
    // Without text, the target's description is left as it was.
    if (has_text()) target()->set_description(text());
    if (has_subnodes()) process_subnodes();
}

const std::vector<std::string>& LINES_NODE_PROCESSOR::mandatory_attributes() const {
    return no_attributes();
}

void LINES_NODE_PROCESSOR::process() {
    require_ready(*this);
    if (has_subnodes()) process_subnodes();
}

const std::vector<std::string>& LINE_NODE_PROCESSOR::mandatory_attributes() const {
    static const std::vector<std::string> names{"name", "type"};
    return names;
}

void LINE_NODE_PROCESSOR::process() {
    require_ready(*this);
    CITY_FACTORY& f = support::attached(city_factory(), "city_factory");
    const std::string& type = attribute("type");
    // The builder takes only the seven link types.
    if (!LINE_LINK_TYPE_CONSTANTS::is_valid_type(type)) {
        // The error names the rejected type. No line is built and the children are not processed.
        set_error(unknown_route_type, make_slots({type}));
        return;
    }
    f.build_line(attribute("name"), type, f.city());
    set_target(f.line());
    if (!has_error() && has_subnodes()) process_subnodes();
}

const std::vector<std::string>& POINT_NODE_PROCESSOR::mandatory_attributes() const {
    static const std::vector<std::string> names{"x", "y"};
    return names;
}

void POINT_NODE_PROCESSOR::process() {
    require_ready(*this);
    // Numbers that are not whole (a fraction, an exponent) are of the wrong
    // type as well: coordinates are integers.
    if (!(is_attribute_integer("x") && is_attribute_integer("y"))) {
        set_error(wrong_attribute_type, make_slots({"x", "y"}));
        return;
    }
    // integer_value clamps overflowing text to the int64 limits, so both reads succeed. For
    // example, x="99999999999999999999" gives INT64_MAX.
    const std::int64_t x = attribute_integer("x");
    const std::int64_t y = attribute_integer("y");
    // The valid range is 0 to max_coordinate inclusive, so x = -1 or x = 1000001 is refused.
    auto out_of_range = [](std::int64_t v) { return v < 0 || v > max_coordinate; };
    if (out_of_range(x) || out_of_range(y)) {
        // When both values are out of range, only x is reported.
        const bool x_bad = out_of_range(x);
        const std::string& written = attribute(x_bad ? "x" : "y");
        const std::int64_t v = x_bad ? x : y;
        // Saturated values show as written.
        const bool saturated = v == std::numeric_limits<std::int64_t>::max() || v == std::numeric_limits<std::int64_t>::min();
        // A saturated value would print as the int64 limit rather than what the file said, so the
        // attribute text is shown instead. For example, x="99999999999999999999" shows that digit
        // string, while x="+1000001" shows 1000001.
        const std::string shown = saturated ? value_form::normalised_text(written) : std::to_string(v);
        set_error(invalid_attribute_value, make_slots({std::string(x_bad ? "x = " : "y = ") + shown}));
        return;
    }
    auto c = std::make_shared<COORDINATE>();
    // The casts cannot lose data, because the range check above keeps both values within 0 to
    // 1,000,000.
    c->set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    // The point has no target of its own, so the coordinate is handed to the parent processor's
    // send_data.
    support::attached(parent(), "parent").send_data(c);
}

}  // namespace nestseek
