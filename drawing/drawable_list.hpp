// DRAWABLE_LIST: an ordered list of shared figures, first drawn first.
// Duplicates are allowed; every search compares figures by identity.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace nestseek {

class DRAWABLE_OBJECT;

using drawable_ref = std::shared_ptr<DRAWABLE_OBJECT>;
// The figures of one element (a displayer's representation lists).
using drawable_vector = std::vector<drawable_ref>;

class DRAWABLE_LIST {
public:
    using const_iterator = drawable_vector::const_iterator;

    std::size_t count() const { return items_.size(); }
    bool is_empty() const { return items_.empty(); }
    // Item i, 0 <= i < count.
    const drawable_ref& item(std::size_t i) const;
    const drawable_ref& first() const;
    const drawable_ref& last() const;

    bool has(const DRAWABLE_OBJECT* a_figure) const;
    std::size_t occurrences(const DRAWABLE_OBJECT* a_figure) const;
    // Index of the first occurrence.
    std::optional<std::size_t> index_of(const DRAWABLE_OBJECT* a_figure) const;

    // Appends at the end.
    void extend(drawable_ref a_figure);
    // Inserts so that the figure becomes item i (0 <= i <= count).
    void insert_at(std::size_t i, drawable_ref a_figure);
    // Removes the first occurrence; false when absent.
    bool prune(const DRAWABLE_OBJECT* a_figure);
    // Removes every occurrence.
    void prune_all(const DRAWABLE_OBJECT* a_figure);
    void wipe_out() { items_.clear(); }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const drawable_vector& items() const { return items_; }

private:
    drawable_vector items_;
};

}  // namespace nestseek
