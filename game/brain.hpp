// BRAIN: chooses a player's move among its possible moves. BOT decides at
// once by distance; HUMAN takes the move that leads to the clicked place.
// Callers tell the two apart by the first three letters of class_name
// ("BOT", "HUM"), so those names are part of the interface.
#pragma once

#include "game/move.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nestseek {

class PLACE;

class BRAIN {
public:
    BRAIN() = default;
    BRAIN(const BRAIN&) = delete;
    BRAIN& operator=(const BRAIN&) = delete;
    virtual ~BRAIN();

    virtual std::string class_name() const = 0;
    // The name begins with "BOT" / "HUM".
    bool is_computer() const;
    bool is_human() const;

    // Both set chosen_move. Preconditions "possible_moves_not_empty",
    // "my_location_exists"; the reference place may be null.
    virtual void choose_estate_agent_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                          const PLACE* a_reference) = 0;
    virtual void choose_nestseeker_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                        const PLACE* a_reference) = 0;

    const std::optional<MOVE>& chosen_move() const { return chosen_move_; }
    const PLACE* selected_place() const { return selected_place_; }
    void set_selected_place(const PLACE* a_place) { selected_place_ = a_place; }

    // Euclidean distance of the two places' map positions, in 64 bits and
    // doubles (no overflow for any 32-bit coordinates).
    static double calculate_distance(const PLACE& a, const PLACE& b);

protected:
    static void require_arguments(const std::vector<MOVE>& a_moves, const PLACE* a_location);
    // Postconditions shared by the descendants.
    void ensure_chosen_among(const std::vector<MOVE>& a_moves) const;

    std::optional<MOVE> chosen_move_;
    const PLACE* selected_place_ = nullptr;
};

// The computer: the agent runs from where it was last seen, a Nestseeker
// heads for the agent. Ties keep the earlier move.
class BOT : public BRAIN {
public:
    std::string class_name() const override { return "BOT"; }
    void choose_estate_agent_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                  const PLACE* a_reference) override;
    void choose_nestseeker_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                const PLACE* a_reference) override;
};

// The user: the last move whose far end is named like the selected place;
// the selection is used up by every call.
class HUMAN : public BRAIN {
public:
    std::string class_name() const override { return "HUMAN"; }
    void choose_estate_agent_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                  const PLACE* a_reference) override;
    void choose_nestseeker_move(const std::vector<MOVE>& a_moves, const PLACE* a_location,
                                const PLACE* a_reference) override;

private:
    void choose_by_selection(const std::vector<MOVE>& a_moves, const PLACE* a_location);
};

}  // namespace nestseek
