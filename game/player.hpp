// PLAYER: the estate agent (ESTATE_AGENT) or a Nestseeker (NESTSEEKER). A
// player knows where it stands and stood, holds its tickets and this turn's
// possible moves, and owns its brain and its displayer (which refers back).
#pragma once

#include "game/brain.hpp"
#include "game/move.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nestseek {

class ESTATE_AGENT;
class ESTATE_AGENT_DISPLAYER;
class PLACE;
class PLAYER_DISPLAYER;
class PLAYER_FIGURES_FACTORY;

class PLAYER {
public:
    static constexpr int human_bus_tickets = 6;
    static constexpr int human_rail_tickets = 4;
    static constexpr int human_tram_tickets = 13;
    static constexpr int computer_tickets = 23;

    PLAYER(const PLAYER&) = delete;
    PLAYER& operator=(const PLAYER&) = delete;
    virtual ~PLAYER();

    // Unset before the first turn.
    const std::optional<std::vector<MOVE>>& possible_moves() const { return possible_moves_; }
    PLAYER_DISPLAYER& displayer() const { return *displayer_; }
    PLACE* location() const { return location_; }
    BRAIN& brain() const { return *brain_; }
    const std::string& name() const { return name_; }
    // The move of the last play step; kept after the move.
    const std::optional<MOVE>& next_move() const { return next_move_; }
    // Null before the first move.
    PLACE* old_location() const { return old_location_; }
    int bus_tickets() const { return bus_tickets_; }
    int rail_tickets() const { return rail_tickets_; }
    int tram_tickets() const { return tram_tickets_; }

    virtual bool is_estate_agent() const = 0;

    void set_possible_moves(std::vector<MOVE> a_list);

    // "rail", "bus" and "tram" take a ticket; no other type does.
    static bool is_valid_type(const std::string& a_type);
    // By the type's first letter: 'b', 'r', 't'.
    bool enough_tickets(const std::string& a_type) const;
    virtual void decrease_ticket_count(const MOVE& a_move);

    // Hands the selected place (or null) to the brain and chooses.
    void play(const PLACE* a_place);
    // Pays next_move and goes to its far end.
    void move();
    virtual void choose_move() = 0;

    // Set-ups of tests and tools: tickets and place chosen by hand.
    void set_tickets(int a_bus, int a_rail, int a_tram);
    void set_location(PLACE* a_place);

protected:
    PLAYER() = default;
    void give_tickets(bool a_computer);
    void take_brain(bool a_computer);
    int ticket_sum() const { return bus_tickets_ + rail_tickets_ + tram_tickets_; }

    std::optional<std::vector<MOVE>> possible_moves_;
    std::unique_ptr<PLAYER_DISPLAYER> displayer_;
    PLACE* location_ = nullptr;
    std::unique_ptr<BRAIN> brain_;
    std::string name_;
    std::optional<MOVE> next_move_;
    PLACE* old_location_ = nullptr;
    int bus_tickets_ = 0;
    int rail_tickets_ = 0;
    int tram_tickets_ = 0;
};

class ESTATE_AGENT : public PLAYER {
public:
    // make: named "Agent", at a_place (which must be "Hauptbahnhof"), drawn
    // by figures of the given factory (none drawn when it is null).
    ESTATE_AGENT(bool a_computer, PLACE* a_place, PLAYER_FIGURES_FACTORY* a_figures = nullptr);

    bool is_estate_agent() const override { return true; }
    // Where the agent was last revealed.
    PLACE* last_estate_agent_location() const { return last_estate_agent_location_; }
    ESTATE_AGENT_DISPLAYER& agent_displayer() const;

    void choose_move() override;
    void increase_ticket_count(const MOVE& a_move);
    void set_last_estate_agent_location();

    static const std::string& agent_name();
    static const std::string& start_place_name();

private:
    void check_invariant() const;

    PLACE* last_estate_agent_location_ = nullptr;
};

class NESTSEEKER : public PLAYER {
public:
    // make
    NESTSEEKER(PLACE* a_place, ESTATE_AGENT* a_agent, bool a_computer, const std::string& a_name,
               PLAYER_FIGURES_FACTORY* a_figures = nullptr);

    bool is_estate_agent() const override { return false; }
    ESTATE_AGENT& estate_agent() const { return *estate_agent_; }
    bool nestseeker_stuck() const { return nestseeker_stuck_; }

    void choose_move() override;
    // The spent ticket goes to the agent.
    void decrease_ticket_count(const MOVE& a_move) override;

private:
    ESTATE_AGENT* estate_agent_ = nullptr;
    bool nestseeker_stuck_ = false;
};

}  // namespace nestseek
