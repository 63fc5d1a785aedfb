/*
 * Runs one game: checks that the chosen map can host it, builds the players, then moves through
 * the states prepare, play and move until a state ends the game. Players are stored with the
 * estate agent first. Several methods rely on that order: they skip index 0 to reach only the
 * seekers. next_turn advances the player index cyclically and starts a new round each time index 1
 * comes up. Rounds listed in checkpoints_ reveal the agent. The display methods rebuild info_text_
 * from the current round, player and locations.
 */
#include "game/game.hpp"

#include "game/player.hpp"
#include "game/player_displayer.hpp"
#include "game/player_factory.hpp"
#include "model/city.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

// Rounds 3, 8, 13, 18 and 23 are the ones in which update_agent_visibility records and shows the
// agent.
GAME::GAME() : checkpoints_{3, 8, 13, 18, 23} {}

GAME::~GAME() = default;

// Positions are 1-based: position 1 is players_[0], the estate agent.
PLAYER& GAME::player(int a_position) const {
    support::require(a_position >= 1 && a_position <= player_count(), "valid_position");
    return *players_[static_cast<std::size_t>(a_position - 1)];
}

void GAME::set_number_of_seekers(int a_count) {
    support::require(a_count >= 1 && a_count <= 8, "correct_number");
    seeker_count_ = a_count;
    support::ensure(seeker_count_ >= 1 && seeker_count_ <= 8, "correct_number_of_seekers");
}

void GAME::set_player_figures_factory(std::shared_ptr<PLAYER_FIGURES_FACTORY> a_factory) {
    figures_ = std::move(a_factory);
}

const std::string& GAME::start_refused_no_station() {
    static const std::string text =
        "The game cannot start: the map has no place \"Hauptbahnhof\" for the estate agent.";
    return text;
}

// Returns a refusal message when the map cannot host the game, and nullopt after a successful
// start. The seek, escape and demo modes each set who is played by the computer; any other mode in
// range makes both sides human.
std::optional<std::string> GAME::start_game() {
    support::require(seeker_count_ >= 1 && seeker_count_ <= 8, "correct_number_of_seekers");
    support::require(game_mode_ >= seek_game && game_mode_ <= demo_game, "correct_game_mode");
    support::require(city_ != nullptr, "a_city_exists");
    if (!city_->has_place(ESTATE_AGENT::start_place_name())) return start_refused_no_station();
    // One place for the agent and one per seeker: 3 seekers need at least 4 places.
    const std::size_t needed = static_cast<std::size_t>(seeker_count_) + 1;
    if (city_->places().count() < needed) {
        return "The game cannot start: the map has " + std::to_string(city_->places().count()) +
               " places, too few for the estate agent and " + std::to_string(seeker_count_) +
               (seeker_count_ == 1 ? " Nestseeker." : " Nestseekers.");
    }
    // The factory gets a raw pointer; figures_ keeps ownership and may hold no factory.
    PLAYER_FACTORY factory(city_, random_seed_, figures_.get());
    const bool computer_agent = game_mode_ == seek_game || game_mode_ == demo_game;
    const bool computer_seekers = game_mode_ == escape_game || game_mode_ == demo_game;
    factory.build_players(computer_agent, computer_seekers, seeker_count_);
    begin_game(factory.take_players());
    support::ensure(estate_agent_ != nullptr, "estate_agent_exists");
    support::ensure(!players_.empty(), "players_exist");
    support::ensure(current_round_number_ == 1, "correct_round_number");
    return std::nullopt;
}

void GAME::begin_game(std::vector<std::unique_ptr<PLAYER>> a_players) {
    // The agent must come first, because the static_cast below and every index-1 loop rely on it.
    support::require(!a_players.empty() && a_players.front()->is_estate_agent(), "agent_first");
    current_player_ = nullptr;
    last_player_ = nullptr;
    estate_agent_ = nullptr;
    players_ = std::move(a_players);
    current_round_number_ = 0;
    current_player_index_ = 0;
    // Must be set before next_turn and update_agent_visibility, which both require prepare_state.
    state_ = prepare_state;
    estate_agent_ = static_cast<ESTATE_AGENT*>(players_.front().get());
    support::check(estate_agent_ != nullptr);
    if (game_mode_ == seek_game) estate_agent_->agent_displayer().set_seek_mode(true);
    // With index 0 and round 0, this first call moves to player 1 and round 1.
    next_turn();
}

void GAME::require_prepare_state() const {
    support::require(state_ == prepare_state, "prepare_state");
}

void GAME::prepare() {
    PLAYER& current = support::attached(current_player_, "current_player");
    // The agent's visibility is recomputed at the start of its own turn, as well as at each new
    // round.
    if (&current == estate_agent_) update_agent_visibility();
    calculate_possible_moves(current);
    if (!current.possible_moves()->empty()) {
        state_ = play_state;
    } else if (&current == estate_agent_) {
        state_ = agent_stuck;
    } else {
        current.displayer().display_after_move();
        next_turn();
        if (!is_game_over()) state_ = prepare_state;
    }
}

void GAME::play() {
    PLAYER& current = support::attached(current_player_, "current_player");
    current.play(place_);
    set_selected_place(nullptr);
    // Without a next move the state stays play_state, so play runs again, for instance after a
    // human's later click.
    if (current.next_move()) state_ = move_state;
}

void GAME::move() {
    PLAYER& current = support::attached(current_player_, "current_player");
    current.move();
    // is_occupied skips the agent, so a seeker may step onto the agent's place; that is the catch.
    if (&current != estate_agent_ && current.location() == estate_agent_->location()) {
        state_ = agent_caught;
        // The turn does not pass, but the catcher is the player who moved.
        last_player_ = current_player_;
    } else {
        // Set before next_turn, which requires prepare_state.
        state_ = prepare_state;
        next_turn();
    }
}

void GAME::next_turn() {
    require_prepare_state();
    support::require(!players_.empty(), "players_exist");
    last_player_ = current_player_;
    // Cycles 1..count: with 4 players, 0→1, 1→2, 4→1.
    current_player_index_ = current_player_index_ % player_count() + 1;
    current_player_ = &player(current_player_index_);
    if (current_player_index_ == 1) {
        ++current_round_number_;
        update_agent_visibility();
        // Reaching escape_round ends the game at the start of that round, before anyone moves.
        if (current_round_number_ == escape_round) state_ = agent_escapes;
    }
}

void GAME::update_agent_visibility() {
    require_prepare_state();
    ESTATE_AGENT& agent = support::attached(estate_agent_, "estate_agent");
    const bool revealed = checkpoints_.contains(current_round_number_);
    if (revealed) agent.set_last_estate_agent_location();
    // Outside seek mode the agent is always shown. In seek mode it is shown only in checkpoint
    // rounds.
    agent.agent_displayer().set_visible(game_mode_ != seek_game || revealed);
}

void GAME::calculate_possible_moves(PLAYER& a_player) {
    support::require(city_ != nullptr, "city_exists");
    PLACE* here = &support::attached(a_player.location(), "player_location");
    std::vector<MOVE> list;
    for (LINK* link : city_->transport_network().outgoing_links(here)) {
        if (!PLAYER::is_valid_type(link->type())) continue;
        if (!a_player.enough_tickets(link->type())) continue;
        // When the first stop is occupied the two-stop tram ride through it is skipped too,
        // because continue comes first.
        if (is_occupied(link->other_end(here))) continue;
        list.emplace_back(link);
        std::unique_ptr<LINK> ride = two_station_tram_link(here, link);
        // The ride is a new link owned by the move, offered only if its end is free.
        if (ride != nullptr && !is_occupied(ride->other_end(here))) list.emplace_back(std::move(ride));
    }
    a_player.set_possible_moves(std::move(list));
    support::ensure(a_player.possible_moves().has_value(), "linked_list_created");
}

bool GAME::is_occupied(const PLACE* a_place) const {
    support::require(a_place != nullptr, "location_not_void");
    // Starts at 1 so the agent's place never counts as occupied.
    for (std::size_t i = 1; i < players_.size(); ++i) {
        if (players_[i]->location() == a_place) return true;
    }
    return false;
}

// Builds a tram ride two stops along the link's line. Example: on a line A-B-C-D, starting at B on
// link B-C, the chain that has C-D right after B-C gives D. In the reverse chain the link after
// C-B is B-A, which does not touch C, so it gives nothing. If both chains qualify, the later one
// wins.
std::unique_ptr<LINK> GAME::two_station_tram_link(PLACE* a_origin, LINK* a_link) const {
    support::require(a_origin != nullptr, "origin_exists");
    support::require(a_link != nullptr, "a_link_exists");
    support::require(a_link->has(a_origin), "a_link_from_origin");
    if (a_link->type() != LINK::tram_type() || a_link->line() == nullptr) return nullptr;
    PLACE* next = a_link->other_end(a_origin);
    PLACE* second = nullptr;
    LINE& line = *a_link->line();
    for (ONE_WAY_LINE* chain : {&line.ne_to_sw_line(), &line.sw_to_ne_line()}) {
        // A line of directed links leaves one chain empty: no ride there.
        if (chain->is_empty() || chain->last_link() == a_link) continue;
        chain->start();
        chain->search_link_forth(a_link);
        // after() true means a_link is not in this chain, or it has no next link.
        if (chain->after()) continue;
        chain->forth();
        if (chain->after()) continue;
        LINK* candidate = chain->link_for_iteration();
        if (candidate->has(next)) second = candidate->other_end(next);
    }
    // A line that loops back to the origin gives no ride.
    if (second == nullptr || second == a_origin) return nullptr;
    auto result = std::make_unique<LINK>(LINK::tram_type(), false, a_origin, second);
    support::ensure(result->type() == LINK::tram_type(), "result_is_tram_link");
    support::ensure(result->from_place() == a_origin, "result_starts_in_origin");
    support::ensure(result->to_place() != next, "result_has_other_destination");
    return result;
}

std::string GAME::print_seeker_locations() const {
    std::string result;
    // Index 0 is the agent; only seekers are listed.
    for (std::size_t i = 1; i < players_.size(); ++i) result += players_[i]->displayer().print_location();
    return result;
}

void GAME::display_states() {
    const PLAYER& current = support::attached(current_player_, "current_player");
    info_text_ += "Round: " + std::to_string(current_round_number_) + "\n";
    info_text_ += "Play: " + current.name() + "\n\n";
    info_text_ += "Nestseekers: \n" + print_seeker_locations();
}

void GAME::display_before_prepare() {
    info_text_.clear();
    display_states();
    ESTATE_AGENT& agent = support::attached(estate_agent_, "estate_agent");
    // The agent's place appears only when visible, unlike the end screen, which always shows it.
    if (agent.agent_displayer().visible()) info_text_ += "\nEstate agent: \n" + agent.displayer().print_location();
}

void GAME::display_end_game() {
    info_text_.clear();
    switch (state_) {
        case agent_caught:
            info_text_ += "Estate agent was found in round " + std::to_string(current_round_number_) + "\n\n";
            break;
        case agent_stuck:
            info_text_ += "Estate agent was encircled in round " + std::to_string(current_round_number_) + "\n\n";
            break;
        case agent_escapes: info_text_ += "Estate agent escaped! \n\n"; break;
        // Any state other than the three endings is reported as a quit.
        default: info_text_ += "Quit game\n"; break;
    }
    display_states();
    ESTATE_AGENT& agent = support::attached(estate_agent_, "estate_agent");
    info_text_ += "\nEstate agent: \n" + agent.displayer().print_location();
}

}  // namespace nestseek
