/*
 * Keeps a line's links in two chains and decides which links may join or leave them. add_link puts
 * an undirected link at the end of sw_to_ne_line and the front of ne_to_sw_line; a directed link
 * goes to the end of sw_to_ne_line when that chain is empty or ends at its from place, otherwise
 * to the front of ne_to_sw_line. is_valid_link_for_insertion looks only at end places, while
 * is_link_acceptable follows add_link's choice and also refuses a link whose new far place is
 * already in the chain, using fits_end and fits_front. prune_link takes only end links and then
 * removes the link from the city's transport network.
 */
#include "model/line.hpp"

#include "model/city.hpp"
#include "model/link.hpp"
#include "support/contracts.hpp"

namespace nestseek {

namespace {

// Whether put_end of a link from..to with that flag would hold its
// preconditions on a non-empty chain (the link being new to the chain).
bool fits_end(const ONE_WAY_LINE& chain, const PLACE* from, const PLACE* to, bool directed) {
    // A link joins at the end in its own direction when from is the last place; the new far place
    // must not already be in the chain, so after A-B and B-C the link C-A is refused.
    const PLACE* last = chain.last_place();
    if (from == last && !chain.contains_place(to)) return true;
    // Only an undirected link may also join reversed, with to meeting the last place and from as
    // the new one.
    return !directed && to == last && !chain.contains_place(from);
}

// The same for put_front.
bool fits_front(const ONE_WAY_LINE& chain, const PLACE* from, const PLACE* to, bool directed) {
    const PLACE* first = chain.first_place();
    // Mirror of fits_end at the front: to meets the first place and from must be new; undirected
    // links may also join reversed.
    if (to == first && !chain.contains_place(from)) return true;
    return !directed && from == first && !chain.contains_place(to);
}

}  // namespace

LINE::LINE(const std::string& a_name, const std::string& a_type) {
    support::require(is_valid_type(a_type), "a_type_valid");
    set_name(a_name);
    set_type(a_type);
    // Stays false until a directed link is added; prune_link never resets it.
    directed_ = false;
    support::ensure(name_ == a_name, "name_set");
    support::ensure(type_ == a_type, "type_set");
}

void LINE::set_name(const std::string& a_name) {
    name_ = a_name;
}

void LINE::set_type(const std::string& a_type) {
    support::require(is_valid_type(a_type), "a_name_valid");
    type_ = a_type;
}

bool LINE::has_link(const LINK* a_link) {
    support::require(a_link != nullptr, "a_link_exists");
    // A link counts as in the line if either chain holds it, so a directed link in one chain
    // suffices.
    return sw_to_ne_line_.has_link(a_link) || ne_to_sw_line_.has_link(a_link);
}

void LINE::add_link(LINK* a_link) {
    support::require(a_link != nullptr, "a_link_exists");
    support::require(is_valid_link_for_insertion(a_link->from_place(), a_link->to_place(), a_link->directed()),
                     "a_link_valid");
    // The contains_link checks refuse a link already held, and is_link_acceptable guarantees every
    // branch below succeeds, so a refused link changes nothing.
    support::require(!sw_to_ne_line_.contains_link(a_link) && !ne_to_sw_line_.contains_link(a_link) &&
                         is_link_acceptable(a_link->from_place(), a_link->to_place(), a_link->directed()),
                     "a_link_fits_chains");
    ONE_WAY_LINE& sw = sw_to_ne_line_;
    ONE_WAY_LINE& ne = ne_to_sw_line_;
    if (a_link->directed()) {
        // Example: after p→q sw ends at Q; r→s starts elsewhere and ne is empty, so it becomes
        // ne's first link, while q→r later extends sw to P, Q, R.
        if (sw.is_empty() || sw.last_place() == a_link->from_place()) {
            if (sw.is_empty()) {
                sw.put_first(a_link, false);
            } else {
                sw.put_end(a_link);
            }
        } else if (ne.is_empty()) {
            ne.put_first(a_link, true);
        } else {
            // is_link_acceptable has already demanded that ne starts at this link's to place.
            support::check(ne.first_place() == a_link->to_place());
            ne.put_front(a_link);
        }
        directed_ = true;
    } else {
        // Undirected links go into both chains, mirrored: after p-q and q-r, sw reads P, Q, R and
        // ne reads R, Q, P.
        if (sw.is_empty()) {
            sw.put_first(a_link, false);
        } else {
            sw.put_end(a_link);
        }
        if (ne.is_empty()) {
            ne.put_first(a_link, true);
        } else {
            ne.put_front(a_link);
        }
    }
    support::ensure(has_link(a_link), "link_added");
}

bool LINE::is_valid_link_for_insertion(const PLACE* a_place1, const PLACE* a_place2, bool a_directed) const {
    support::require(a_place1 != nullptr, "a_place1_exists");
    support::require(a_place2 != nullptr, "a_place2_exists");
    const ONE_WAY_LINE& sw = sw_to_ne_line_;
    const ONE_WAY_LINE& ne = ne_to_sw_line_;
    if (!a_directed) {
        // An undirected link fits when each chain is empty or has its open end (sw's last, ne's
        // first) at either place.
        const bool sw_fits = sw.is_empty() || sw.last_place() == a_place1 || sw.last_place() == a_place2;
        const bool ne_fits = ne.is_empty() || ne.first_place() == a_place1 || ne.first_place() == a_place2;
        if (sw_fits && ne_fits) return true;
    }
    // Otherwise the directed rule applies. Example: with sw P, Q, R and ne R, Q, P, the link S to
    // P meets neither end and the result is false.
    return sw.is_empty() || sw.last_place() == a_place1 || ne.is_empty() || ne.first_place() == a_place2;
}

bool LINE::is_link_acceptable(const PLACE* a_place1, const PLACE* a_place2, bool a_directed) const {
    support::require(a_place1 != nullptr, "a_place1_exists");
    support::require(a_place2 != nullptr, "a_place2_exists");
    // A link from a place to itself never joins.
    if (a_place1 == a_place2) return false;
    const ONE_WAY_LINE& sw = sw_to_ne_line_;
    const ONE_WAY_LINE& ne = ne_to_sw_line_;
    if (a_directed) {
        // add_link commits to the first chain whose end matches.
        if (sw.is_empty()) return true;
        if (sw.last_place() == a_place1) return fits_end(sw, a_place1, a_place2, true);
        // sw ends elsewhere, so an empty ne takes the link as its first.
        if (ne.is_empty()) return true;
        if (ne.first_place() == a_place2) return fits_front(ne, a_place1, a_place2, true);
        return false;
    }
    // add_link puts an undirected link into both chains, so both must take it.
    const bool sw_fits = sw.is_empty() || fits_end(sw, a_place1, a_place2, false);
    const bool ne_fits = ne.is_empty() || fits_front(ne, a_place1, a_place2, false);
    return sw_fits && ne_fits;
}

bool LINE::is_valid_link_for_removal(const LINK* a_link) const {
    support::require(a_link != nullptr, "a_link_exists");
    const auto at_end = [a_link](const ONE_WAY_LINE& chain) {
        // Only the first or last link of either chain may leave, so the middle link Q-R of P, Q,
        // R, S cannot be removed.
        return !chain.is_empty() && (chain.first_link() == a_link || chain.last_link() == a_link);
    };
    return at_end(sw_to_ne_line_) || at_end(ne_to_sw_line_);
}

void LINE::prune_link(LINK* a_link) {
    support::require(a_link != nullptr, "a_link_exists");
    support::require(has_link(a_link), "a_link_in_line");
    support::require(is_valid_link_for_removal(a_link), "a_link_at_beginning_or_end");
    ONE_WAY_LINE& sw = sw_to_ne_line_;
    ONE_WAY_LINE& ne = ne_to_sw_line_;
    const auto is_first = [a_link](const ONE_WAY_LINE& c) { return !c.is_empty() && c.first_link() == a_link; };
    const auto is_last = [a_link](const ONE_WAY_LINE& c) { return !c.is_empty() && c.last_link() == a_link; };
    if (a_link->directed()) {
        // A directed link sits in one chain; the first matching end found is pruned.
        if (is_first(sw)) {
            sw.prune_first_link();
        } else if (is_last(sw)) {
            sw.prune_last_link();
        } else if (is_first(ne)) {
            ne.prune_first_link();
        } else if (is_last(ne)) {
            ne.prune_last_link();
        }
    } else if (is_first(sw) && is_last(ne)) {
        sw.prune_first_link();
        ne.prune_last_link();
    } else if (is_first(ne) && is_last(sw)) {
        sw.prune_last_link();
        ne.prune_first_link();
    }
    // After leaving both chains the link is dropped from the city's transport network as well.
    support::attached(city(), "city").transport_network().prune_link(a_link);
    support::ensure(!has_link(a_link), "not_in_line");
}

}  // namespace nestseek
