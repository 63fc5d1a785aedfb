/*
 * Runs one player's turn and its ticket accounting for the estate agent and the nestseekers. A
 * turn first receives its moves through set_possible_moves. Then play hands the selected place to
 * the brain and calls the subclass's choose_move to fill next_move_. Then move pays a ticket for
 * that move and steps to the move's far end. The agent's choose_move also writes each chosen move
 * into its displayer's log, and a seeker's choose_move marks itself stuck when it has no moves. A
 * ticket a seeker spends is credited to the agent, so their combined total stays the same.
 */
#include "game/player.hpp"

#include "game/player_displayer.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

PLAYER::~PLAYER() = default;

// The postcondition only checks that the optional is engaged, so an empty list still counts as
// set; NESTSEEKER::choose_move relies on that to detect being stuck.
void PLAYER::set_possible_moves(std::vector<MOVE> a_list) {
    possible_moves_ = std::move(a_list);
    support::ensure(possible_moves_.has_value(), "possible_moves_set");
}

bool PLAYER::is_valid_type(const std::string& a_type) {
    return a_type == "bus" || a_type == "tram" || a_type == "rail";
}

bool PLAYER::enough_tickets(const std::string& a_type) const {
    support::require(is_valid_type(a_type), "a_type_is_valid");
    // Switching on the first letter is enough because the precondition admits only "bus", "tram"
    // and "rail", whose first letters all differ.
    switch (a_type.front()) {
        case 'b': return bus_tickets_ > 0;
        case 'r': return rail_tickets_ > 0;
        case 't': return tram_tickets_ > 0;
        default: return false;
    }
}

void PLAYER::decrease_ticket_count(const MOVE& a_move) {
    support::require(is_valid_type(a_move.type()), "a_move_is_of_valid_type");
    const int before = ticket_sum();
    // The default branch is reached only by "tram", given the precondition. The postcondition
    // checks that the total fell by exactly one, e.g. 6 + 4 + 13 = 23 before and 22 after.
    switch (a_move.type().front()) {
        case 'b': --bus_tickets_; break;
        case 'r': --rail_tickets_; break;
        default: --tram_tickets_; break;
    }
    support::ensure(ticket_sum() == before - 1, "number_of_tickets_has_decreased");
}

// The brain must hold the selected place before choose_move asks it for a move, so the two calls
// cannot be swapped.
void PLAYER::play(const PLACE* a_place) {
    brain_->set_selected_place(a_place);
    choose_move();
}

// next_move_ must have been set by an earlier play. The old place is saved before location_
// changes, so the displayer can afterwards find the far ends of the moves computed from it.
// next_move_ is kept, not cleared.
void PLAYER::move() {
    const MOVE& m = support::attached(next_move_ ? &*next_move_ : nullptr, "a_move_not_void");
    decrease_ticket_count(m);
    old_location_ = location_;
    location_ = m.other_end(location_);
}

void PLAYER::set_tickets(int a_bus, int a_rail, int a_tram) {
    support::require(a_bus >= 0 && a_rail >= 0 && a_tram >= 0, "counts_not_negative");
    bus_tickets_ = a_bus;
    rail_tickets_ = a_rail;
    tram_tickets_ = a_tram;
}

void PLAYER::set_location(PLACE* a_place) {
    support::require(a_place != nullptr, "a_place_exists");
    location_ = a_place;
}

// A computer gets 23 of each kind, and a human gets 6 bus, 4 rail and 13 tram tickets, taken from
// the class constants.
void PLAYER::give_tickets(bool a_computer) {
    if (a_computer) {
        set_tickets(computer_tickets, computer_tickets, computer_tickets);
    } else {
        set_tickets(human_bus_tickets, human_rail_tickets, human_tram_tickets);
    }
}

void PLAYER::take_brain(bool a_computer) {
    if (a_computer) {
        brain_ = std::make_unique<BOT>();
    } else {
        brain_ = std::make_unique<HUMAN>();
    }
}

// ESTATE_AGENT

const std::string& ESTATE_AGENT::agent_name() {
    // A function-local static, so the returned reference stays valid for the whole program.
    static const std::string name = "Agent";
    return name;
}

const std::string& ESTATE_AGENT::start_place_name() {
    static const std::string name = "Hauptbahnhof";
    return name;
}

// location_ must be assigned before displayer_ is made, because PLAYER_DISPLAYER requires a
// located player and draws it at once. The place name is checked only afterwards as a
// postcondition, so a wrong start place fails after the object is built.
ESTATE_AGENT::ESTATE_AGENT(bool a_computer, PLACE* a_place, PLAYER_FIGURES_FACTORY* a_figures) {
    name_ = agent_name();
    give_tickets(a_computer);
    location_ = a_place;
    last_estate_agent_location_ = a_place;
    take_brain(a_computer);
    displayer_ = std::make_unique<ESTATE_AGENT_DISPLAYER>(*this, a_figures);
    agent_displayer().set_visible(false);
    support::ensure(&displayer_->player() == this, "has_correct_displayer");
    support::ensure(brain_ != nullptr, "has_brain");
    support::ensure(location_ != nullptr && location_->name() == start_place_name(), "location_is_hauptbahnhof");
    check_invariant();
}

void ESTATE_AGENT::check_invariant() const {
    support::invariant(name_ == agent_name(), "name_is_agent");
}

ESTATE_AGENT_DISPLAYER& ESTATE_AGENT::agent_displayer() const {
    return static_cast<ESTATE_AGENT_DISPLAYER&>(*displayer_);
}

// Unlike a seeker, the agent has no stuck case: unset moves fail the check. A log entry "<from> ->
// <to>" is written only when the brain actually chose a move.
void ESTATE_AGENT::choose_move() {
    const std::vector<MOVE>& moves = support::attached(possible_moves_ ? &*possible_moves_ : nullptr, "moves");
    brain_->choose_estate_agent_move(moves, location_, last_estate_agent_location_);
    next_move_ = brain_->chosen_move();
    if (next_move_) {
        ESTATE_AGENT_DISPLAYER& d = agent_displayer();
        d.log_move(next_move_->type(), location_->name() + " -> " + next_move_->other_end(location_)->name());
    }
    check_invariant();
}

// This is the mirror of decrease_ticket_count: the default branch is "tram", and the total must
// rise by exactly one.
void ESTATE_AGENT::increase_ticket_count(const MOVE& a_move) {
    support::require(is_valid_type(a_move.type()), "valid_ticket_type");
    const int before = ticket_sum();
    switch (a_move.type().front()) {
        case 'b': ++bus_tickets_; break;
        case 'r': ++rail_tickets_; break;
        default: ++tram_tickets_; break;
    }
    support::ensure(ticket_sum() == before + 1, "tickets_increased");
}

// Records the current place as the last known one; while the agent is hidden, its displayer draws
// this place instead of the true one.
void ESTATE_AGENT::set_last_estate_agent_location() {
    last_estate_agent_location_ = location_;
}

// NESTSEEKER

NESTSEEKER::NESTSEEKER(PLACE* a_place, ESTATE_AGENT* a_agent, bool a_computer, const std::string& a_name,
                       PLAYER_FIGURES_FACTORY* a_figures) {
    support::require(a_place != nullptr, "has_location");
    support::require(a_agent != nullptr, "knows_an_agent");
    support::require(!a_name.empty(), "name_not_empty");
    name_ = a_name;
    nestseeker_stuck_ = false;
    location_ = a_place;
    take_brain(a_computer);
    give_tickets(a_computer);
    estate_agent_ = a_agent;
    displayer_ = std::make_unique<PLAYER_DISPLAYER>(*this, a_figures);
    support::ensure(&displayer_->player() == this, "has_correct_displayer");
    support::ensure(brain_ != nullptr, "has_brain");
    support::ensure(location_ != nullptr, "has_location");
    support::ensure(!name_.empty(), "name_not_empty");
}

void NESTSEEKER::choose_move() {
    const std::vector<MOVE>& moves = support::attached(possible_moves_ ? &*possible_moves_ : nullptr, "moves");
    // With no moves, the seeker is flagged stuck and any previous move is dropped, so move cannot
    // be called with a stale choice.
    if (moves.empty()) {
        nestseeker_stuck_ = true;
        next_move_.reset();
        return;
    }
    nestseeker_stuck_ = false;
    // The brain sees the agent's true location, not its last revealed place.
    brain_->choose_nestseeker_move(moves, location_, estate_agent_->location());
    next_move_ = brain_->chosen_move();
    support::invariant(estate_agent_ != nullptr, "seeker_knows_agent");
}

void NESTSEEKER::decrease_ticket_count(const MOVE& a_move) {
    // The base class pays first, then the agent is credited the same type; e.g. a seeker's tram
    // ride takes one tram ticket from it and gives one to the agent.
    PLAYER::decrease_ticket_count(a_move);
    estate_agent_->increase_ticket_count(a_move);
}

}  // namespace nestseek
