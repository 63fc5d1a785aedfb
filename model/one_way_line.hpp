// ONE_WAY_LINE: the links of a line in one travel direction as a chain
// place, link, place, ..., place. Each link is stored as an edge whose
// source is where the chain enters it and whose target is where it leaves.
// One internal cursor (before, on an edge, or after); positions count
// from 1. The chain owns its edge records only; links and places compare
// by identity.
#pragma once

#include "model/edge.hpp"

#include <cstddef>
#include <list>

namespace nestseek {

class LINK;
class PLACE;

class ONE_WAY_LINE {
public:
    using edge_type = EDGE<PLACE, LINK>;

    // make: no edges, cursor before.
    ONE_WAY_LINE();
    ONE_WAY_LINE(const ONE_WAY_LINE&) = delete;
    ONE_WAY_LINE& operator=(const ONE_WAY_LINE&) = delete;

    LINK* first_link() const;
    PLACE* first_place() const;
    // Link i, 1 <= i <= count.
    LINK* link(std::size_t i) const;
    LINK* i_th_link(std::size_t i) const { return link(i); }
    // Place i, 1 <= i <= count + 1.
    PLACE* place(std::size_t i) const;
    PLACE* i_th_place(std::size_t i) const { return place(i); }
    LINK* link_for_iteration() const;
    PLACE* place_for_iteration() const;
    LINK* last_link() const;
    PLACE* last_place() const;

    void start();
    void forth();
    void back();
    // Moves forth from the cursor until on a_link or after.
    void search_link_forth(const LINK* a_link);

    bool is_first() const;
    bool after() const { return !before_ && cursor_ == edges_.end(); }
    bool before() const { return before_; }
    bool off() const { return before_ || cursor_ == edges_.end(); }
    bool is_empty() const { return edges_.empty(); }
    std::size_t count() const { return edges_.size(); }

    // Both walk with the cursor (and leave it one past the match, or after).
    bool has_link(const LINK* a_link);
    bool has_place(const PLACE* a_place);
    // The same answers without touching the cursor.
    bool contains_link(const LINK* a_link) const;
    bool contains_place(const PLACE* a_place) const;

    void put_end(LINK* a_link);
    void put_front(LINK* a_link);
    void put_first(LINK* a_link, bool reversed);
    void prune_first_link();
    void prune_last_link();

    // The edges in chain order.
    const std::list<edge_type>& edges() const { return edges_; }

private:
    std::list<edge_type> edges_;
    std::list<edge_type>::iterator cursor_;
    bool before_ = true;
};

}  // namespace nestseek
