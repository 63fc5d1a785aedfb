// GRAPH: a directed graph whose nodes are identified by key objects and
// whose edges carry data objects. One node per key, found by hashing the
// key object's identity; nodes iterate in the order they were added and are
// never removed. The graph owns its nodes and (shared with callers holding
// edge lists) their edges; keys and data are only referred to.
#pragma once

#include "model/edge.hpp"
#include "model/node.hpp"
#include "support/contracts.hpp"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace nestseek {

template <class KEY, class DATA>
class GRAPH {
public:
    using node_type = NODE<KEY, DATA>;
    using edge_type = EDGE<KEY, DATA>;
    using edge_list = typename node_type::edge_list;

    // make
    GRAPH() {
        support::ensure(edges_count_ == 0, "edges_count_is_zero");
        support::ensure(nodes_count() == 0, "nodes_count_is_zero");
    }
    GRAPH(const GRAPH&) = delete;
    GRAPH& operator=(const GRAPH&) = delete;
    virtual ~GRAPH() = default;

    void add_node(KEY* a_key) {
        support::require(!has_node(a_key), "node_not_already_in_set");
        const auto old_count = nodes_count();
        index_.emplace(a_key, nodes_.size());
        nodes_.push_back(std::make_unique<node_type>(a_key));
        support::ensure(nodes_count() == old_count + 1, "one_more");
        support::ensure(has_node(a_key), "node_in_graph");
    }

    void add_edge(KEY* a_source, KEY* a_target, DATA* a_data) {
        support::require(a_source != nullptr, "source_exists");
        support::require(a_target != nullptr, "target_exists");
        support::require(has_node(a_source), "source_available");
        support::require(has_node(a_target), "target_available");
        const auto old_count = edges_count_;
        lookup(a_source).add_edge(std::make_shared<edge_type>(a_source, a_target, a_data));
        ++edges_count_;
        support::ensure(edges_count_ == old_count + 1, "one_more");
    }

    // Removes the edges from source to target that carry that very data.
    void remove_edges(KEY* a_source, KEY* a_target, DATA* a_data) {
        support::require(a_source != nullptr, "a_source_key_exists");
        support::require(a_target != nullptr, "a_target_key_exists");
        support::require(a_data != nullptr, "a_data_exists");
        edge_list doomed;
        for (const auto& e : edges_between(a_source, a_target)) {
            if (e->data() == a_data) doomed.push_back(e);
        }
        node_type& source = lookup(a_source);
        for (const auto& e : doomed) source.remove_edge(e.get());
    }

    bool has_node(const KEY* a_key) const {
        support::require(a_key != nullptr, "a_key_exists");
        return index_.find(a_key) != index_.end();
    }

    bool has_edge(const KEY* a_source, const KEY* a_target) const {
        require_in_graph(a_source, a_target);
        for (const auto& e : lookup(a_source).edges()) {
            if (e->target_key() == a_target) return true;
        }
        return false;
    }

    std::size_t nodes_count() const {
        const std::size_t result = nodes_.size();
        support::ensure(index_.size() == result, "count_is_right");
        return result;
    }

    // Edges ever added; remove_edges does not lower it.
    std::size_t edges_count() const { return edges_count_; }

    // A new list of the edges from source to target, in the source's order.
    edge_list edges_between(const KEY* a_source, const KEY* a_target) const {
        require_in_graph(a_source, a_target);
        edge_list result;
        for (const auto& e : lookup(a_source).edges()) {
            if (e->target_key() == a_target) result.push_back(e);
        }
        return result;
    }

    // A new list of all edges leaving source, in the order they were added.
    edge_list outgoing_edges(const KEY* a_source) const {
        support::require(a_source != nullptr, "a_source_key_exists");
        support::require(has_node(a_source), "a_source_key_in_graph");
        return lookup(a_source).edges();
    }

    const node_type& node(const KEY* a_key) const {
        support::require(a_key != nullptr, "a_key_exists");
        support::require(has_node(a_key), "a_key_in_graph");
        const node_type& result = lookup(a_key);
        support::ensure(result.data() == a_key, "result_is_correct");
        return result;
    }

    // The nodes in the order they were added.
    const std::vector<std::unique_ptr<node_type>>& nodes() const { return nodes_; }

    // The graph's own cursor over its nodes, in the order they were added.
    void start() {
        before_ = false;
        position_ = 0;
    }
    void forth() {
        support::require(!off(), "not_off");
        ++position_;
    }
    bool off() const { return before_ || position_ >= nodes_.size(); }
    KEY* item_for_iteration() const {
        support::require(!off(), "not_off");
        KEY* result = nodes_[position_]->data();
        support::ensure(result != nullptr, "result_exists");
        return result;
    }

private:
    void require_in_graph(const KEY* a_source, const KEY* a_target) const {
        support::require(a_source != nullptr, "a_source_key_exists");
        support::require(has_node(a_source), "a_source_key_in_graph");
        support::require(a_target != nullptr, "a_target_key_exists");
        support::require(has_node(a_target), "a_target_key_in_graph");
    }

    node_type& lookup(const KEY* a_key) const { return *nodes_[index_.at(a_key)]; }

    std::vector<std::unique_ptr<node_type>> nodes_;
    std::unordered_map<const KEY*, std::size_t> index_;
    std::size_t edges_count_ = 0;
    bool before_ = true;
    std::size_t position_ = 0;
};

}  // namespace nestseek
