// Plays a whole game between computer players, without pauses, and prints
// the game's texts: the end text always, every turn's text with --turns.
//
//   playgame [--map FILE] [--seed N] [--seekers K] [--turns] [--moves]
//            [--picture FILE.png [--images DIR]]
//
// --map FILE    the city of that map file (default: the sample town built
//               in code)
// --seed N      start places from N (default: the millisecond of the day)
// --seekers K   number of Nestseekers, 1 to 8 (default 3)
// --turns       print the text before every turn
// --moves       print the agent's move log at the end
// --picture F   draw the map with the players at the end into F (offscreen)
// --images DIR  the players' pictures (default: "images" of the working
//               directory)
#include "client/constants/main_window_constants.hpp"
#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "display/integer_rectangle.hpp"
#include "drawing/drawable_list.hpp"
#include "drawing/map_canvas.hpp"
#include "game/game.hpp"
#include "game/map/map_player_figures.hpp"
#include "maploader/displayer_map_settings.hpp"
#include "game/game_runner.hpp"
#include "maploader/map_file.hpp"
#include "game/player.hpp"
#include "game/player_displayer.hpp"
#include "game/sample_city.hpp"
#include "model/city.hpp"
#include "support/failure_trace.hpp"

#include <QApplication>

#include <algorithm>
#include <charconv>
#include <cstdlib>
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
    std::optional<std::string> picture;
    std::optional<std::string> images;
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
        } else if (a == "--picture" && has_value) {
            o.picture = argv[++i];
        } else if (a == "--images" && has_value) {
            o.images = argv[++i];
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

// The whole city with a margin (wider on the right, for the names), one
// map unit per pixel.
bool save_picture(const CITY& city, MAP_CANVAS& canvas, const std::shared_ptr<DRAWABLE_LIST>& list,
                  const std::string& file) {
    const INTEGER_RECTANGLE box = dynamic_cast<const CITY_DISPLAYER&>(*city.displayer()).bounding_box();
    const int margin = 40;
    const int width = std::clamp(box.right() - box.left() + 4 * margin, 1, 4000);
    const int height = std::clamp(box.bottom() - box.top() + 2 * margin, 1, 4000);
    canvas.set_size(width, height);
    canvas.set_visible_area(REAL_RECTANGLE::make_from_reals(
        static_cast<float>(box.left() - margin), static_cast<float>(-margin), static_cast<float>(box.left() - margin + width),
        static_cast<float>(height - margin)));
    canvas.draw_all_items(list);
    return canvas.image().save(QString::fromStdString(file), "PNG");
}

int run(int argc, char** argv) {
    const std::optional<options> o = parse(argc, argv);
    if (!o) {
        std::cerr << "usage: playgame [--map FILE] [--seed N] [--seekers 1-8] [--turns] [--moves] "
                     "[--picture FILE.png [--images DIR]]\n";
        return 2;
    }
    // The map is drawn only for a picture, offscreen.
    std::unique_ptr<QApplication> app;
    std::shared_ptr<DRAWABLE_LIST> list;
    std::shared_ptr<CONCRETE_DISPLAYER_FACTORY> displayers;
    std::unique_ptr<MAP_CANVAS> canvas;
    if (o->picture) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
        list = std::make_shared<DRAWABLE_LIST>();
        displayers = std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list);
        canvas = std::make_unique<MAP_CANVAS>();
    }
    std::shared_ptr<CITY> city;
    if (o->map) {
        std::shared_ptr<MAP_DISPLAY_SETTINGS> settings;
        if (list) settings = std::make_shared<DISPLAYER_MAP_SETTINGS>(list);
        auto loaded = load_map_city(*o->map, displayers, settings);
        if (const std::string* message = std::get_if<std::string>(&loaded)) {
            std::cerr << *message << "\n";
            return 1;
        }
        city = std::get<std::shared_ptr<CITY>>(loaded);
    } else {
        city = make_sample_city(7, displayers);
    }
    GAME game;
    game.set_city(city.get());
    game.set_game_mode(GAME::demo_game);
    game.set_number_of_seekers(o->seekers);
    game.set_random_seed(o->seed);
    if (o->picture) {
        dynamic_cast<CITY_DISPLAYER&>(*city->displayer()).build();
        game.set_player_figures_factory(std::make_shared<MAP_PLAYER_FIGURES_FACTORY>(
            list, canvas.get(), o->images ? *o->images : MAIN_WINDOW_CONSTANTS::image_directory(),
            MAIN_WINDOW_CONSTANTS::image_extension()));
    }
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
    if (o->picture) {
        if (game.state() == GAME::agent_caught || game.state() == GAME::agent_stuck) {
            game.estate_agent()->agent_displayer().show();
        }
        if (!save_picture(*city, *canvas, list, *o->picture)) {
            std::cerr << "Could not write the picture " << *o->picture << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return support::run_program("playgame", [&] { return run(argc, argv); });
}
