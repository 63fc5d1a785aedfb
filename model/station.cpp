/*
 * Implements STATION, a place flagged as a station when built. Its public transport links are its
 * outgoing links filtered by type, and its lines are the distinct non-null lines of those links in
 * the order first met. Unless an internal description was set, the description lists each line
 * with the first and last place names of both of its directions.
 */
#include "model/station.hpp"

#include "model/line.hpp"
#include "model/link.hpp"
#include "support/contracts.hpp"

#include <algorithm>

namespace nestseek {

namespace {

// The first or last place name of a chain; an empty chain has none.
std::string end_name(const ONE_WAY_LINE& chain, bool first) {
    // An empty direction prints as "-" instead of being asked for a first or last place.
    if (chain.is_empty()) return "-";
    return (first ? chain.first_place() : chain.last_place())->name();
}

}  // namespace

STATION::STATION(std::string a_name) : PLACE(std::move(a_name)) {
    // Setting the inherited flag here is what makes is_station true for every station.
    set_is_station(true);
}

std::vector<LINE*> STATION::public_transportation_lines() const {
    std::vector<LINE*> result;
    for (LINK* l : public_transportation_links()) {
        LINE* line = l->line();
        // A linear search keeps only the first occurrence of each line, so the order is the order
        // of first meeting. Links without a line are skipped.
        if (line != nullptr && std::find(result.begin(), result.end(), line) == result.end()) {
            result.push_back(line);
        }
    }
    return result;
}

std::vector<LINK*> STATION::public_transportation_links() const {
    std::vector<LINK*> result = outgoing_links();
    // Removes every link whose type is not a public transport type. erase_if keeps the remaining
    // links in their order.
    std::erase_if(result, [](const LINK* l) { return !LINE_LINK_TYPE_CONSTANTS::is_public_transport(l->type()); });
    return result;
}

bool STATION::has_description() const {
    return true;
}

std::string STATION::description() const {
    support::require(has_description(), "has_description");
    std::string result;
    // A description that was set takes precedence over the generated text.
    if (internal_description()) {
        result = *internal_description();
    } else {
        result = name() + " offers the following lines: \n";
        for (const LINE* line : public_transportation_lines()) {
            // Each line is printed as "name: first --> last ||| first --> last", with the sw-to-ne
            // chain first and the ne-to-sw chain second.
            result += line->name() + ": " + end_name(line->sw_to_ne_line(), true) + " --> " +
                      end_name(line->sw_to_ne_line(), false) + " ||| " + end_name(line->ne_to_sw_line(), true) +
                      " --> " + end_name(line->ne_to_sw_line(), false) + "\n";
        }
    }
    return result;
}

}  // namespace nestseek
