// text_table: a table keyed by text that iterates in the order in which its
// keys were first inserted and replaces an entry in place when a key is
// stored again. Keys compare by value, case-sensitive. Starts with room
// for 30 entries and grows as needed; entries are never removed.
#pragma once

#include "support/contracts.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nestseek {

template <class T>
class text_table {
public:
    using entry = std::pair<std::string, T>;
    using const_iterator = typename std::vector<entry>::const_iterator;

    text_table() {
        entries_.reserve(initial_capacity);
        index_.reserve(initial_capacity);
    }

    // Stores value under key; a present key keeps its place in the order.
    void put(const std::string& key, T value) {
        auto found = index_.find(key);
        if (found != index_.end()) {
            entries_[found->second].second = std::move(value);
        } else {
            index_.emplace(key, entries_.size());
            entries_.emplace_back(key, std::move(value));
        }
        support::ensure(has(key), "inserted");
    }

    bool has(const std::string& key) const { return index_.find(key) != index_.end(); }

    // The entry stored under key, which must be present.
    const T& item(const std::string& key) const {
        auto found = index_.find(key);
        support::require(found != index_.end(), "has_key");
        return entries_[found->second].second;
    }

    // The entry under key, or a value-initialised T (null) when absent.
    T item_or_null(const std::string& key) const {
        auto found = index_.find(key);
        return found == index_.end() ? T{} : entries_[found->second].second;
    }

    std::size_t count() const { return entries_.size(); }
    bool is_empty() const { return entries_.empty(); }

    // (key, value) pairs in first-insertion order.
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // The values in iteration order (position 0 is the first).
    std::vector<T> to_array() const {
        std::vector<T> result;
        result.reserve(entries_.size());
        for (const auto& e : entries_) result.push_back(e.second);
        return result;
    }

    static constexpr std::size_t initial_capacity = 30;

private:
    std::vector<entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace nestseek
