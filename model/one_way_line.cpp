/*
 * Keeps a line's links as a chain of edges in a std::list. Each edge is oriented from the place
 * where the chain enters the link to the place where it leaves, so consecutive edges meet at a
 * shared place. The put_ methods choose that orientation from the link's ends and refuse a link
 * whose new end is already on the chain. The has_ queries and the put_ checks walk the single
 * internal cursor, while the contains_ queries read the list directly. Pruning either end moves
 * the cursor to after.
 */
#include "model/one_way_line.hpp"

#include "model/link.hpp"
#include "support/contracts.hpp"

#include <iterator>

namespace nestseek {

// before_ starts true, so a new chain is before and not after, even though the cursor equals end.
ONE_WAY_LINE::ONE_WAY_LINE() : cursor_(edges_.end()) {}

LINK* ONE_WAY_LINE::first_link() const {
    support::require(!is_empty(), "not_empty");
    return edges_.front().data();
}

PLACE* ONE_WAY_LINE::first_place() const {
    support::require(!is_empty(), "not_empty");
    return edges_.front().source_key();
}

LINK* ONE_WAY_LINE::link(std::size_t i) const {
    support::require(1 <= i && i <= count(), "valid_index");
    // Positions count from 1 and the list is walked from the front, so link(i) takes i - 1 steps.
    return std::next(edges_.begin(), static_cast<std::ptrdiff_t>(i - 1))->data();
}

PLACE* ONE_WAY_LINE::place(std::size_t i) const {
    support::require(!is_empty(), "not_empty");
    support::require(1 <= i && i <= count() + 1, "valid_index");
    // Place count + 1 exists only as the last edge's target, and every earlier place is the source
    // of its edge. For P→Q→R, place(2) is Q, the source of edge 2, and place(3) is R, the target
    // of edge 2.
    if (i == count() + 1) return edges_.back().target_key();
    return std::next(edges_.begin(), static_cast<std::ptrdiff_t>(i - 1))->source_key();
}

LINK* ONE_WAY_LINE::link_for_iteration() const {
    support::require(!off(), "not_off");
    return cursor_->data();
}

PLACE* ONE_WAY_LINE::place_for_iteration() const {
    support::require(!off(), "not_off");
    return cursor_->source_key();
}

LINK* ONE_WAY_LINE::last_link() const {
    support::require(!is_empty(), "not_empty");
    return edges_.back().data();
}

PLACE* ONE_WAY_LINE::last_place() const {
    support::require(!is_empty(), "not_empty");
    return edges_.back().target_key();
}

void ONE_WAY_LINE::start() {
    before_ = false;
    // On an empty chain begin equals end, so start leaves the cursor after.
    cursor_ = edges_.begin();
    support::ensure(!is_empty() || after(), "empty_behavior");
    support::ensure(is_first() != after(), "first_or_after");
}

void ONE_WAY_LINE::forth() {
    support::require(!after(), "not_after");
    // From before, forth steps onto the first edge instead of incrementing the end iterator.
    if (before_) {
        before_ = false;
        cursor_ = edges_.begin();
    } else {
        ++cursor_;
    }
}

void ONE_WAY_LINE::back() {
    support::require(!before(), "not_before");
    // Backing off the first edge marks before and parks the cursor on end, the same state a new
    // chain has.
    if (cursor_ == edges_.begin()) {
        before_ = true;
        cursor_ = edges_.end();
    } else {
        --cursor_;
    }
}

void ONE_WAY_LINE::search_link_forth(const LINK* a_link) {
    // From before the loop never runs, because off already holds, so the cursor stays before.
    support::require(!off() || before(), "not_off");
    while (!off() && cursor_->data() != a_link) ++cursor_;
}

bool ONE_WAY_LINE::is_first() const {
    const bool result = !off() && cursor_ == edges_.begin();
    support::ensure(!result || !is_empty(), "not_empty");
    support::ensure(!result || !off(), "not_off");
    return result;
}

bool ONE_WAY_LINE::has_link(const LINK* a_link) {
    support::require(a_link != nullptr, "a_link_exists");
    bool found = false;
    start();
    // forth runs even after a match, so the cursor ends one past the found link, or after.
    while (!off() && !found) {
        if (link_for_iteration() == a_link) found = true;
        forth();
    }
    return found;
}

bool ONE_WAY_LINE::has_place(const PLACE* a_place) {
    support::require(a_place != nullptr, "a_place_exists");
    bool found = false;
    start();
    while (!off() && !found) {
        if (place_for_iteration() == a_place) found = true;
        forth();
    }
    // The walk sees only sources, so the last place, which is a target, is checked separately.
    return found || (!is_empty() && last_place() == a_place);
}

bool ONE_WAY_LINE::contains_link(const LINK* a_link) const {
    for (const auto& e : edges_) {
        if (e.data() == a_link) return true;
    }
    return false;
}

bool ONE_WAY_LINE::contains_place(const PLACE* a_place) const {
    for (const auto& e : edges_) {
        if (e.source_key() == a_place) return true;
    }
    return !is_empty() && last_place() == a_place;
}

void ONE_WAY_LINE::put_end(LINK* a_link) {
    const std::size_t n = count();
    support::require(!is_empty(), "not_empty");
    // These checks go through has_link and has_place, which walk the cursor, so put_end does not
    // keep the cursor's position.
    support::require(!has_link(&support::attached(a_link)), "a_link_not_in_line");
    PLACE* from = a_link->from_place();
    PLACE* to = a_link->to_place();
    support::require(!(n > 0 && a_link->directed()) || (from == last_place() && !has_place(to)),
                     "a_link_fits_directed");
    support::require(!(n > 0 && !a_link->directed()) || (from == last_place() && !has_place(to)) ||
                         (to == last_place() && !has_place(from)),
                     "a_link_fits_undirected");
    // Orients the edge so that its source is the current last place. With P→Q, adding the
    // undirected link from R to Q stores Q→R.
    if (from == last_place()) {
        edges_.emplace_back(from, to, a_link);
    } else {
        edges_.emplace_back(to, from, a_link);
    }
    support::ensure(count() == n + 1, "one_more");
}

void ONE_WAY_LINE::put_front(LINK* a_link) {
    const std::size_t n = count();
    support::require(!has_link(&support::attached(a_link)), "a_link_not_in_line");
    PLACE* from = a_link->from_place();
    PLACE* to = a_link->to_place();
    support::require(!(n > 0 && a_link->directed()) || (to == first_place() && !has_place(from)),
                     "a_link_fits_directed");
    support::require(!(n > 0 && !a_link->directed()) || (to == first_place() && !has_place(from)) ||
                         (from == first_place() && !has_place(to)),
                     "a_link_fits_undirected");
    // On an empty chain the link is stored as from→to; otherwise the edge is turned so its target
    // is the current first place.
    if (is_empty() || to == first_place()) {
        edges_.emplace_front(from, to, a_link);
    } else {
        edges_.emplace_front(to, from, a_link);
    }
    support::ensure(count() == n + 1, "one_more");
}

void ONE_WAY_LINE::put_first(LINK* a_link, bool reversed) {
    support::require(count() == 0, "is_empty");
    support::require(a_link != nullptr, "a_link_exists");
    support::require(!has_link(a_link), "a_link_not_in_line");
    // reversed stores the link as to→from, so the chain starts at the link's to_place.
    if (reversed) {
        edges_.emplace_back(a_link->to_place(), a_link->from_place(), a_link);
    } else {
        edges_.emplace_back(a_link->from_place(), a_link->to_place(), a_link);
    }
    support::ensure(count() == 1, "one_more");
}

void ONE_WAY_LINE::prune_first_link() {
    support::require(!is_empty(), "not_empty");
    const std::size_t n = count();
    const LINK* old_first = first_link();
    edges_.pop_front();
    before_ = false;
    // The erased edge may have been under the cursor, so the cursor is moved to after rather than
    // left on a removed element.
    cursor_ = edges_.end();
    support::ensure(count() == n - 1, "one_less");
    support::ensure(is_empty() || first_link() != old_first, "first_link_gone");
}

void ONE_WAY_LINE::prune_last_link() {
    support::require(!is_empty(), "not_empty");
    const std::size_t n = count();
    const LINK* old_last = last_link();
    edges_.pop_back();
    before_ = false;
    cursor_ = edges_.end();
    support::ensure(count() == n - 1, "one_less");
    support::ensure(is_empty() || last_link() != old_last, "last_link_gone");
}

}  // namespace nestseek
