/*
 * Exercises GRAPH and EDGE with two bare structs as key and data, so every check rests on object
 * addresses rather than contents. The tests cover the direction of edges, the kept order of
 * parallel edges and of nodes, removal by data identity, the cursor's off state, and which
 * contract tag each bad call raises. expect_precondition runs a call and checks that it fails with
 * the named tag.
 */
#include "support/contract_expect.hpp"
#include "model/graph.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using nestseek::EDGE;
using nestseek::GRAPH;
using support::testing::expect_precondition;

namespace {

// Two keys with the same name are still different nodes, since the graph hashes the pointer and
// never looks at name.
struct key {
    std::string name;
};
struct datum {
    int value;
};
using graph = GRAPH<key, datum>;
using edge = EDGE<key, datum>;

// Reduces an edge list to its data pointers, so order and duplicates can be compared with one
// vector equality.
std::vector<datum*> data_of(const graph::edge_list& edges) {
    std::vector<datum*> result;
    for (const auto& e : edges) result.push_back(e->data());
    return result;
}

}  // namespace

// An empty graph is off before start, and stays off after start because position 0 already reaches
// nodes_.size() of 0.
TEST(Graph, NewGraphIsEmptyAndOff) {
    graph g;
    EXPECT_EQ(g.nodes_count(), 0u);
    EXPECT_EQ(g.edges_count(), 0u);
    EXPECT_TRUE(g.off());
    g.start();
    EXPECT_TRUE(g.off());
}

TEST(Graph, EdgesLeaveOnlyTheirSource) {
    key a{"a"}, b{"b"};
    datum d{1};
    graph g;
    g.add_node(&a);
    g.add_node(&b);
    g.add_edge(&a, &b, &d);
    const auto out = g.outgoing_edges(&a);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->source_key(), &a);
    EXPECT_EQ(out[0]->target_key(), &b);
    EXPECT_EQ(out[0]->data(), &d);
    EXPECT_TRUE(g.outgoing_edges(&b).empty());
    EXPECT_TRUE(g.edges_between(&b, &a).empty());
    EXPECT_TRUE(g.has_edge(&a, &b));
    EXPECT_FALSE(g.has_edge(&b, &a));
    EXPECT_EQ(g.node(&a).data(), &a);
}

// Four edges leave a: f to c, then d, e, d to b. Removing d drops both d edges and leaves f, e in
// added order, while edges_count stays 4 because it counts additions only.
TEST(Graph, ParallelEdgesKeepTheirOrderAndRemovalTakesOnlyMatchingData) {
    key a{"a"}, b{"b"}, c{"c"};
    datum d{1}, e{2}, f{3};
    graph g;
    for (key* k : {&a, &b, &c}) g.add_node(k);
    g.add_edge(&a, &c, &f);
    g.add_edge(&a, &b, &d);
    g.add_edge(&a, &b, &e);
    g.add_edge(&a, &b, &d);
    EXPECT_EQ(data_of(g.edges_between(&a, &b)), (std::vector<datum*>{&d, &e, &d}));
    EXPECT_TRUE(g.has_edge(&a, &b));

    // The copied list shares the edge objects, so it still lists all four edges after the removal.
    const auto before = g.outgoing_edges(&a);
    g.remove_edges(&a, &b, &d);
    EXPECT_EQ(data_of(g.outgoing_edges(&a)), (std::vector<datum*>{&f, &e}));
    EXPECT_EQ(g.edges_count(), 4u);
    // A list handed out earlier keeps what it held.
    EXPECT_EQ(data_of(before), (std::vector<datum*>{&f, &d, &e, &d}));
}

TEST(Graph, IterationFollowsInsertionOrder) {
    key p{"p"}, q{"q"}, r{"r"};
    graph g;
    g.add_node(&r);
    g.add_node(&p);
    g.add_node(&q);
    std::vector<key*> seen;
    for (g.start(); !g.off(); g.forth()) seen.push_back(g.item_for_iteration());
    EXPECT_EQ(seen, (std::vector<key*>{&r, &p, &q}));
    // Once the cursor is off, stepping or reading it is a precondition failure.
    expect_precondition([&] { g.forth(); }, "not_off");
    expect_precondition([&] { g.item_for_iteration(); }, "not_off");
}

TEST(Graph, NodesAreFoundByIdentityNotByEqualContent) {
    key a{"same"}, twin{"same"};
    graph g;
    g.add_node(&a);
    EXPECT_TRUE(g.has_node(&a));
    EXPECT_FALSE(g.has_node(&twin));
    g.add_node(&twin);
    EXPECT_EQ(g.nodes_count(), 2u);
}

// Each tag is the first check the call fails, so the order of requires decides it:
// add_node(nullptr) fails inside has_node before the duplicate test, and remove_edges(&a,
// &stranger, &d) passes its own checks and then fails inside edges_between.
TEST(Graph, ContractTagsInTheirOrder) {
    key a{"a"}, b{"b"}, stranger{"x"};
    datum d{1};
    graph g;
    g.add_node(&a);
    g.add_node(&b);
    const struct {
        const char* tag;
        std::function<void()> call;
    } cases[] = {
        {"node_not_already_in_set", [&] { g.add_node(&a); }},
        {"a_key_exists", [&] { g.add_node(nullptr); }},
        {"source_exists", [&] { g.add_edge(nullptr, nullptr, &d); }},
        {"target_exists", [&] { g.add_edge(&a, nullptr, &d); }},
        {"source_available", [&] { g.add_edge(&stranger, &stranger, &d); }},
        {"target_available", [&] { g.add_edge(&a, &stranger, &d); }},
        {"a_source_key_exists", [&] { g.has_edge(nullptr, nullptr); }},
        {"a_source_key_in_graph", [&] { g.edges_between(&stranger, nullptr); }},
        {"a_target_key_exists", [&] { g.edges_between(&a, nullptr); }},
        {"a_target_key_in_graph", [&] { g.edges_between(&a, &stranger); }},
        {"a_source_key_in_graph", [&] { g.outgoing_edges(&stranger); }},
        {"a_key_in_graph", [&] { g.node(&stranger); }},
        {"a_data_exists", [&] { g.remove_edges(&a, &b, nullptr); }},
        {"a_target_key_in_graph", [&] { g.remove_edges(&a, &stranger, &d); }},
    };
    for (const auto& c : cases) expect_precondition(c.call, c.tag);
    // None of the refused calls left a node or an edge behind.
    EXPECT_EQ(g.nodes_count(), 2u);
    EXPECT_EQ(g.edges_count(), 0u);
}

TEST(Edge, EndsAndData) {
    key a{"a"}, b{"b"}, c{"c"};
    datum d{1}, e{2};
    edge x(&a, &b, nullptr);
    EXPECT_EQ(x.other_end(&a), &b);
    EXPECT_EQ(x.other_end(&b), &a);
    EXPECT_TRUE(x.has(&a));
    EXPECT_FALSE(x.has(&c));
    expect_precondition([&] { x.other_end(&c); }, "has_a_key");
    expect_precondition([&] { x.has(nullptr); }, "a_key_exists");
    // With a null target the second require fires, not the first.
    expect_precondition([&] { edge(&a, nullptr, &d); }, "a_target_key_exists");
    x.set_data(&e);
    EXPECT_EQ(x.data(), &e);
    expect_precondition([&] { x.set_data(nullptr); }, "a_data_exists");
    // On a loop both ends are a, so other_end(&a) takes the source branch and yields the target,
    // which is a again.
    edge loop(&a, &a, &d);
    EXPECT_EQ(loop.other_end(&a), &a);
}
