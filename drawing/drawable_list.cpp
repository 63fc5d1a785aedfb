/*
 * Keeps figures in a vector in insertion order. Every search walks the vector and compares stored
 * pointers with the given raw pointer. extend and insert_at reject null, so the list never holds
 * null entries, and searching for null finds nothing. Removal either drops the first match or
 * every match.
 */
#include "drawing/drawable_list.hpp"

#include "drawing/drawable_object.hpp"
#include "support/contracts.hpp"

#include <algorithm>

namespace nestseek {

const drawable_ref& DRAWABLE_LIST::item(std::size_t i) const {
    // An index equal to count is rejected here, although insert_at accepts it.
    support::require(i < items_.size(), "valid_index");
    return items_[i];
}

const drawable_ref& DRAWABLE_LIST::first() const {
    support::require(!items_.empty(), "not_empty");
    return items_.front();
}

const drawable_ref& DRAWABLE_LIST::last() const {
    support::require(!items_.empty(), "not_empty");
    return items_.back();
}

bool DRAWABLE_LIST::has(const DRAWABLE_OBJECT* a_figure) const {
    return index_of(a_figure).has_value();
}

// Counts every duplicate entry of the same figure, not distinct figures.
std::size_t DRAWABLE_LIST::occurrences(const DRAWABLE_OBJECT* a_figure) const {
    return static_cast<std::size_t>(
        std::count_if(items_.begin(), items_.end(), [a_figure](const drawable_ref& d) { return d.get() == a_figure; }));
}

std::optional<std::size_t> DRAWABLE_LIST::index_of(const DRAWABLE_OBJECT* a_figure) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Returns at the first match, so for duplicates this is the lowest index.
        if (items_[i].get() == a_figure) return i;
    }
    return std::nullopt;
}

void DRAWABLE_LIST::extend(drawable_ref a_figure) {
    support::require(a_figure != nullptr, "an_object_exists");
    items_.push_back(std::move(a_figure));
}

void DRAWABLE_LIST::insert_at(std::size_t i, drawable_ref a_figure) {
    support::require(a_figure != nullptr, "an_object_exists");
    support::require(i <= items_.size(), "valid_index");
    // When i equals count the figure is appended; items from i onward move up by one.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(a_figure));
}

bool DRAWABLE_LIST::prune(const DRAWABLE_OBJECT* a_figure) {
    auto found = index_of(a_figure);
    if (!found) return false;
    // Only the first occurrence is erased; later duplicates stay and shift down by one.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*found));
    return true;
}

void DRAWABLE_LIST::prune_all(const DRAWABLE_OBJECT* a_figure) {
    // Removes all matches in one pass and keeps the order of the remaining items.
    std::erase_if(items_, [a_figure](const drawable_ref& d) { return d.get() == a_figure; });
}

}  // namespace nestseek
