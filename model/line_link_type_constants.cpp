/*
 * Answers questions about link type texts by comparing them with seven fixed texts, each built
 * once as a function-local static on first use and returned by reference.
 */
#include "model/line_link_type_constants.hpp"

#include "support/contracts.hpp"

namespace nestseek {

namespace {

void require_type(const std::string& a_type) {
    // Every question first requires a non-empty text, so an empty type raises a contract failure
    // instead of answering false.
    support::require(!a_type.empty(), "a_type_not_empty");
}

}  // namespace

bool LINE_LINK_TYPE_CONSTANTS::is_valid_type(const std::string& a_type) {
    require_type(a_type);
    // Accepts exactly the seven texts; comparison is case-sensitive, so "Bus" is refused.
    return a_type == bus_type() || a_type == metro_type() || a_type == tram_type() ||
           a_type == street_type() || a_type == taxi_type() || a_type == walking_type() ||
           a_type == rail_type();
}

bool LINE_LINK_TYPE_CONSTANTS::is_walking(const std::string& a_type) {
    require_type(a_type);
    return a_type == walking_type();
}

bool LINE_LINK_TYPE_CONSTANTS::is_bus(const std::string& a_type) {
    require_type(a_type);
    return a_type == bus_type();
}

// Street, taxi and walking are valid types but not public transport.
bool LINE_LINK_TYPE_CONSTANTS::is_public_transport(const std::string& a_type) {
    require_type(a_type);
    return a_type == bus_type() || a_type == metro_type() || a_type == tram_type() ||
           a_type == rail_type();
}

const std::string& LINE_LINK_TYPE_CONSTANTS::rail_type() {
    // Built on the first call and the same object afterwards, so callers may keep the returned
    // reference.
    static const std::string text = "rail";
    return text;
}

const std::string& LINE_LINK_TYPE_CONSTANTS::bus_type() {
    static const std::string text = "bus";
    return text;
}

const std::string& LINE_LINK_TYPE_CONSTANTS::metro_type() {
    static const std::string text = "metro";
    return text;
}

const std::string& LINE_LINK_TYPE_CONSTANTS::tram_type() {
    static const std::string text = "tram";
    return text;
}

const std::string& LINE_LINK_TYPE_CONSTANTS::street_type() {
    static const std::string text = "street";
    return text;
}

const std::string& LINE_LINK_TYPE_CONSTANTS::taxi_type() {
    static const std::string text = "taxi";
    return text;
}

const std::string& LINE_LINK_TYPE_CONSTANTS::walking_type() {
    static const std::string text = "walking";
    return text;
}

}  // namespace nestseek
