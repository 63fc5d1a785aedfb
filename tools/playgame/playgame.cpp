// Plays a whole game between computer players, without pauses, and prints
// the game's texts: the end text always, every turn's text with --turns.
//
//   playgame [--map FILE] [--seed N] [--seekers K] [--turns] [--moves]
//
// --map FILE    the city of that map file (default: the sample town built
//               in code)
// --seed N      start places from N (default: the millisecond of the day)
// --seekers K   number of Nestseekers, 1 to 8 (default 3)
// --turns       print the text before every turn
// --moves       print the agent's move log at the end
#include "game/game.hpp"
#include "game/game_runner.hpp"
#include "game/map_city.hpp"
#include "game/player.hpp"
#include "game/player_displayer.hpp"
#include "game/sample_city.hpp"
#include "model/city.hpp"
#include "support/failure_trace.hpp"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace nestseek;

struct options {
    std::optional<std::string> map;
    std::optional<std::uint32_t> seed;
    int seekers = 3;
    bool turns = false;
    bool moves = false;
};

template <class T>
bool parse_number(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

std::optional<options> parse(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--map" && has_value) {
            o.map = argv[++i];
        } else if (a == "--seed" && has_value) {
            std::uint32_t s = 0;
            if (!parse_number(argv[++i], s)) return std::nullopt;
            o.seed = s;
        } else if (a == "--seekers" && has_value) {
            if (!parse_number(argv[++i], o.seekers) || o.seekers < 1 || o.seekers > 8) return std::nullopt;
        } else if (a == "--turns") {
            o.turns = true;
        } else if (a == "--moves") {
            o.moves = true;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

int run(int argc, char** argv) {
    const std::optional<options> o = parse(argc, argv);
    if (!o) {
        std::cerr << "usage: playgame [--map FILE] [--seed N] [--seekers 1-8] [--turns] [--moves]\n";
        return 2;
    }
    std::shared_ptr<CITY> city;
    if (o->map) {
        auto loaded = load_map_city(*o->map);
        if (const std::string* message = std::get_if<std::string>(&loaded)) {
            std::cerr << *message << "\n";
            return 1;
        }
        city = std::get<std::shared_ptr<CITY>>(loaded);
    } else {
        city = make_sample_city();
    }
    GAME game;
    game.set_city(city.get());
    game.set_game_mode(GAME::demo_game);
    game.set_number_of_seekers(o->seekers);
    game.set_random_seed(o->seed);
    if (const auto refused = game.start_game()) {
        std::cerr << *refused << "\n";
        return 1;
    }
    play_to_end(game, [&](const GAME& g) {
        if (o->turns) std::cout << g.info_text() << "\n";
    });
    std::cout << game.info_text();
    if (o->moves) {
        ESTATE_AGENT_DISPLAYER& agent = game.estate_agent()->agent_displayer();
        agent.set_visible(true);
        std::cout << "\nAgent's moves:\n" << agent.agent_moves();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return support::run_program("playgame", [&] { return run(argc, argv); });
}
