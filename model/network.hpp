// NETWORK: the transport network of a city: a GRAPH whose keys are the
// city's places and whose edges carry its links. An undirected link is two
// edges (one leaving each end), a directed link one edge. Places and links
// are only referred to; the city owns them.
#pragma once

#include "model/graph.hpp"

#include <vector>

namespace nestseek {

class LINK;
class PLACE;

class NETWORK : public GRAPH<PLACE, LINK> {
public:
    // add_node under its network name
    void add_place(PLACE* a_place);
    // add_edge under its network name: an edge from place1 to place2
    void add_link(PLACE* a_place1, PLACE* a_place2, LINK* a_link);

    // A new list of the links on the edges leaving the place, in order.
    std::vector<LINK*> outgoing_links(const PLACE* a_place) const;
    // A new list of the links on the edges from place1 to place2.
    std::vector<LINK*> links_between(const PLACE* a_place1, const PLACE* a_place2) const;
    // Removes the edges that carry the link (edges_count stays).
    void prune_link(LINK* a_link);

private:
    using GRAPH<PLACE, LINK>::add_node;
    using GRAPH<PLACE, LINK>::add_edge;
};

}  // namespace nestseek
