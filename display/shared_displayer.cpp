/*
 * Holds the shared display list for one displayer and funnels changes to it through a few
 * operations. insert_list and remove_list walk a figure list through execute_command, calling
 * insert_command (append unless present) or remove_command (drop one occurrence) on each figure.
 * put_list instead inserts at a fixed index next to an existing figure. It is used where position
 * matters and duplicates are not checked.
 */
#include "display/shared_displayer.hpp"

#include "drawing/drawable_object.hpp"
#include "model/coordinate.hpp"
#include "support/contracts.hpp"

namespace nestseek {

SHARED_DISPLAYER::SHARED_DISPLAYER(std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : drawable_objects_(std::move(a_display_list)) {
    // Because a null list is rejected here, every other method uses drawable_objects_ without
    // checking it.
    support::require(drawable_objects_ != nullptr, "a_display_list_exists");
}

SHARED_DISPLAYER::~SHARED_DISPLAYER() = default;

void SHARED_DISPLAYER::insert_command(const drawable_ref& an_object) {
    support::require(an_object != nullptr, "an_object_exists");
    // has compares figures by identity, so inserting the same figure again, for example on a
    // repeated mark, leaves a single copy.
    if (!drawable_objects_->has(an_object.get())) drawable_objects_->extend(an_object);
}

void SHARED_DISPLAYER::remove_command(const drawable_ref& an_object) {
    support::require(an_object != nullptr, "an_object_exists");
    drawable_objects_->prune(an_object.get());
}

void SHARED_DISPLAYER::execute_command(const drawable_vector& a_list,
                                       const std::function<void(const drawable_ref&)>& a_command) {
    // An empty figure list violates the precondition; it is not treated as a no-op.
    support::require(!a_list.empty(), "a_list_not_empty");
    support::require(static_cast<bool>(a_command), "a_command_exists");
    for (const drawable_ref& figure : a_list) a_command(figure);
}

void SHARED_DISPLAYER::insert_list(const drawable_vector& a_list) {
    support::require(!a_list.empty(), "a_list_not_empty");
    execute_command(a_list, [this](const drawable_ref& f) { insert_command(f); });
}

void SHARED_DISPLAYER::remove_list(const drawable_vector& a_list) {
    support::require(!a_list.empty(), "a_list_not_empty");
    execute_command(a_list, [this](const drawable_ref& f) { remove_command(f); });
}

void SHARED_DISPLAYER::put_list(const drawable_vector& a_old_list, const drawable_vector& a_new_list) {
    support::require(!a_old_list.empty(), "a_old_list_not_empty");
    support::require(!a_new_list.empty(), "a_new_list_not_empty");
    // If the anchor is absent, nothing is inserted and no precondition fails.
    const auto anchor = drawable_objects_->index_of(a_old_list.back().get());
    if (!anchor) return;
    // Every figure goes in at the same index, pushing the earlier ones back. With the anchor at 4
    // and new figures [p, q], the list ends as anchor at 4, q at 5, p at 6.
    execute_command(a_new_list, [this, at = *anchor + 1](const drawable_ref& f) { drawable_objects_->insert_at(at, f); });
}

REAL_COORDINATE SHARED_DISPLAYER::real_coordinate(const COORDINATE* a_coordinate) {
    support::require(a_coordinate != nullptr, "a_coordinate_exists");
    // A float holds every integer up to 16777216 exactly; map coordinates larger than that are
    // rounded.
    return {static_cast<float>(a_coordinate->x()), static_cast<float>(a_coordinate->y())};
}

}  // namespace nestseek
