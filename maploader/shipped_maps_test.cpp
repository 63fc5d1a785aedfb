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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include "support/test_paths.hpp"

using namespace nestseek;

namespace {

using support::source_dir;

// Only rail, tram and bus count as links a player travels on. Other types, such as the metro and
// walking links looked for later, take no part in the reachability walk.
bool plays(const LINK* l) {
    return l->type() == "rail" || l->type() == "tram" || l->type() == "bus";
}

// One row per file in the data folder. fewest_places and most_places bound the city's place count
// inclusively.
struct shipped_map {
    const char* file;
    const char* city;
    std::size_t fewest_places;
    std::size_t most_places;
};

// Each test gets a fresh recorder in settings. load routes the map's display elements into it.
class ShippedMap : public ::testing::TestWithParam<shipped_map> {
protected:
    // The map from the data folder; its display elements go to settings.
    maploader_test::load_result load() const {
        // The lambda captures the shared pointer by value, so the recorder outlives the parse.
        // XML_ADAPTOR adapts the parser's registry to it before loading.
        return maploader_test::load_map(
            source_dir() + "/data/" + GetParam().file, std::make_shared<nestseek_test::recording_factory>(),
            [s = settings](CITY_PARSER& p) { XML_ADAPTOR(s).adapt_xml_registry(&p); });
    }

    std::shared_ptr<maploader_test::recording_settings> settings =
        std::make_shared<maploader_test::recording_settings>();
};

struct lab {
    double l, a, b;
};

// sRGB (D65) to CIELAB.
lab to_lab(const map_color& c) {
    // sRGB decoding curve: a straight segment up to 0.04045, then a 2.4 power.
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red), g = linear(c.green), b = linear(c.blue);
    // X and Z are divided by the D65 white point, so white gives x = y = z = 1 and thus L = 100, a
    // = b = 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const auto f = [](double t) {
        constexpr double e = 6.0 / 29.0;
        // Cube root above (6/29)^3, about 0.008856, and a straight line below it; both pieces meet
        // there. Black gives f = 4/29, so L = 116 * 4/29 - 16 = 0.
        return t > e * e * e ? std::cbrt(t) : t / (3 * e * e) + 4.0 / 29.0;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Plain Euclidean distance in Lab. Black against white therefore gives 100, and near lines must
// reach 20.
double cie76(const map_color& p, const map_color& q) {
    const lab a = to_lab(p), b = to_lab(q);
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

struct xy {
    double x, y;
};

double point_to_segment(xy p, xy a, xy b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // A zero-length segment takes t = 0, which is the distance to a. Clamping t to [0, 1] keeps
    // the foot on the segment. Example: (5,7) against (0,0)-(10,0) gives t = 0.5, foot (5,0),
    // distance 7.
    double t = length2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double segment_to_segment(xy a, xy b, xy c, xy d) {
    const auto side = [](xy o, xy p, xy q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    // A strict sign change on both sides means a proper crossing, so the distance is 0. Touching
    // or collinear cases give a zero product and fall through to the endpoint distances. Example:
    // (0,0)-(10,0) against (13,4)-(20,4) gives 5, from (10,0) to (13,4).
    if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return 0;
    return std::min({point_to_segment(a, c, d), point_to_segment(b, c, d), point_to_segment(c, a, b),
                     point_to_segment(d, a, b)});
}

using polyline = std::vector<xy>;

double polyline_distance(const polyline& p, const polyline& q) {
    // A polyline with fewer than two points has no segments, so 1e18 is returned and it counts as
    // far from everything.
    double best = 1e18;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        for (std::size_t k = 0; k + 1 < q.size(); ++k) best = std::min(best, segment_to_segment(p[i], p[i + 1], q[k], q[k + 1]));
    }
    return best;
}

}  // namespace

TEST(ColourDistance, KnownPairs) {
    // Equal colours, two greens the eye cannot tell apart (well under the
    // 20 that lines near each other must keep), and black against white.
    EXPECT_EQ(cie76({10, 20, 30}, {10, 20, 30}), 0.0);
    EXPECT_LT(cie76({98, 147, 30}, {96, 147, 30}), 2.0);
    EXPECT_NEAR(cie76({0, 0, 0}, {255, 255, 255}), 100.0, 0.01);
    // Reference Lab values of pure red, to two decimals.
    EXPECT_NEAR(to_lab({255, 0, 0}).l, 53.24, 0.01);
    EXPECT_NEAR(to_lab({255, 0, 0}).a, 80.09, 0.01);
    EXPECT_NEAR(to_lab({255, 0, 0}).b, 67.20, 0.01);
    EXPECT_DOUBLE_EQ(segment_to_segment({0, 0}, {10, 0}, {5, -5}, {5, 5}), 0.0);
    EXPECT_DOUBLE_EQ(segment_to_segment({0, 0}, {10, 0}, {13, 4}, {20, 4}), 5.0);
    EXPECT_DOUBLE_EQ(point_to_segment({5, 7}, {0, 0}, {10, 0}), 7.0);
}

// Lines near each other differ to the eye; lines that are never moves are
// thin and light; a line keeps away from the places where it does not stop.
TEST_P(ShippedMap, LinesCanBeToldApartAndStopWhereTheyPass) {
    const shipped_map& m = GetParam();
    const auto r = load();
    ASSERT_FALSE(r.has_error) << r.message;
    const CITY& c = *r.city;
    // Keyed by line name; a second look for the same name overwrites the first.
    std::map<std::string, line_look> looks;
    for (const auto& look : settings->looks) looks[look.line] = look.value;

    struct drawn_line {
        std::string name;
        bool moves;
        std::vector<polyline> links;  // one per link
        std::set<const PLACE*> stops;
    };
    std::vector<drawn_line> lines;
    for (const auto& [name, line] : c.lines()) {
        // moves uses the same three types as plays.
        drawn_line d{name, line->type() == "rail" || line->type() == "tram" || line->type() == "bus", {}, {}};
        for (const LINK* l : c.links()) {
            if (l->line() != line) continue;
            polyline p;
            for (const COORDINATE& q : *l->polypoints()) p.push_back({double(q.x()), double(q.y())});
            d.links.push_back(p);
            d.stops.insert(l->from_place());
            d.stops.insert(l->to_place());
        }
        ASSERT_FALSE(d.links.empty()) << name;
        // Each line needs a colour and a thickness, since the checks below dereference both.
        ASSERT_TRUE(looks.count(name) && looks[name].standard_color && looks[name].thickness) << name;
        lines.push_back(std::move(d));
    }

    double smallest = 1e9;
    std::string closest;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t k = i + 1; k < lines.size(); ++k) {
            double gap = 1e18;
            for (const polyline& p : lines[i].links) {
                for (const polyline& q : lines[k].links) gap = std::min(gap, polyline_distance(p, q));
            }
            // Only line pairs whose nearest links come within 150 units are compared. Such pairs
            // must be 20 or more apart in CIE76.
            if (gap >= 150) continue;
            const double distance = cie76(*looks[lines[i].name].standard_color, *looks[lines[k].name].standard_color);
            EXPECT_GE(distance, 20.0) << lines[i].name << " and " << lines[k].name << " are " << gap << " apart";
            if (distance < smallest) {
                smallest = distance;
                closest = lines[i].name + " and " + lines[k].name;
            }
        }
    }
    // Printed and recorded as a test property for information; no expectation depends on it.
    std::cout << m.file << ": smallest colour distance of near lines " << smallest << " (" << closest << ")\n";
    RecordProperty("smallest_colour_distance", std::to_string(smallest));

    // Starts at 10, so if no line moves, the lines that do not move are compared against 10.
    int thinnest_move = 10;
    for (const drawn_line& d : lines) {
        if (d.moves) thinnest_move = std::min(thinnest_move, *looks[d.name].thickness);
    }
    // A line that does not move must have thickness 1, be thinner than every moving line, and have
    // lightness L of at least 65.
    for (const drawn_line& d : lines) {
        if (d.moves) continue;
        EXPECT_EQ(*looks[d.name].thickness, 1) << d.name;
        EXPECT_LT(*looks[d.name].thickness, thinnest_move) << d.name;
        EXPECT_GE(to_lab(*looks[d.name].standard_color).l, 65.0) << d.name;
    }

    // Every place that is not an end of one of the line's links must stay at least 20 units from
    // each segment of that line.
    for (const drawn_line& d : lines) {
        for (const auto& [name, place] : c.places()) {
            if (d.stops.count(place)) continue;
            const xy at{double(place->position()->x()), double(place->position()->y())};
            for (const polyline& p : d.links) {
                for (std::size_t i = 0; i + 1 < p.size(); ++i) {
                    EXPECT_GE(point_to_segment(at, p[i], p[i + 1]), 20.0) << d.name << " passes " << name;
                }
            }
        }
    }
}

TEST_P(ShippedMap, LoadsAndIsFitToPlayOn) {
    const shipped_map& m = GetParam();
    const auto r = load();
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
    // Every pair of places is checked, so the nearest two must still be 70 or more apart.
    double closest = 1e9;
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t k = i + 1; k < places.size(); ++k)
            closest = std::min(closest, places[i]->position()->distance(*places[k]->position()));
    }
    EXPECT_GE(closest, 70.0);

    // The main station near the centre, served by rail, tram and bus.
    ASSERT_TRUE(c.has_place("Hauptbahnhof"));
    const PLACE* main = c.places().item("Hauptbahnhof");
    // Distance from the centre of the places' bounding box. The limit is 15% of the box diagonal;
    // for a 2000 by 1000 box that is about 335.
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
            // insert reports true only for a new place, so each place is pushed once. Equal sizes
            // afterwards mean every place was reached.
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
        // The map must hold at least one metro or walking link.
        quiet_links = quiet_links || l->type() == "metro" || l->type() == "walking";
        ASSERT_NE(l->polypoints(), nullptr);
        ASSERT_GE(l->polypoints()->size(), 2u);
        // The front polypoint belongs to from_place and the back one to to_place.
        const std::pair<const PLACE*, const COORDINATE*> ends[] = {{l->from_place(), &l->polypoints()->front()},
                                                                   {l->to_place(), &l->polypoints()->back()}};
        for (const auto& [place, end] : ends) {
            if (place->is_station()) {
                station_ends[place].push_back(*end);
            } else {
                // An end at a place that is not a station must sit exactly on that place's
                // position.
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
        // A station's link ends must span 8 to 12 units across and 16 to 24 units down.
        EXPECT_GE(right->x() - left->x(), 8) << station->name();
        EXPECT_LE(right->x() - left->x(), 12) << station->name();
        EXPECT_GE(high->y() - low->y(), 16) << station->name();
        EXPECT_LE(high->y() - low->y(), 24) << station->name();
    }

    // Every other place shows a stop picture that is there.
    std::set<std::string> pictured;
    // Each picture names an existing regular file, and no place is pictured twice.
    for (const auto& picture : settings->pictures) {
        EXPECT_TRUE(picture.file.has_value()) << picture.place;
        if (picture.file) {
            EXPECT_TRUE(std::filesystem::is_regular_file(*picture.file)) << *picture.file;
        }
        EXPECT_TRUE(pictured.insert(picture.place).second) << picture.place;
    }
    // A station gets no picture; every other place gets exactly one.
    for (const PLACE* p : places) EXPECT_EQ(pictured.count(p->name()), p->is_station() ? 0u : 1u) << p->name();

    // The land reaches beyond every place by half the window's view at zoom
    // 2.0, the farthest the buttons go (2048 x 1120 map units), so no view
    // centred on a place runs off it.
    ASSERT_FALSE(settings->polygons.empty());
    // The first polygon is the land and has exactly four corners. The margins 1024 and 560 are
    // half of 2048 by 1120.
    const auto& land = settings->polygons.front().corners;
    ASSERT_EQ(land.size(), 4u);
    const auto [land_left, land_right] =
        std::minmax_element(land.begin(), land.end(), [](const auto& a, const auto& b) { return a.x() < b.x(); });
    const auto [land_low, land_high] =
        std::minmax_element(land.begin(), land.end(), [](const auto& a, const auto& b) { return a.y() < b.y(); });
    EXPECT_LE(land_left->x(), min_x - 1024);
    EXPECT_GE(land_right->x(), max_x + 1024);
    EXPECT_LE(land_low->y(), min_y - 560);
    EXPECT_GE(land_high->y(), max_y + 560);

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
        // Keyed by name, so a line with several links at this place counts once. Here colours only
        // need to differ as values, not by the CIE76 margin.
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
        // The chain is one-based, with count links and count + 1 places. All places distinct means
        // a simple path, and link i must start at place i.
        for (std::size_t i = 1; i <= chain.count() + 1; ++i) stops.insert(chain.place(i));
        EXPECT_EQ(stops.size(), chain.count() + 1) << name;
        for (std::size_t i = 1; i <= chain.count(); ++i) EXPECT_EQ(chain.link(i)->from_place(), chain.place(i)) << name;
        if (line->type() == "tram") {
            // Three stops means at least two links.
            EXPECT_GE(chain.count() + 1, 3u) << name;
        }
    }
    EXPECT_FALSE(settings->polygons.empty());
    for (const auto& polygon : settings->polygons) EXPECT_LE(polygon.corners.size(), 100u);
}

// Two maps: the little one with 40 to 60 places, the big one with 150 to 200.
INSTANTIATE_TEST_SUITE_P(Data, ShippedMap,
                         ::testing::Values(shipped_map{"harbor_little_city.xml", "Harbor (little)", 40, 60},
                                           shipped_map{"harbor_big_city.xml", "Harbor (big)", 150, 200}));
