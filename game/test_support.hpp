// Test helpers: small cities built in code, players put where a test wants
// them, and a driver that plays turns by clicking named places.
#pragma once

#include "game/game.hpp"
#include "game/player.hpp"
#include "game/player_displayer.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/coordinate.hpp"
#include "model/displayer_factory.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "maploader/map_file.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace nestseek_test {

using namespace nestseek;

class city_builder {
public:
    explicit city_builder(const std::string& name = "Test City",
                          std::shared_ptr<DISPLAYER_FACTORY> displayers = nullptr) {
        factory_.set_displayer_factory(std::move(displayers));
        factory_.build_city(name);
        city_ = factory_.city();
    }
    CITY* city() const { return city_; }
    std::shared_ptr<CITY> shared_city() const { return factory_.shared_city(); }

    PLACE* place(const std::string& name, int x = 0, int y = 0) {
        factory_.build_place(name, city_);
        PLACE* p = factory_.place();
        p->set_position(std::make_shared<COORDINATE>(x, y));
        return p;
    }
    LINE* line(const std::string& name, const std::string& type) {
        factory_.build_line(name, type, city_);
        return factory_.line();
    }
    LINK* link(const std::string& a, const std::string& b, LINE* line, bool directed = false) {
        factory_.build_link(a, b, directed, city_, line);
        return factory_.link();
    }
    // A one-link line of its own.
    LINK* single(const std::string& type, const std::string& a, const std::string& b) {
        return link(a, b, line(type + " " + a + "-" + b, type));
    }
    PLACE* at(const std::string& name) const { return city_->places().item(name); }

private:
    CITY_FACTORY factory_;
    CITY* city_ = nullptr;
};

// Begins a game on the city with the agent at "Hauptbahnhof" moved to
// agent_at (and seen there last) and the Nestseekers at the named places.
inline void begin(GAME& game, const city_builder& c, int mode, const std::string& agent_at,
                  const std::vector<std::string>& seekers_at, bool computer_agent, bool computer_seekers,
                  PLAYER_FIGURES_FACTORY* figures = nullptr) {
    game.set_city(c.city());
    game.set_game_mode(mode);
    std::vector<std::unique_ptr<PLAYER>> players;
    auto agent = std::make_unique<ESTATE_AGENT>(computer_agent, c.at("Hauptbahnhof"), figures);
    agent->set_location(c.at(agent_at));
    agent->set_last_estate_agent_location();
    agent->displayer().update_pixmap();
    ESTATE_AGENT* a = agent.get();
    players.push_back(std::move(agent));
    int i = 1;
    for (const std::string& s : seekers_at) {
        players.push_back(std::make_unique<NESTSEEKER>(c.at(s), a, computer_seekers, "Seeker " + std::to_string(i++),
                                                       figures));
    }
    game.begin_game(std::move(players));
}

// The possible moves as "type far-end" texts.
inline std::vector<std::string> describe(const PLAYER& p) {
    std::vector<std::string> out;
    for (const MOVE& m : *p.possible_moves()) out.push_back(m.type() + " " + m.other_end(p.location())->name());
    return out;
}

// One whole turn as the client would run it: the current player is
// prepared and, when it can move, clicks the named place (ignored by a
// computer player; a human without a named place clicks the far end of its
// first possible move) and moves. Returns false when the turn ended
// without a move (a stuck player or a game over).
inline bool play_turn(GAME& game, const std::string& click = "") {
    EXPECT_EQ(game.state(), GAME::prepare_state);
    game.display_before_prepare();
    game.current_player()->displayer().display_before_prepare();
    game.prepare();
    if (game.state() != GAME::play_state) return false;
    game.current_player()->displayer().display_before_move();
    PLAYER& p = *game.current_player();
    if (!click.empty()) {
        game.set_selected_place(game.city()->places().item(click));
    } else if (p.brain().is_human()) {
        game.set_selected_place(p.possible_moves()->front().other_end(p.location()));
    }
    game.play();
    EXPECT_EQ(game.state(), GAME::move_state) << "no move to " << click;
    if (game.state() != GAME::move_state) return false;
    game.move();
    game.last_player()->displayer().display_after_move();
    return true;
}

// A map the game offers, from the source tree's data folder; null (and a
// test failure) when it does not load.
inline std::shared_ptr<CITY> shipped_map(const std::string& file) {
    auto loaded = load_map_city(support::source_dir() + "/data/" + file);
    if (const auto* message = std::get_if<std::string>(&loaded)) {
        ADD_FAILURE() << *message;
        return nullptr;
    }
    return std::get<std::shared_ptr<CITY>>(loaded);
}

}  // namespace nestseek_test
