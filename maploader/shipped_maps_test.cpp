// The two maps the game offers: they load, and their network is fit to play on.
#include "maploader/city_parser.hpp"
#include "maploader/display_processors.hpp"
#include "maploader/map_test_support.hpp"
#include "maploader/recording_settings.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/test_displayers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include "support/test_paths.hpp"

using namespace nestseek;

namespace {

using support::source_dir;

bool plays(const LINK* l) {
    return l->type() == "rail" || l->type() == "tram" || l->type() == "bus";
}

struct shipped_map {
    const char* file;
    const char* city;
    std::size_t fewest_places;
    std::size_t most_places;
};

class ShippedMap : public ::testing::TestWithParam<shipped_map> {};

}  // namespace

TEST_P(ShippedMap, LoadsAndIsFitToPlayOn) {
    const shipped_map& m = GetParam();
    auto settings = std::make_shared<maploader_test::recording_settings>();
    const auto r = maploader_test::load_map(source_dir() + "/data/" + m.file,
                                            std::make_shared<nestseek_test::recording_factory>(),
                                            [settings](CITY_PARSER& p) { XML_ADAPTOR(settings).adapt_xml_registry(&p); });
    ASSERT_TRUE(r.can_process);
    ASSERT_FALSE(r.has_error) << r.message;
    const CITY& c = *r.city;
    EXPECT_EQ(c.name(), m.city);
    EXPECT_GE(c.places().count(), m.fewest_places);
    EXPECT_LE(c.places().count(), m.most_places);

    // Every place has a position, and places stand apart.
    std::vector<const PLACE*> places;
    int min_x = INT32_MAX, max_x = 0, min_y = INT32_MAX, max_y = 0;
    for (const auto& [name, p] : c.places()) {
        ASSERT_TRUE(p->has_position()) << name;
        places.push_back(p);
        min_x = std::min(min_x, p->position()->x());
        max_x = std::max(max_x, p->position()->x());
        min_y = std::min(min_y, p->position()->y());
        max_y = std::max(max_y, p->position()->y());
    }
    double closest = 1e9;
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t k = i + 1; k < places.size(); ++k)
            closest = std::min(closest, places[i]->position()->distance(*places[k]->position()));
    }
    EXPECT_GE(closest, 70.0);

    // The main station near the centre, served by rail, tram and bus.
    ASSERT_TRUE(c.has_place("Hauptbahnhof"));
    const PLACE* main = c.places().item("Hauptbahnhof");
    const double dx = main->position()->x() - (min_x + max_x) / 2.0;
    const double dy = main->position()->y() - (min_y + max_y) / 2.0;
    EXPECT_LE(std::hypot(dx, dy), 0.15 * std::hypot(max_x - min_x, max_y - min_y));
    std::set<std::string> main_types;
    for (const LINK* l : main->outgoing_links()) main_types.insert(l->type());
    for (const char* t : {"rail", "tram", "bus"}) EXPECT_TRUE(main_types.count(t)) << t;

    // Rail, tram and bus reach every place from the main station.
    std::set<const PLACE*> reached{main};
    std::vector<const PLACE*> todo{main};
    while (!todo.empty()) {
        const PLACE* p = todo.back();
        todo.pop_back();
        for (const LINK* l : p->outgoing_links()) {
            if (plays(l) && reached.insert(l->other_end(p)).second) todo.push_back(l->other_end(p));
        }
    }
    EXPECT_EQ(reached.size(), c.places().count());

    // Every link undirected, drawn from place to place. A station takes no
    // picture: the ends of its links span the box it is drawn as, large
    // enough to see and to click, small enough to stay one stop.
    bool quiet_links = false;
    std::map<const PLACE*, std::vector<COORDINATE>> station_ends;
    for (const LINK* l : c.links()) {
        EXPECT_FALSE(l->directed());
        quiet_links = quiet_links || l->type() == "metro" || l->type() == "walking";
        ASSERT_NE(l->polypoints(), nullptr);
        ASSERT_GE(l->polypoints()->size(), 2u);
        const std::pair<const PLACE*, const COORDINATE*> ends[] = {{l->from_place(), &l->polypoints()->front()},
                                                                   {l->to_place(), &l->polypoints()->back()}};
        for (const auto& [place, end] : ends) {
            if (place->is_station()) {
                station_ends[place].push_back(*end);
            } else {
                EXPECT_EQ(end->out(), place->position()->out()) << place->name();
            }
        }
    }
    EXPECT_TRUE(quiet_links);
    EXPECT_FALSE(station_ends.empty());
    for (const auto& [station, points] : station_ends) {
        const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                       [](const auto& a, const auto& b) { return a.x() < b.x(); });
        const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                                     [](const auto& a, const auto& b) { return a.y() < b.y(); });
        EXPECT_GE(right->x() - left->x(), 8) << station->name();
        EXPECT_LE(right->x() - left->x(), 12) << station->name();
        EXPECT_GE(high->y() - low->y(), 16) << station->name();
        EXPECT_LE(high->y() - low->y(), 24) << station->name();
    }

    // Every other place shows a stop picture that is there.
    std::set<std::string> pictured;
    for (const auto& picture : settings->pictures) {
        EXPECT_TRUE(picture.file.has_value()) << picture.place;
        if (picture.file) {
            EXPECT_TRUE(std::filesystem::is_regular_file(*picture.file)) << *picture.file;
        }
        EXPECT_TRUE(pictured.insert(picture.place).second) << picture.place;
    }
    for (const PLACE* p : places) EXPECT_EQ(pictured.count(p->name()), p->is_station() ? 0u : 1u) << p->name();

    // The land reaches beyond every place by half the window's view at zoom
    // 1.0 (1024 x 560 map units), so no view centred on a place runs off it.
    ASSERT_FALSE(settings->polygons.empty());
    const auto& land = settings->polygons.front().corners;
    ASSERT_EQ(land.size(), 4u);
    const auto [land_left, land_right] =
        std::minmax_element(land.begin(), land.end(), [](const auto& a, const auto& b) { return a.x() < b.x(); });
    const auto [land_low, land_high] =
        std::minmax_element(land.begin(), land.end(), [](const auto& a, const auto& b) { return a.y() < b.y(); });
    EXPECT_LE(land_left->x(), min_x - 512);
    EXPECT_GE(land_right->x(), max_x + 512);
    EXPECT_LE(land_low->y(), min_y - 280);
    EXPECT_GE(land_high->y(), max_y + 280);

    // Lines: one line_displayer each, unique names, simple paths written
    // in chain order, trams of three stops or more.
    EXPECT_EQ(settings->looks.size(), c.lines().count());
    std::set<std::string> names;
    std::map<std::string, map_color> colors;
    for (const auto& look : settings->looks) {
        names.insert(look.line);
        ASSERT_TRUE(look.value.standard_color.has_value()) << look.line;
        colors[look.line] = *look.value.standard_color;
    }
    EXPECT_EQ(names.size(), settings->looks.size());
    // Lines that share a stop can be told apart by their colour.
    for (const PLACE* p : places) {
        std::map<std::string, const LINE*> here;
        for (const LINK* l : p->outgoing_links()) here[l->line()->name()] = l->line();
        for (auto a = here.begin(); a != here.end(); ++a) {
            for (auto b = std::next(a); b != here.end(); ++b) {
                EXPECT_FALSE(colors[a->first] == colors[b->first]) << a->first << " and " << b->first << " at " << p->name();
            }
        }
    }
    for (const auto& [name, line] : c.lines()) {
        const ONE_WAY_LINE& chain = line->sw_to_ne_line();
        std::set<const PLACE*> stops;
        for (std::size_t i = 1; i <= chain.count() + 1; ++i) stops.insert(chain.place(i));
        EXPECT_EQ(stops.size(), chain.count() + 1) << name;
        for (std::size_t i = 1; i <= chain.count(); ++i) EXPECT_EQ(chain.link(i)->from_place(), chain.place(i)) << name;
        if (line->type() == "tram") {
            EXPECT_GE(chain.count() + 1, 3u) << name;
        }
    }
    EXPECT_FALSE(settings->polygons.empty());
    for (const auto& polygon : settings->polygons) EXPECT_LE(polygon.corners.size(), 100u);
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedMap,
                         ::testing::Values(shipped_map{"harbor_little_city.xml", "Harbor (little)", 40, 60},
                                           shipped_map{"harbor_big_city.xml", "Harbor (big)", 150, 200}));
