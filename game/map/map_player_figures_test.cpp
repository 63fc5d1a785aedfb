// The players on an offscreen map: picture and turn marker positions,
// marking a human player's reachable places, the hidden agent, defeat.
#include "game/map/map_player_figures.hpp"

#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "display/place_displayer.hpp"
#include "drawing/drawable_circle.hpp"
#include "drawing/drawable_icon.hpp"
#include "drawing/drawable_list.hpp"
#include "drawing/drawable_text.hpp"
#include "drawing/map_canvas.hpp"
#include "game/game_runner.hpp"
#include "maploader/map_file.hpp"
#include "game/test_support.hpp"
#include "maploader/displayer_map_settings.hpp"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <variant>
#include "support/test_paths.hpp"

namespace nestseek_test {
namespace {

// Players' pictures are loaded from the images folder under the source tree; a test further down
// gives the factory a folder that does not exist instead.
std::string images_directory() {
    return support::source_dir() + "/images";
}

// Hauptbahnhof (100, 50) with a tram line to A (300, 50) and on to B
// (500, 50), a bus to A as well, a bus from Hauptbahnhof to C (100, 250);
// the Nestseekers' island S1 (600, 400) - S2 (700, 400), and S3 alone.
class players_on_the_map : public ::testing::Test {
protected:
    // Members are built in declaration order, so the list exists before the city builder's
    // displayer factory and the figures factory take it; place drawables, player pictures and turn
    // markers all share this one list, which occurrences and index_of read.
    players_on_the_map()
        : list(std::make_shared<DRAWABLE_LIST>()),
          c("Map Town", std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list)),
          figures(list, &canvas, images_directory()) {
        c.place("Hauptbahnhof", 100, 50);
        c.place("A", 300, 50);
        c.place("B", 500, 50);
        c.place("C", 100, 250);
        c.place("S1", 600, 400);
        c.place("S2", 700, 400);
        c.place("S3", 700, 100);
        LINE* t = c.line("Tram", "tram");
        c.link("Hauptbahnhof", "A", t);
        c.link("A", "B", t);
        c.single("bus", "Hauptbahnhof", "A");
        c.single("bus", "Hauptbahnhof", "C");
        c.single("bus", "S1", "S2");
        // build runs once every place and link exists, so the place displayers that the tests cast
        // and query are in place.
        dynamic_cast<CITY_DISPLAYER&>(*c.city()->displayer()).build();
        canvas.set_size(800, 500);
        // With an 800 by 500 canvas showing the area 0..800 by 0..500, one map unit is one pixel,
        // so the pixel probes below line up with map coordinates.
        canvas.set_visible_area(REAL_RECTANGLE::make_from_reals(0, 0, 800, 500));
    }
    // dynamic_cast on a reference throws std::bad_cast when the displayer is of another type, so a
    // wrong factory fails at once.
    PLACE_DISPLAYER& place_displayer(const std::string& name) {
        return dynamic_cast<PLACE_DISPLAYER&>(*c.at(name)->displayer());
    }
    static MAP_PLAYER_FIGURES& map_figures(const PLAYER& p) {
        return dynamic_cast<MAP_PLAYER_FIGURES&>(p.displayer().figures());
    }
    // 0 means the figure is off the map and 1 that it is drawn once; more than 1 would mean it was
    // added twice.
    std::size_t occurrences(const std::shared_ptr<DRAWABLE_OBJECT>& f) const { return list->occurrences(f.get()); }
    // Places are checked in a fixed order, so the result can be compared with a vector such as
    // {"A", "B", "C"} without sorting.
    std::vector<std::string> marked_places() {
        std::vector<std::string> out;
        for (const char* n : {"Hauptbahnhof", "A", "B", "C", "S1", "S2", "S3"}) {
            if (place_displayer(n).marked()) out.push_back(n);
        }
        return out;
    }

    std::shared_ptr<DRAWABLE_LIST> list;
    city_builder c;
    MAP_CANVAS canvas;
    MAP_PLAYER_FIGURES_FACTORY figures;
};

// Player 2 is the Nestseeker at S1 (600, 400): the 32 by 32 picture's corner lies half a width
// left of and half a height below the place, 600 - 16 = 584 and 400 + 16 = 416, and the red turn
// marker stays off the list until the player is marked.
TEST_F(players_on_the_map, the_picture_is_centred_and_the_circle_spans_its_diagonal) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S1"}, true, true, &figures);
    const MAP_PLAYER_FIGURES& seeker = map_figures(game.player(2));
    ASSERT_EQ(seeker.pic()->size(), QSize(32, 32));
    EXPECT_EQ(seeker.pixmap()->position(), REAL_COORDINATE(584, 416));
    EXPECT_EQ(occurrences(seeker.pixmap()), 1u);
    EXPECT_EQ(seeker.circle()->diameter(), 46);  // ceiling of 32 * sqrt 2
    EXPECT_EQ(seeker.circle()->color(), (COLOR{255, 0, 0}));
    EXPECT_EQ(occurrences(seeker.circle()), 0u);
    EXPECT_EQ(player_picture(game.player(2).displayer()), seeker.pic());
}

TEST_F(players_on_the_map, an_odd_sized_picture_keeps_its_half_pixel) {
    auto odd = std::make_shared<QImage>(33, 21, QImage::Format_ARGB32);
    // picture_corner keeps fractions: A is at (300, 50), so a 33 by 21 picture gives 300 - 16.5 =
    // 283.5 and 50 + 10.5 = 60.5.
    EXPECT_EQ(MAP_PLAYER_FIGURES::picture_corner(*c.at("A"), *odd), REAL_COORDINATE(283.5f, 60.5f));
}

TEST_F(players_on_the_map, one_turn_marker_however_often_it_is_shown) {
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S1"}, true, true, &figures);
    PLAYER_DISPLAYER& d = game.player(2).displayer();
    const auto& circle = map_figures(game.player(2)).circle();
    // The marker is taken off first; showing the player twice must then leave it in the list once,
    // centred on the place itself rather than at the picture's corner.
    d.unmark_player();
    EXPECT_EQ(occurrences(circle), 0u);
    d.display_before_prepare();
    d.display_before_prepare();
    EXPECT_EQ(occurrences(circle), 1u);
    EXPECT_EQ(circle->center(), REAL_COORDINATE(600, 400));
}

TEST_F(players_on_the_map, a_humans_reachable_places_are_marked_once_and_unmarked_after_the_move) {
    GAME game;
    // In a versus game player 1 is the estate agent; the game and the player are shown before
    // prepare, and display_before_move then marks the places reachable from Hauptbahnhof.
    begin(game, c, GAME::versus_game, "Hauptbahnhof", {"S1"}, false, false, &figures);
    PLAYER& agent = game.player(1);
    game.display_before_prepare();
    agent.displayer().display_before_prepare();
    game.prepare();
    agent.displayer().display_before_move();
    // A by tram and by bus, B by the two-stop ride, C by bus.
    EXPECT_EQ(marked_places(), (std::vector<std::string>{"A", "B", "C"}));
    for (const char* n : {"A", "B", "C"}) {
        for (const auto& f : place_displayer(n).marked_representation()) EXPECT_EQ(occurrences(f), 1u) << n;
    }
    // A second display_before_move must not add the marking drawables again.
    agent.displayer().display_before_move();
    for (const auto& f : place_displayer("A").marked_representation()) EXPECT_EQ(occurrences(f), 1u);
    // After the move to C (100, 250) the markings are gone and the picture stands at 100 - 16 =
    // 84, 250 + 16 = 266.
    game.set_selected_place(c.at("C"));
    game.play();
    game.move();
    agent.displayer().display_after_move();
    EXPECT_TRUE(marked_places().empty());
    EXPECT_EQ(map_figures(agent).pixmap()->position(), REAL_COORDINATE(84, 266));
    EXPECT_EQ(occurrences(map_figures(agent).circle()), 0u);
}

TEST_F(players_on_the_map, a_computers_reachable_places_are_never_marked) {
    GAME game;
    // In a demo game both sides are computer players, so no place is marked, neither after a whole
    // turn nor during the steps of the next one.
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S1"}, true, true, &figures);
    ASSERT_TRUE(play_turn(game));
    EXPECT_TRUE(marked_places().empty());
    game.display_before_prepare();
    game.current_player()->displayer().display_before_prepare();
    game.prepare();
    game.current_player()->displayer().display_before_move();
    EXPECT_TRUE(marked_places().empty());
}

TEST_F(players_on_the_map, clearing_takes_markings_and_the_picture_off) {
    GAME game;
    begin(game, c, GAME::versus_game, "Hauptbahnhof", {"S1"}, false, false, &figures);
    PLAYER& agent = game.player(1);
    agent.displayer().display_before_prepare();
    game.prepare();
    agent.displayer().display_before_move();
    ASSERT_FALSE(marked_places().empty());
    // clear_markings takes off only the place markings, leaving the picture in the list; clear
    // then takes the picture off as well.
    agent.displayer().clear_markings();
    EXPECT_TRUE(marked_places().empty());
    EXPECT_EQ(occurrences(map_figures(agent).pixmap()), 1u);
    EXPECT_EQ(occurrences(map_figures(agent).circle()), 0u);
    agent.displayer().clear();
    EXPECT_EQ(occurrences(map_figures(agent).pixmap()), 0u);
}

TEST_F(players_on_the_map, the_hidden_agent_stays_where_it_was_last_seen) {
    GAME game;
    // In seek mode the agent starts hidden, and showing it puts its turn marker on its start,
    // Hauptbahnhof (100, 50).
    begin(game, c, GAME::seek_game, "Hauptbahnhof", {"S1"}, true, false, &figures);
    PLAYER& agent = game.player(1);
    const MAP_PLAYER_FIGURES& f = map_figures(agent);
    ASSERT_FALSE(game.estate_agent()->agent_displayer().visible());
    agent.displayer().display_before_prepare();
    EXPECT_EQ(f.circle()->center(), REAL_COORDINATE(100, 50));
    game.prepare();
    game.play();
    game.move();
    agent.displayer().display_after_move();
    // After one hidden move the agent is elsewhere, yet its picture still stands at Hauptbahnhof's
    // corner, 100 - 16 = 84 and 50 + 16 = 66.
    ASSERT_NE(agent.location(), c.at("Hauptbahnhof"));
    EXPECT_EQ(f.pixmap()->position(), REAL_COORDINATE(84, 66));
    EXPECT_EQ(game.estate_agent()->agent_displayer().agent_moves().find(';'), std::string::npos);
    // Caught or encircled: shown at its true place.
    game.estate_agent()->agent_displayer().show();
    const COORDINATE& at = *agent.location()->position();
    EXPECT_EQ(f.pixmap()->position(), REAL_COORDINATE(at.x() - 16.0f, at.y() + 16.0f));
}

TEST_F(players_on_the_map, in_a_revealed_round_of_seek_the_picture_stays_where_it_was_revealed) {
    GAME game;
    begin(game, c, GAME::seek_game, "Hauptbahnhof", {"S1"}, true, false, &figures);
    ESTATE_AGENT& agent = *game.estate_agent();
    ESTATE_AGENT_DISPLAYER& d = agent.agent_displayer();
    // With no tickets the seeker cannot move, so only the agent advances; turns are played until
    // round 3, where the test expects the agent to be visible.
    game.player(2).set_tickets(0, 0, 0);  // the seeker only loses its turns
    while (game.current_round_number() < 3) play_turn(game);
    ASSERT_TRUE(d.visible());
    PLACE* revealed = agent.location();
    ASSERT_EQ(agent.last_estate_agent_location(), revealed);
    d.display_before_prepare();
    game.prepare();
    game.play();
    game.move();
    d.display_after_move();
    const MAP_PLAYER_FIGURES& f = map_figures(agent);
    // The picture stays at the corner of the revealed place, while the turn marker shown by
    // mark_player is centred on the agent's true current place.
    EXPECT_EQ(f.pixmap()->position(), MAP_PLAYER_FIGURES::picture_corner(*revealed, *f.pic()));
    d.mark_player();
    EXPECT_EQ(f.circle()->center(), SHARED_DISPLAYER::real_coordinate(agent.location()->position().get()));
    EXPECT_EQ(d.agent_moves().substr(0, d.agent_moves().find('\n')).find(';'), std::string::npos);
}

TEST_F(players_on_the_map, the_defeat_circle_stays_above_the_pictures_until_taken_off) {
    GAME game;
    // Two Nestseekers on one place: the first one's picture lies under the
    // second one's until the first is defeated.
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S3", "S3"}, true, true, &figures);
    canvas.draw_all_items(list);
    // The probe lies 25 map units right of S3, one pixel per unit here; dark_near looks at it and
    // its eight neighbours.
    const QPoint edge = canvas.to_pixel(REAL_COORDINATE(725, 100));
    // The thin ring is drawn smoothed: grey rather than black.
    const auto dark_near = [&] {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                // A grey value below 160 counts as dark, which the smoothed ring reaches while the
                // empty map around the probe does not.
                if (qGray(canvas.image().pixel(edge.x() + dx, edge.y() + dy)) < 160) return true;
            }
        }
        return false;
    };
    ASSERT_FALSE(dark_near());
    const MAP_PLAYER_FIGURES& under = map_figures(game.player(2));
    const MAP_PLAYER_FIGURES& over = map_figures(game.player(3));
    ASSERT_LT(list->index_of(under.pixmap().get()), list->index_of(over.pixmap().get()));
    const std::size_t figures_before = list->count();
    // animate_defeat must draw on the canvas itself, since dark_near reads the image before any
    // draw_all_items or refresh.
    game.player(2).displayer().animate_defeat();
    EXPECT_TRUE(dark_near());  // at once, without a redraw
    ASSERT_NE(under.defeat(), nullptr);
    EXPECT_EQ(under.defeat()->diameter(), MAP_PLAYER_FIGURES::defeat_diameter);
    // The defeat circle is appended, so it is last in the list and above every picture, and the
    // defeated player's picture is moved above the other one.
    EXPECT_EQ(list->count(), figures_before + 1);
    EXPECT_EQ(list->index_of(under.defeat().get()), list->count() - 1);
    EXPECT_GT(list->index_of(under.pixmap().get()), list->index_of(over.pixmap().get()));
    canvas.refresh();
    EXPECT_TRUE(dark_near());
    // A second animation keeps one circle.
    game.player(2).displayer().animate_defeat();
    EXPECT_EQ(list->count(), figures_before + 1);
    // clear_defeat removes the circle from the list and from the picture.
    game.player(2).displayer().clear_defeat();
    EXPECT_EQ(under.defeat(), nullptr);
    EXPECT_EQ(list->count(), figures_before);
    canvas.refresh();
    EXPECT_FALSE(dark_near());
    // Clearing the player takes its circle off as well.
    game.player(2).displayer().animate_defeat();
    // animate_defeat adds one drawable and clear removes both the circle and the picture, so the
    // list ends one below figures_before.
    game.player(2).displayer().clear();
    EXPECT_EQ(list->count(), figures_before - 1);
    canvas.refresh();
    EXPECT_FALSE(dark_near());
}

// A name next to a player's picture reads as it does without the picture,
// at the smallest, the first and the largest zoom the buttons reach: the
// pictures lie under the names, which stand on their light plates.
TEST_F(players_on_the_map, a_name_next_to_a_picture_stays_readable_at_every_zoom) {
    const DRAWABLE_TEXT& name = *place_displayer("S1").label();
    // Dark pixels of the name's letters, with the view centred on S1.
    const auto dark_in_name = [&](float zoom) {
        // The area is 800 * zoom by 500 * zoom around S1 on the 800 by 500 canvas, so 1.0 is the
        // fixture's own scale and 2.0 shows four times the area.
        canvas.set_visible_area(
            REAL_RECTANGLE::make_from_reals(600 - 400 * zoom, 400 - 250 * zoom, 600 + 400 * zoom, 400 + 250 * zoom));
        canvas.draw_all_items(list);
        const QPoint corner = canvas.to_pixel(name.position());
        int dark = 0;
        // The box covers the text's width and its height plus three rows; a pixel with grey below
        // 60 counts as part of a letter.
        for (int y = corner.y(); y < corner.y() + name.text_height() + 3; ++y) {
            for (int x = corner.x(); x < corner.x() + name.text_width(); ++x) {
                if (qGray(canvas.image().pixel(x, y)) < 60) ++dark;
            }
        }
        return dark;
    };
    const std::vector<float> zooms = {0.2f, 1.0f, 2.0f};
    std::vector<int> alone;
    // The counts without players are taken before any game begins, so no picture is in the list
    // yet.
    for (float z : zooms) alone.push_back(dark_in_name(z));
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S1"}, true, true, &figures);
    const MAP_PLAYER_FIGURES& seeker = map_figures(game.player(2));
    ASSERT_LT(list->index_of(seeker.pixmap().get()), list->index_of(&name));
    for (std::size_t i = 0; i < zooms.size(); ++i) {
        EXPECT_GE(alone[i], 15) << "zoom " << zooms[i];
        // The tolerance is an eighth of the lone count in integer division: 40 dark pixels alone
        // allow 35 to 45.
        EXPECT_NEAR(dark_in_name(zooms[i]), alone[i], alone[i] / 8) << "zoom " << zooms[i];
    }
    // So it stays when the player is defeated there (the black defeat
    // circle only adds dark pixels).
    game.player(2).displayer().animate_defeat();
    EXPECT_LT(list->index_of(seeker.pixmap().get()), list->index_of(&name));
    // After the defeat only a lower bound is checked, since the black circle may add dark pixels.
    EXPECT_GE(dark_in_name(2.0f), alone[2] - alone[2] / 8);
}

TEST_F(players_on_the_map, a_missing_picture_draws_nothing_and_breaks_nothing) {
    // With a picture folder that does not exist, the picture is a null image; drawing, showing and
    // refreshing must still run, and the turn marker, sized from the picture's diagonal, gets a
    // diameter of 0.
    MAP_PLAYER_FIGURES_FACTORY elsewhere(list, &canvas, "/nonexistent/pictures");
    GAME game;
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S3"}, true, true, &elsewhere);
    EXPECT_TRUE(map_figures(game.player(2)).pic()->isNull());
    canvas.draw_all_items(list);
    game.player(2).displayer().display_before_prepare();
    canvas.refresh();
    EXPECT_EQ(map_figures(game.player(2)).circle()->diameter(), 0);
}

TEST_F(players_on_the_map, players_of_a_replaced_game_leave_the_map) {
    GAME game;
    // The first game has three players with pictures, and showing player 2 adds its turn marker; a
    // count one lower after a two-player game is what results when the three old pictures and the
    // marker leave and two new pictures come in.
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S1", "S3"}, true, true, &figures);
    const std::size_t with_players = list->count();
    game.player(2).displayer().display_before_prepare();
    begin(game, c, GAME::demo_game, "Hauptbahnhof", {"S2"}, true, true, &figures);
    EXPECT_EQ(list->count(), with_players - 1);
}

}  // namespace
}  // namespace nestseek_test

namespace nestseek_test {
namespace {

// Whole Demo games on the little harbour map, drawn offscreen: at every
// turn each picture stands on its player's place, and at the end no turn
// marker and no mark is left, and every picture is on the map once.
TEST(players_on_the_harbour_map, follow_their_players_through_whole_games) {
    const std::string map = support::source_dir() + "/data/harbor_little_city.xml";
    auto list = std::make_shared<DRAWABLE_LIST>();
    auto loaded = load_map_city(map, std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list),
                                std::make_shared<DISPLAYER_MAP_SETTINGS>(list));
    // ASSERT_TRUE streams its message only on failure, so std::get<std::string> runs only when the
    // variant holds the loader's message.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<CITY>>(loaded)) << std::get<std::string>(loaded);
    const std::shared_ptr<CITY> city = std::get<std::shared_ptr<CITY>>(loaded);
    dynamic_cast<CITY_DISPLAYER&>(*city->displayer()).build();
    MAP_CANVAS canvas;
    // One figures factory and one drawable list serve every seed.
    auto figures = std::make_shared<MAP_PLAYER_FIGURES_FACTORY>(list, &canvas, images_directory());
    // True when the picture's corner equals picture_corner for the player's current place and
    // picture.
    const auto picture_at = [](const PLAYER& p) {
        const auto& f = dynamic_cast<const MAP_PLAYER_FIGURES&>(p.displayer().figures());
        return f.pixmap()->position() == MAP_PLAYER_FIGURES::picture_corner(*p.location(), *f.pic());
    };
    // Twenty seeds with five Nestseekers each give different games on the same map.
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        GAME game;
        game.set_city(city.get());
        game.set_game_mode(GAME::demo_game);
        game.set_number_of_seekers(5);
        game.set_random_seed(seed);
        game.set_player_figures_factory(figures);
        // start_game returns an empty optional when the game starts; a value would be its error.
        ASSERT_FALSE(game.start_game().has_value());
        // play_to_end calls the lambda at each turn, and at every one each player's picture must
        // stand at its place.
        play_to_end(game, [&](const GAME& g) {
            for (const auto& p : g.players()) EXPECT_TRUE(picture_at(*p)) << p->name() << ", seed " << seed;
        });
        // After the end, each picture is in the list once and no turn marker is.
        for (const auto& p : game.players()) {
            const auto& f = dynamic_cast<const MAP_PLAYER_FIGURES&>(p->displayer().figures());
            EXPECT_EQ(list->occurrences(f.pixmap().get()), 1u) << p->name();
            EXPECT_EQ(list->occurrences(f.circle().get()), 0u) << p->name();
        }
        for (const auto& [name, place] : city->places()) {
            EXPECT_FALSE(dynamic_cast<PLACE_DISPLAYER&>(*place->displayer()).marked()) << name;
        }
    }
}

}  // namespace
}  // namespace nestseek_test

namespace nestseek_test {
namespace {

// How the place names are shown around the marking of the moves.
enum class names_step {
    kept,               // on from the start
    toggled_after,      // off and on again while the moves are ringed
    shown_after,        // off while the moves are ringed, then on
};

// One table row: the map file under data, the place the agent should be offered, the zoom to reach
// with the buttons, and how the names are switched.
struct offered_move_case {
    const char* map;
    const char* place;
    float zoom;
    names_step names;
};

std::ostream& operator<<(std::ostream& out, const offered_move_case& c) {
    // The array is indexed by the enum's value, so its order must follow kept, toggled_after,
    // shown_after.
    static const char* const steps[] = {"names kept", "names toggled", "names shown after"};
    return out << c.map << ", " << c.place << ", zoom " << c.zoom << ", " << steps[static_cast<int>(c.names)];
}

class offered_moves_on_the_harbour_maps : public ::testing::TestWithParam<offered_move_case> {};

// A move offered to the human estate agent at Hauptbahnhof is ringed in
// full: all round the ring, and where the place's name stands on its light
// plate under the ring's upper right arc, the ring shows its own colour.
TEST_P(offered_moves_on_the_harbour_maps, the_ring_lies_above_the_name_plate) {
    const offered_move_case& k = GetParam();
    auto list = std::make_shared<DRAWABLE_LIST>();
    auto loaded = load_map_city(support::source_dir() + "/data/" + k.map,
                                std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list),
                                std::make_shared<DISPLAYER_MAP_SETTINGS>(list));
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<CITY>>(loaded)) << std::get<std::string>(loaded);
    const std::shared_ptr<CITY> city = std::get<std::shared_ptr<CITY>>(loaded);
    auto& city_displayer = dynamic_cast<CITY_DISPLAYER&>(*city->displayer());
    city_displayer.build();
    MAP_CANVAS canvas;
    canvas.set_size(600, 400);
    MAP_PLAYER_FIGURES_FACTORY figures(list, &canvas, images_directory());

    // The human agent at Hauptbahnhof, one computer Nestseeker as far away
    // as the map allows.
    PLACE* main_station = city->places().item("Hauptbahnhof");
    // far starts at Hauptbahnhof and only a strictly greater distance replaces it, so among
    // equally distant places the first one found wins.
    PLACE* far = main_station;
    const auto distance = [&](const PLACE* p) {
        return std::hypot(p->position()->x() - main_station->position()->x(),
                          p->position()->y() - main_station->position()->y());
    };
    for (const auto& [name, p] : city->places()) {
        if (distance(p) > distance(far)) far = p;
    }
    GAME game;
    game.set_city(city.get());
    game.set_game_mode(GAME::escape_game);
    std::vector<std::unique_ptr<PLAYER>> players;
    // The agent and the seeker are built by hand and handed to begin_game, with the seeker as far
    // from the agent as the map allows.
    auto agent = std::make_unique<ESTATE_AGENT>(false, main_station, &figures);
    ESTATE_AGENT* a = agent.get();
    players.push_back(std::move(agent));
    players.push_back(std::make_unique<NESTSEEKER>(far, a, true, "Seeker 1", &figures));
    game.begin_game(std::move(players));

    // For shown_after the names are off before the moves are marked and switched on afterwards;
    // for toggled_after they go off and on after the marking; kept leaves them alone.
    if (k.names == names_step::shown_after) city_displayer.hide_names();
    game.display_before_prepare();
    a->displayer().display_before_prepare();
    game.prepare();
    a->displayer().display_before_move();
    if (k.names == names_step::toggled_after) city_displayer.hide_names();
    if (k.names != names_step::kept) city_displayer.show_names();

    auto& offered = dynamic_cast<PLACE_DISPLAYER&>(*city->places().item(k.place)->displayer());
    ASSERT_TRUE(offered.marked()) << k.place << " is not offered";
    // The first marking drawable is expected to be the ring; dynamic_pointer_cast gives null
    // otherwise, which the next assertion stops at.
    const auto ring = std::dynamic_pointer_cast<DRAWABLE_CIRCLE>(offered.marked_representation().front());
    ASSERT_NE(ring, nullptr);

    // The view as the zoom buttons leave it, centred on the offered place.
    while (canvas.zoom_factor() < k.zoom) canvas.zoom_out(0.05f);
    ASSERT_NEAR(canvas.zoom_factor(), k.zoom, 0.01f);
    const REAL_COORDINATE middle = canvas.visible_area().center();
    // The view is shifted by the offset from its centre to the ring's centre, so the ring lies in
    // the middle of the image.
    canvas.go_left(ring->center().x() - middle.x());
    canvas.go_down(ring->center().y() - middle.y());
    canvas.draw_all_items(list);
    // A copy is kept because the later refreshes redraw the canvas image.
    const QImage ringed = canvas.image().copy();

    // The points of the ring's line, every 3 degrees, each a few pixels
    // across the line's width; screen rows grow downwards, so 0 to 90
    // degrees is the upper right arc.
    const QPoint centre = canvas.to_pixel(ring->center());
    // The code treats zoom_factor as map units per pixel: a diameter of 30 at zoom 2 gives a
    // radius of 7.5 pixels.
    const double radius = ring->diameter() * 0.5 / canvas.zoom_factor();
    const auto across_the_line = [&](int degrees) {
        std::vector<QPoint> points;
        const double angle = degrees * std::numbers::pi / 180.0;
        // Seven radii, from 1.5 pixels inside the line to 1.5 outside it, are sampled, so a line a
        // little off its ideal radius is still hit.
        for (double r = radius - 1.5; r <= radius + 1.5; r += 0.5) {
            points.emplace_back(static_cast<int>(std::lround(centre.x() + std::cos(angle) * r)),
                                static_cast<int>(std::lround(centre.y() - std::sin(angle) * r)));
        }
        return points;
    };
    const COLOR mark = PLACE_DISPLAYER::default_mark_color();
    // Each channel may differ from the mark colour by up to 40, which allows for smoothing at the
    // ring's edges.
    const auto ring_coloured = [&](const QPoint& p) {
        const QColor seen = ringed.pixelColor(p);
        return std::abs(seen.red() - mark.red) <= 40 && std::abs(seen.green() - mark.green) <= 40 &&
               std::abs(seen.blue() - mark.blue) <= 40;
    };

    // Where the name lies under the ring: without the ring, the picture
    // there changes when the names are switched off.
    offered.unmark();
    canvas.refresh();
    const QImage named = canvas.image().copy();
    city_displayer.hide_names();
    canvas.refresh();
    const QImage unnamed = canvas.image().copy();

    int under_the_name = 0;
    std::vector<int> missed;
    // Steps of 3 from 0 to 357 give the 120 angles the message counts; an angle is missed when
    // none of its seven points has the ring's colour in the ringed image.
    for (int degrees = 0; degrees < 360; degrees += 3) {
        const std::vector<QPoint> points = across_the_line(degrees);
        if (std::none_of(points.begin(), points.end(), ring_coloured)) missed.push_back(degrees);
        if (std::any_of(points.begin(), points.end(),
                        [&](const QPoint& p) { return named.pixel(p) != unnamed.pixel(p); })) {
            ++under_the_name;
        }
    }
    // At least two angles must cross the name, or the case would not test the ring over its name
    // plate.
    ASSERT_GE(under_the_name, 2) << "the name does not reach under the ring";
    // missed.front() is read only when the expectation fails, that is, when missed is not empty.
    EXPECT_TRUE(missed.empty()) << missed.size() << " of 120 points of the ring are not in its colour, the first at "
                                << missed.front() << " degrees";
}

// Kessness on the little map appears twice: at zoom 1 with the names kept, and at zoom 2 with them
// shown after the marking.
INSTANTIATE_TEST_SUITE_P(
    stations_and_stops, offered_moves_on_the_harbour_maps,
    ::testing::Values(offered_move_case{"harbor_little_city.xml", "Kessness", 1.0f, names_step::kept},
                      offered_move_case{"harbor_little_city.xml", "Belhithe", 1.0f, names_step::toggled_after},
                      offered_move_case{"harbor_little_city.xml", "Zeldale", 2.0f, names_step::shown_after},
                      offered_move_case{"harbor_big_city.xml", "Ulmcombe", 2.0f, names_step::kept},
                      offered_move_case{"harbor_big_city.xml", "Zeldale", 2.0f, names_step::toggled_after},
                      offered_move_case{"harbor_little_city.xml", "Kessness", 2.0f, names_step::shown_after}));

}  // namespace
}  // namespace nestseek_test
