/*
 * Builds the players of one game: the agent first at "Hauptbahnhof", then each seeker at a place
 * drawn from a std::minstd_rand stream. A draw becomes a 1-based place number, the generator value
 * modulo the place count plus one. Numbers already taken are skipped, and after draws_per_place_
 * times the place count tries, the lowest untaken numbers are used in order. occupied_numbers_,
 * current_number_ and random_place_ carry the state from one seeker's draw to the next.
 */
#include "game/player_factory.hpp"

#include "game/player.hpp"
#include "model/city.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <chrono>

namespace nestseek {

std::uint32_t PLAYER_FACTORY::millisecond_of_day() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Keeps only the milliseconds within the current second, so the value is 0 to 999.
    return static_cast<std::uint32_t>(ms % 1000);
}

PLAYER_FACTORY::PLAYER_FACTORY(CITY* a_city, std::optional<std::uint32_t> a_seed,
                               PLAYER_FIGURES_FACTORY* a_figures)
    : city_(a_city), figures_(a_figures) {
    support::require(a_city != nullptr, "a_city_exists");
    seed_ = a_seed ? *a_seed : millisecond_of_day();
    random_number_generator_.seed(seed_);
    // Drawing once here means current_number_ always holds the next unused value.
    current_number_ = random_number_generator_();
}

bool PLAYER_FACTORY::is_occupied_number(int k) const {
    return std::find(occupied_numbers_.begin(), occupied_numbers_.end(), k) != occupied_numbers_.end();
}

void PLAYER_FACTORY::take_number(int k, const std::vector<PLACE*>& places) {
    // k is 1-based, hence k - 1. The agent is players_.front(), which exists before any draw. The
    // number counts as taken even when rejected, so it is never drawn again.
    random_place_ = places[static_cast<std::size_t>(k - 1)];
    if (!players_.empty() && random_place_ == players_.front()->location()) random_place_ = nullptr;
    occupied_numbers_.push_back(k);
}

void PLAYER_FACTORY::calculate_random_place() {
    support::invariant(city_ != nullptr, "city_exists");
    random_place_ = nullptr;
    const std::vector<PLACE*> places = city_->places().to_array();
    const auto count = static_cast<std::uint32_t>(places.size());
    // With 9 places and the default 32, at most 288 draws are tried for one seeker.
    const long bound = static_cast<long>(draws_per_place_) * count;
    long draws = 0;
    while (random_place_ == nullptr && occupied_numbers_.size() < count && draws < bound) {
        // E.g. value 48271 with 9 places: 48271 % 9 = 4, so k = 5.
        const int k = static_cast<int>(current_number_ % count) + 1;
        current_number_ = random_number_generator_();
        ++draws;
        if (!is_occupied_number(k)) take_number(k, places);
    }
    // Out of luck: the lowest numbers not drawn yet, in order.
    for (int k = 1; random_place_ == nullptr && k <= static_cast<int>(count); ++k) {
        // Runs only when the draws ran out; a rejected number (the agent's place) is skipped and
        // the next one tried.
        if (!is_occupied_number(k)) take_number(k, places);
    }
}

void PLAYER_FACTORY::set_draws_per_place(int a_count) {
    support::require(a_count >= 0, "count_not_negative");
    draws_per_place_ = a_count;
}

void PLAYER_FACTORY::build_players(bool a_computer_agent, bool a_computer_seekers, int a_count) {
    support::require(a_count >= 1 && a_count <= 8, "correct_number_of_seekers");
    players_.clear();
    players_.reserve(static_cast<std::size_t>(a_count) + 1);
    PLACE* start = city_->places().item(ESTATE_AGENT::start_place_name());
    auto agent = std::make_unique<ESTATE_AGENT>(a_computer_agent, start, figures_);
    ESTATE_AGENT* agent_ref = agent.get();
    players_.push_back(std::move(agent));
    // Seekers are numbered from 1 because i starts at 2 after the agent. A seeker is added only
    // when a free place was found; otherwise the final postcondition fails.
    for (int i = 2; i <= a_count + 1; ++i) {
        calculate_random_place();
        if (random_place_ != nullptr) {
            players_.push_back(std::make_unique<NESTSEEKER>(random_place_, agent_ref, a_computer_seekers,
                                                            "Seeker " + std::to_string(i - 1), figures_));
        }
    }
    support::ensure(players_.size() == static_cast<std::size_t>(a_count) + 1, "players_count_right");
}

}  // namespace nestseek
