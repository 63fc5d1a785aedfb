// GAME: the rule engine of the pursuit game: the city, the players in turn
// order (the agent first), whose turn it is, the round, the state and mode,
// the place the user selected, and the text that describes the game. It
// does not pace itself: the caller runs one step per state (prepare, play,
// move) until is_game_over.
#pragma once

#include "game/move.hpp"
#include "game/state_constants.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nestseek {

class CITY;
class ESTATE_AGENT;
class LINK;
class PLACE;
class PLAYER;
class PLAYER_FIGURES_FACTORY;

class GAME : public STATE_CONSTANTS, public MODE_CONSTANTS {
public:
    static constexpr int escape_round = 24;

    // make: empty text, revealed rounds 3, 8, 13, 18, 23.
    GAME();
    GAME(const GAME&) = delete;
    GAME& operator=(const GAME&) = delete;
    ~GAME();

    CITY* city() const { return city_; }
    // Positions from 1: the agent, then Seeker 1 .. n.
    const std::vector<std::unique_ptr<PLAYER>>& players() const { return players_; }
    int player_count() const { return static_cast<int>(players_.size()); }
    PLAYER& player(int a_position) const;
    PLAYER* current_player() const { return current_player_; }
    // The player whose turn ended last; after a catch, the catcher.
    PLAYER* last_player() const { return last_player_; }
    ESTATE_AGENT* estate_agent() const { return estate_agent_; }
    const PLACE* place() const { return place_; }
    const std::string& info_text() const { return info_text_; }
    const std::set<int>& checkpoints() const { return checkpoints_; }
    int current_player_index() const { return current_player_index_; }
    int current_round_number() const { return current_round_number_; }
    int seeker_count() const { return seeker_count_; }

    void set_city(CITY* a_city) { city_ = a_city; }
    void set_game_mode(int a_mode) { game_mode_ = a_mode; }
    void set_number_of_seekers(int a_count);
    // Drawing of the players of later games; null draws nothing.
    void set_player_figures_factory(std::shared_ptr<PLAYER_FIGURES_FACTORY> a_factory);
    // Start places of later games from this seed; none: from the clock.
    void set_random_seed(std::optional<std::uint32_t> a_seed) { random_seed_ = a_seed; }

    // Builds the players and begins round 1. A city without the place
    // "Hauptbahnhof", or with too few places, is refused: the answer is the
    // message and the game stays as it was. No answer: the game runs.
    std::optional<std::string> start_game();
    // Begins round 1 with these players (the agent first), as start_game
    // does after building them.
    void begin_game(std::vector<std::unique_ptr<PLAYER>> a_players);

    void prepare();
    void play();
    void move();
    void next_turn();
    void update_agent_visibility();
    void set_selected_place(const PLACE* a_place) { place_ = a_place; }

    void calculate_possible_moves(PLAYER& a_player);
    // Whether a Nestseeker stands there; the agent's place never counts.
    bool is_occupied(const PLACE* a_place) const;
    // The ride from the origin over the link's far end to the next stop of
    // the same tram line in the direction of travel, or null.
    std::unique_ptr<LINK> two_station_tram_link(PLACE* a_origin, LINK* a_link) const;

    void display_before_prepare();
    void display_end_game();
    void display_states();
    std::string print_seeker_locations() const;

    static const std::string& start_refused_no_station();

private:
    void require_prepare_state() const;

    CITY* city_ = nullptr;
    std::vector<std::unique_ptr<PLAYER>> players_;
    PLAYER* current_player_ = nullptr;
    PLAYER* last_player_ = nullptr;
    ESTATE_AGENT* estate_agent_ = nullptr;
    const PLACE* place_ = nullptr;
    std::string info_text_;
    std::set<int> checkpoints_;
    int current_player_index_ = 0;
    int current_round_number_ = 0;
    int seeker_count_ = 1;
    std::shared_ptr<PLAYER_FIGURES_FACTORY> figures_;
    std::optional<std::uint32_t> random_seed_;
};

}  // namespace nestseek
