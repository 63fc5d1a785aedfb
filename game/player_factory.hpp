// PLAYER_FACTORY: makes the players of one game: the agent at the place
// "Hauptbahnhof", then Seeker 1 .. n on distinct places drawn at random
// from the city's places. Made afresh for every game.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace nestseek {

class CITY;
class PLACE;
class PLAYER;
class PLAYER_FIGURES_FACTORY;

class PLAYER_FACTORY {
public:
    // make: the generator starts from a_seed, or from the millisecond part
    // of the time of day when none is given.
    explicit PLAYER_FACTORY(CITY* a_city, std::optional<std::uint32_t> a_seed = std::nullopt,
                            PLAYER_FIGURES_FACTORY* a_figures = nullptr);

    // Precondition "correct_number_of_seekers" (1 to 8); the city must hold
    // "Hauptbahnhof" and at least a_count + 1 places.
    void build_players(bool a_computer_agent, bool a_computer_seekers, int a_count);
    // Draws the next free place into random_place (null when none is left).
    void calculate_random_place();

    const std::vector<std::unique_ptr<PLAYER>>& players() const { return players_; }
    std::vector<std::unique_ptr<PLAYER>> take_players() { return std::move(players_); }
    PLACE* random_place() const { return random_place_; }
    CITY& city() const { return *city_; }
    // Place numbers drawn so far, 1-based positions in the city's places.
    const std::vector<int>& occupied_numbers() const { return occupied_numbers_; }
    std::uint32_t seed() const { return seed_; }

    // 0 to 999.
    static std::uint32_t millisecond_of_day();
    // Draws per city place for one start place before the lowest number
    // not drawn yet is taken instead (32 unless set).
    int draws_per_place() const { return draws_per_place_; }
    void set_draws_per_place(int a_count);

private:
    bool is_occupied_number(int k) const;
    // Takes place number k: random_place is its place unless the agent
    // stands there; k counts as drawn either way.
    void take_number(int k, const std::vector<PLACE*>& places);

    std::vector<std::unique_ptr<PLAYER>> players_;
    PLACE* random_place_ = nullptr;
    CITY* city_ = nullptr;
    std::minstd_rand random_number_generator_;
    std::uint32_t current_number_ = 0;
    std::uint32_t seed_ = 0;
    std::vector<int> occupied_numbers_;
    PLAYER_FIGURES_FACTORY* figures_ = nullptr;
    int draws_per_place_ = 32;
};

}  // namespace nestseek
