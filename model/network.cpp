/*
 * Gives GRAPH's node and edge operations their network names. It also turns the edges stored in
 * the graph back into plain lists of the links they carry.
 */
#include "model/network.hpp"

#include "model/link.hpp"
#include "support/contracts.hpp"

namespace nestseek {

void NETWORK::add_place(PLACE* a_place) {
    add_node(a_place);
}

void NETWORK::add_link(PLACE* a_place1, PLACE* a_place2, LINK* a_link) {
    add_edge(a_place1, a_place2, a_link);
}

std::vector<LINK*> NETWORK::outgoing_links(const PLACE* a_place) const {
    const auto& edges = node(a_place).edges();
    std::vector<LINK*> result;
    result.reserve(edges.size());
    // Copies the link that each edge carries, keeping the node's edge order.
    for (const auto& e : edges) result.push_back(e->data());
    return result;
}

std::vector<LINK*> NETWORK::links_between(const PLACE* a_place1, const PLACE* a_place2) const {
    support::require(a_place1 != nullptr, "a_place1_exists");
    support::require(a_place2 != nullptr, "a_place2_exists");
    std::vector<LINK*> result;
    for (const auto& e : edges_between(a_place1, a_place2)) result.push_back(e->data());
    return result;
}

void NETWORK::prune_link(LINK* a_link) {
    support::attached(a_link, "a_link");
    remove_edges(a_link->from_place(), a_link->to_place(), a_link);
    // An undirected link was stored as one edge from each end, so the reverse direction is removed
    // as well; a directed link has only the forward edge.
    if (!a_link->directed()) remove_edges(a_link->to_place(), a_link->from_place(), a_link);
}

}  // namespace nestseek
