// NODE: one node of a GRAPH: its key (`data`) and the edges that leave it,
// in the order they were added. The node shares ownership of its edges.
#pragma once

#include "model/edge.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace nestseek {

template <class KEY, class DATA>
class NODE {
public:
    using edge_type = EDGE<KEY, DATA>;
    using edge_list = std::vector<std::shared_ptr<edge_type>>;

    // make (key)
    explicit NODE(KEY* a_key) {
        support::require(a_key != nullptr, "a_data_exists");
        support::require(data_ == nullptr, "no_data_yet");
        data_ = a_key;
        support::ensure(data_ == a_key, "data_set");
        support::ensure(edges_.empty(), "no_edges");
    }

    KEY* data() const { return data_; }
    const edge_list& edges() const { return edges_; }

    void add_edge(std::shared_ptr<edge_type> an_edge) {
        support::require(an_edge != nullptr, "an_edge_exists");
        support::require(an_edge->source_key() == data_, "has_right_source");
        const auto old_count = edges_.size();
        edges_.push_back(std::move(an_edge));
        support::ensure(edges_.size() == old_count + 1, "one_more");
    }

    // Removes that edge object (the first occurrence), keeping the order of
    // the others; answers whether it was there.
    bool remove_edge(const edge_type* an_edge) {
        auto found = std::find_if(edges_.begin(), edges_.end(),
                                  [an_edge](const auto& e) { return e.get() == an_edge; });
        if (found == edges_.end()) return false;
        edges_.erase(found);
        return true;
    }

    void check_invariant() const {
        support::invariant(data_ != nullptr, "data_exists");
    }

private:
    KEY* data_ = nullptr;
    edge_list edges_;
};

}  // namespace nestseek
