// EDGE: a directed edge of a GRAPH from a source key to a target key,
// carrying a data object (which may be null). Keys and data are only
// referred to; ends compare by identity.
#pragma once

#include "support/contracts.hpp"

namespace nestseek {

template <class KEY, class DATA>
class EDGE {
public:
    // make (source, target, data)
    EDGE(KEY* a_source_key, KEY* a_target_key, DATA* a_data) {
        support::require(a_source_key != nullptr, "a_source_key_exists");
        support::require(a_target_key != nullptr, "a_target_key_exists");
        support::require(source_key_ == nullptr, "source_key_not_set");
        support::require(target_key_ == nullptr, "target_key_not_set");
        source_key_ = a_source_key;
        target_key_ = a_target_key;
        data_ = a_data;
        support::ensure(source_key_ == a_source_key, "source_key_set");
        support::ensure(target_key_ == a_target_key, "target_key_set");
        support::ensure(data_ == a_data, "data_set");
    }

    KEY* source_key() const { return source_key_; }
    KEY* target_key() const { return target_key_; }
    DATA* data() const { return data_; }

    KEY* other_end(const KEY* a_key) const {
        support::require(a_key != nullptr, "a_key_exists");
        support::require(has(a_key), "has_a_key");
        KEY* result = a_key == source_key_ ? target_key_ : source_key_;
        support::ensure(has(result), "has_other_end");
        return result;
    }

    bool has(const KEY* a_key) const {
        support::require(a_key != nullptr, "a_key_exists");
        return a_key == source_key_ || a_key == target_key_;
    }

    void set_data(DATA* a_data) {
        support::require(a_data != nullptr, "a_data_exists");
        data_ = a_data;
        support::ensure(data_ == a_data, "data_set");
    }

    void check_invariant() const {
        support::invariant(source_key_ != nullptr, "source_key_exists");
        support::invariant(target_key_ != nullptr, "target_key_exists");
    }

private:
    KEY* source_key_ = nullptr;
    KEY* target_key_ = nullptr;
    DATA* data_ = nullptr;
};

}  // namespace nestseek
