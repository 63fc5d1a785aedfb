/*
 * Implements how each kind of player picks a move from a list: BRAIN holds the shared distance
 * measure, the shared precondition check and the shared postcondition check, BOT ranks the moves
 * by distance from a reference place, and HUMAN takes the move that leads to the place selected
 * beforehand. Each chooser writes its answer into chosen_move_, so callers read chosen_move()
 * after the call. For HUMAN, set_selected_place must be called before the chooser, because the
 * chooser reads the selection and then clears it.
 */
#include "game/brain.hpp"

#include "model/coordinate.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <climits>
#include <cmath>
#include <cstdint>

namespace nestseek {

BRAIN::~BRAIN() = default;

// Only the prefix is checked, so any class_name starting with "BOT" counts as a computer.
bool BRAIN::is_computer() const {
    return class_name().starts_with("BOT");
}

// HUMAN's name is "HUMAN", so this prefix test is what matches it.
bool BRAIN::is_human() const {
    return class_name().starts_with("HUM");
}

double BRAIN::calculate_distance(const PLACE& a, const PLACE& b) {
    const COORDINATE& pa = *a.position();
    const COORDINATE& pb = *b.position();
    // The difference of two 32-bit values can reach 2^32-1 in size, which fits in 64 bits but not
    // in 32.
    const std::int64_t dx = std::int64_t{pa.x()} - pb.x();
    const std::int64_t dy = std::int64_t{pa.y()} - pb.y();
    // The squares may need 64 bits of mantissa: take them as long doubles.
    const long double dx2 = static_cast<long double>(dx) * static_cast<long double>(dx);
    const long double dy2 = static_cast<long double>(dy) * static_cast<long double>(dy);
    // For positions (0,0) and (3,4): dx2=9, dy2=16, the root is 5 and its square 25.
    const double result = static_cast<double>(std::sqrt(dx2 + dy2));
    const long double square = static_cast<long double>(result) * result;
    // Rounding may lose a few units in the last place.
    const long double slack = 1e-12L * (dx2 + dy2);
    // Checks that the rounded root is not shorter than either leg. The slack is relative to
    // dx2+dy2, so large distances may be off by a few units in the last place without failing.
    support::ensure(square + slack >= dx2 && square + slack >= dy2, "correct_math");
    return result;
}

void BRAIN::require_arguments(const std::vector<MOVE>& a_moves, const PLACE* a_location) {
    support::require(!a_moves.empty(), "possible_moves_not_empty");
    support::require(a_location != nullptr, "my_location_exists");
}

void BRAIN::ensure_chosen_among(const std::vector<MOVE>& a_moves) const {
    // Having no move at all counts as a valid result, because HUMAN can leave chosen_move_ empty;
    // only a chosen move must match one of the list by same_as.
    bool among = !chosen_move_;
    for (const MOVE& m : a_moves) {
        if (chosen_move_ && m.same_as(*chosen_move_)) among = true;
    }
    support::ensure(among, "possible_move_chosen");
}

void BOT::choose_estate_agent_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                   const PLACE* a_reference) {
    require_arguments(a_moves, a_location);
    // Without a reference the loop is skipped, and the first move is the answer.
    std::size_t best = 0;
    if (a_reference != nullptr) {
        // The search starts at 0 and keeps a move only if it is strictly farther, so ties keep the
        // earlier index. If every distance is 0, index 0 stays. For distances 5, 9, 9 the answer
        // is index 1.
        double best_distance = 0.0;
        for (std::size_t i = 0; i < a_moves.size(); ++i) {
            support::check(best_distance >= 0.0, "loop_invariant");
            const double d = calculate_distance(*a_reference, *a_moves[i].other_end(a_location));
            if (d > best_distance) {
                best_distance = d;
                best = i;
            }
        }
    }
    chosen_move_ = a_moves[best];
    ensure_chosen_among(a_moves);
    support::ensure(chosen_move_.has_value(), "result_not_void");
    support::ensure(chosen_move_->has(a_location), "result_has_place");
}

void BOT::choose_nestseeker_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                 const PLACE* a_reference) {
    require_arguments(a_moves, a_location);
    std::size_t best = 0;
    if (a_reference != nullptr) {
        // INT_MAX is the starting bound. A move is kept only if it is strictly nearer, so the
        // first of equal minima wins. For distances 4, 2, 2 the answer is index 1.
        double best_distance = static_cast<double>(INT_MAX);
        for (std::size_t i = 0; i < a_moves.size(); ++i) {
            support::check(best_distance <= static_cast<double>(INT_MAX), "loop_invariant");
            const double d = calculate_distance(*a_reference, *a_moves[i].other_end(a_location));
            if (d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
    }
    chosen_move_ = a_moves[best];
    ensure_chosen_among(a_moves);
    support::ensure(chosen_move_.has_value(), "result_not_void");
    support::ensure(chosen_move_->has(a_location), "result_has_place");
}

// The reference place is ignored: the human's click alone decides.
void HUMAN::choose_estate_agent_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                     const PLACE*) {
    choose_by_selection(a_moves, a_location);
}

void HUMAN::choose_nestseeker_move(const std::vector<MOVE>& a_moves, const PLACE* a_location, const PLACE*) {
    choose_by_selection(a_moves, a_location);
}

void HUMAN::choose_by_selection(const std::vector<MOVE>& a_moves, const PLACE* a_location) {
    require_arguments(a_moves, a_location);
    // Cleared first, so a choice from an earlier call never survives a call whose click matches
    // nothing.
    chosen_move_.reset();
    if (selected_place_ != nullptr) {
        for (const MOVE& m : a_moves) {
            // Places are compared by name, not by pointer, so a same-named place from elsewhere
            // matches. There is no break, so the last match in the list wins.
            if (m.other_end(a_location)->name() == selected_place_->name()) chosen_move_ = m;
        }
        // The selection is used up even when no move matched, so the next call without a new click
        // chooses nothing.
        selected_place_ = nullptr;
    }
    ensure_chosen_among(a_moves);
    support::ensure(!chosen_move_ || chosen_move_->has(a_location), "result_has_place_if_not_void");
}

}  // namespace nestseek
