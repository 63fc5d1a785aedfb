// The city displayer: the order of a build, names, place lookup, box.
#include "city_fixture.hpp"
#include "display/city_displayer.hpp"
#include "drawing/drawable_pixmap.hpp"
#include "drawing/map_canvas.hpp"
#include "support/contract_expect.hpp"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>

namespace {

using namespace nestseek;
using nestseek_test::built_city;
using nestseek_test::displayer_of;
using support::testing::expect_precondition;
using nestseek_test::temporary_directory;

// Raw pointers let figures be compared by identity with what the displayers hold.
std::vector<DRAWABLE_OBJECT*> raw(const DRAWABLE_LIST& list) {
    std::vector<DRAWABLE_OBJECT*> result;
    for (const auto& f : list) result.push_back(f.get());
    return result;
}

TEST(CityDisplayer, EmptyCityDrawsNothing) {
    built_city c;
    // A figure left in the list beforehand is gone after build, so build starts from an empty
    // list.
    c.list->extend(std::make_shared<DRAWABLE_POLYGON>(std::make_shared<real_point_list>()));
    c.city_displayer().build();
    EXPECT_TRUE(c.list->is_empty());
    EXPECT_EQ(c.city_displayer().bounding_box(), (INTEGER_RECTANGLE{0, 0, 0, 0}));
    EXPECT_EQ(c.city_displayer().place_at_coordinate({0, 0}), nullptr);
    EXPECT_TRUE(c.city_displayer().names_on());
}

TEST(CityDisplayer, BoundingBoxReachesTheOrigin) {
    built_city c;
    // Places at (10, 20) and (300, 150) give a box from the origin that is 300 wide and 150 high,
    // with top reported as -150. A city whose only place lies at negative coordinates gets the
    // all-zero box.
    c.place("A", 10, 20);
    c.place("B", 300, 150);
    const INTEGER_RECTANGLE box = c.city_displayer().bounding_box();
    EXPECT_EQ(box, (INTEGER_RECTANGLE{0, -150, 300, 150}));
    EXPECT_EQ(box.left(), 0);
    EXPECT_EQ(box.right(), 300);
    EXPECT_EQ(box.top(), -150);
    EXPECT_EQ(box.bottom(), 0);
    built_city negative;
    negative.place("C", -5, -5);
    EXPECT_EQ(negative.city_displayer().bounding_box(), (INTEGER_RECTANGLE{0, 0, 0, 0}));
}

TEST(CityDisplayer, MiddleOfThePlacesBox) {
    built_city c;
    EXPECT_FALSE(c.city_displayer().middle_of_places().has_value());
    // A place built without a position does not count toward the middle.
    c.builder.build_place("Unplaced", c.city());
    EXPECT_FALSE(c.city_displayer().middle_of_places().has_value());
    c.place("A", 560, 315);
    EXPECT_EQ(c.city_displayer().middle_of_places(), REAL_COORDINATE(560, 315));
    c.place("B", 1821, 1043);
    c.place("C", 900, 700);
    // Not the middle of the box from the origin: (910.5, 521.5).
    EXPECT_EQ(c.city_displayer().middle_of_places(), REAL_COORDINATE(1190.5f, 679.0f));
}

// Background picture, two polygons, one line of two links, three places.
struct small_city : built_city {
    // Expected absolute names are built from this directory's path, and pictures are saved here by
    // bare name, so it serves as the working directory while the fixture lives.
    temporary_directory dir;
    LINE* bus = nullptr;
    LINK* ab = nullptr;
    LINK* bc = nullptr;
    std::shared_ptr<DRAWABLE_POLYGON> lake, park;

    small_city() {
        place("A", 0, 0);
        place("B", 100, 0);
        place("C", 100, 100);
        bus = line("Bus 1");
        ab = link("A", "B", bus, {{0, 0}, {50, 10}, {100, 0}});
        bc = link("B", "C", bus, {{100, 0}, {100, 100}});
        // The fill colour is checked again on the canvas in DrawsOnACanvas.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(10, 20, 30));
        picture.save("back.png");
        city_displayer().set_background_file_name("back.png");
        lake = std::make_shared<DRAWABLE_POLYGON>(std::make_shared<real_point_list>(real_point_list{{0, 0}, {5, 0}, {5, 5}}));
        park = std::make_shared<DRAWABLE_POLYGON>(std::make_shared<real_point_list>(real_point_list{{9, 9}, {8, 8}, {9, 8}}));
        city_displayer().background_polygon_list().push_back(lake);
        city_displayer().background_polygon_list().push_back(park);
    }
};

TEST(CityDisplayer, BuildFillsTheListInDrawingOrder) {
    small_city c;
    c.city_displayer().build();
    const auto figures = raw(*c.list);
    // picture, 2 polygons, 2 link polylines, 3 places, 3 labels
    ASSERT_EQ(figures.size(), 11u);
    EXPECT_NE(dynamic_cast<DRAWABLE_PIXMAP*>(figures[0]), nullptr);
    EXPECT_EQ(figures[1], c.lake.get());
    EXPECT_EQ(figures[2], c.park.get());
    EXPECT_EQ(figures[3], displayer_of<LINK_DISPLAYER>(c.ab).basic_representation().front().get());
    EXPECT_EQ(figures[4], displayer_of<LINK_DISPLAYER>(c.bc).basic_representation().front().get());
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        auto& d = displayer_of<PLACE_DISPLAYER>(c.city()->places().item(names[i]));
        EXPECT_EQ(figures[5 + i], d.basic_representation().front().get()) << names[i];
        EXPECT_EQ(figures[8 + i], d.label().get()) << names[i];
    }
    // Place boxes, then label boxes.
    EXPECT_EQ(c.city_displayer().bounding_box_list().size(), 6u);
}

TEST(CityDisplayer, LabelsAvoidFiguresAndEachOther) {
    small_city c;
    c.city_displayer().build();
    const auto& boxes = c.city_displayer().bounding_box_list();
    // Label boxes start at index 3, after the three place boxes, and each one is checked against
    // every earlier box, places and labels alike.
    for (std::size_t label = 3; label < boxes.size(); ++label) {
        for (std::size_t other = 0; other < label; ++other) {
            EXPECT_FALSE(boxes[label].intersects(boxes[other])) << label << " meets " << other;
        }
    }
}

TEST(CityDisplayer, NamesOnAndOff) {
    small_city c;
    c.city_displayer().build();
    auto& a = displayer_of<PLACE_DISPLAYER>(c.city()->places().item("A"));
    c.city_displayer().show_names();
    // Names are already on after build, so a second show_names adds another copy of each label.
    EXPECT_EQ(c.list->occurrences(a.label().get()), 2u);
    c.city_displayer().hide_names();
    EXPECT_EQ(c.list->occurrences(a.label().get()), 0u);
    EXPECT_FALSE(c.city_displayer().names_on());
    // Building with names off leaves the labels out: 3 places, 2 links, 2 polygons and the picture
    // make 8. Label B stays at its place position (100, 0), so no spot was chosen.
    c.city_displayer().build();
    EXPECT_EQ(c.list->count(), 8u);
    auto& b = displayer_of<PLACE_DISPLAYER>(c.city()->places().item("B"));
    EXPECT_EQ(b.label()->position(), REAL_COORDINATE(100, 0));
    c.city_displayer().show_names();
    // show_names brings the count back to 11, one copy of each label.
    EXPECT_EQ(c.list->count(), 11u);
    EXPECT_TRUE(c.city_displayer().names_on());
    c.list->prune_all(a.label().get());
    // With A's label already gone, hide_names fails the "label_in_drawable_objects" precondition.
    expect_precondition([&] { c.city_displayer().hide_names(); }, "label_in_drawable_objects");
}

// The rings of marked places lie above every name, however the marking and
// the name display follow each other; each marked place has its ring once.
TEST(CityDisplayer, RingsOfMarkedPlacesStayAboveTheNames) {
    small_city c;
    c.city_displayer().build();
    const auto displayer = [&](const char* name) -> PLACE_DISPLAYER& {
        return displayer_of<PLACE_DISPLAYER>(c.city()->places().item(name));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"mark A", [&] { displayer("A").mark(); }},
        {"names off and on", [&] { c.city_displayer().hide_names(); c.city_displayer().show_names(); }},
        {"mark B", [&] { displayer("B").mark(); }},
        {"names off", [&] { c.city_displayer().hide_names(); }},
        {"mark C", [&] { displayer("C").mark(); }},
        {"names on", [&] { c.city_displayer().show_names(); }},
        {"names on again", [&] { c.city_displayer().show_names(); }},
        {"unmark B", [&] { displayer("B").unmark(); }},
        {"mark A again", [&] { displayer("A").mark(); }},
    };
    // After each step, the last label must lie before the first ring, and each ring must be in the
    // list exactly once while its place is marked and not at all otherwise.
    for (const auto& [what, step] : steps) {
        step();
        std::optional<std::size_t> last_label, first_ring;
        for (std::size_t i = 0; i < c.list->count(); ++i) {
            const DRAWABLE_OBJECT* f = c.list->item(i).get();
            if (dynamic_cast<const DRAWABLE_TEXT*>(f) != nullptr) last_label = i;
            if (dynamic_cast<const MARK_RING*>(f) != nullptr && !first_ring) first_ring = i;
        }
        if (last_label && first_ring) {
            EXPECT_LT(*last_label, *first_ring) << "after " << what;
        }
        for (const char* name : {"A", "B", "C"}) {
            // Every place has a ring in marked_representation after build, marked or not, so
            // front() is always valid here.
            const DRAWABLE_OBJECT* ring = displayer(name).marked_representation().front().get();
            EXPECT_EQ(c.list->occurrences(ring), displayer(name).marked() ? 1u : 0u) << name << " after " << what;
        }
    }
    EXPECT_TRUE(displayer("A").marked());
    EXPECT_FALSE(displayer("B").marked());
    // Names were shown twice in a row after C was marked, so C's label is in the list twice.
    EXPECT_EQ(c.list->occurrences(displayer("C").label().get()), 2u);
    // The places' own figures stay where the build put them.
    EXPECT_EQ(c.list->index_of(displayer("A").basic_representation().front().get()), 5u);
}

TEST(CityDisplayer, FirstPlaceInTableOrderWinsTheLookup) {
    built_city c;
    LINE* walk = c.line("Walk", "walking");
    c.place("Second", 0, 0);
    c.place("First", 4, 0);
    c.place("Far", 90, 0);
    c.link("Second", "First", walk, {{0, 0}, {4, 0}});
    c.link("First", "Far", walk, {{4, 0}, {90, 0}});
    c.city_displayer().build();
    // Extents: Second (0, 0), First (4, 0), Far (90, 0); both hit at x 2.
    EXPECT_EQ(c.city_displayer().place_at_coordinate({2, 0}), c.city()->places().item("Second"));
    // First's extent (4, 0) gives x in (1, 7), which holds 6.5; Second's (-3, 3) does not.
    EXPECT_EQ(c.city_displayer().place_at_coordinate({6.5f, 1}), c.city()->places().item("First"));
    EXPECT_EQ(c.city_displayer().place_at_coordinate({92.9f, -2.9f}), c.city()->places().item("Far"));
    // x = 50 lies outside every place's range.
    EXPECT_EQ(c.city_displayer().place_at_coordinate({50, 0}), nullptr);
}

TEST(CityDisplayer, BackgroundFileNames) {
    temporary_directory dir;
    built_city c;
    const std::vector<std::tuple<std::string, bool>> table = {
        {"map.bmp", true}, {"map.PNG", true}, {"pics/map.Ico", true}, {"map.jpg", false}, {"map", false},
        {"dir.png/map", false}, {"map.gif", false},
    };
    // Only names whose last component ends in bmp, png or ico (any case) are taken. "dir.png/map"
    // has its dot in a directory name, so it is rejected.
    for (const auto& [name, taken] : table) {
        built_city fresh;
        fresh.city_displayer().set_background_file_name(name);
        ASSERT_EQ(fresh.city_displayer().background_file_name().has_value(), taken) << name;
        if (taken) {
            // A relative name is taken as an absolute path inside the temporary directory.
            EXPECT_EQ(*fresh.city_displayer().background_file_name(), (dir.path() / name).string());
        }
    }
}

TEST(CityDisplayer, PictureThatDoesNotLoadIsLeftOut) {
    temporary_directory dir;
    built_city c;
    std::ofstream("broken.png") << "not a picture";
    c.city_displayer().set_background_file_name("broken.png");
    c.city_displayer().set_background_file_name("missing.png");
    c.place("A", 5, 5);
    c.city_displayer().build();
    // Neither the undecodable file nor the missing one adds a background picture.
    EXPECT_EQ(c.list->count(), 2u);  // the place and its label
}

TEST(CityDisplayer, ExtentsGrowOnlyForPlacesWithDisplayers) {
    built_city c;
    LINE* walk = c.line("Walk", "walking");
    PLACE* a = c.place("A", 0, 0);
    PLACE* b = c.place("B", 50, 0);
    c.link("A", "B", walk, {{2, 2}, {48, 2}});
    // The builder without displayer factory: a place without a displayer.
    c.builder.set_displayer_factory(nullptr);
    c.builder.build_place("Bare", c.city());
    c.builder.set_displayer_factory(c.displayers);
    c.link("B", "Bare", walk, {{48, 2}, {70, 70}});
    c.builder.build_link("Bare", "A", false, c.city(), c.line("Walk 2", "walking"));  // no polypoints
    c.city_displayer().calculate_places_bounding_box();
    // A's extent starts at the link's first polypoint (2, 2) rather than at its position (0, 0).
    EXPECT_EQ(displayer_of<PLACE_DISPLAYER>(a).lower_left()->out(), "(X: 2, Y: 2)");
    EXPECT_EQ(displayer_of<PLACE_DISPLAYER>(b).upper_right()->out(), "(X: 48, Y: 2)");
    // B's extent is the single point (48, 2), so B is recentred from x 50 to 48.
    EXPECT_EQ(b->position()->x(), 48);
    c.city_displayer().build();
    // The link without polypoints is still drawn, straight from place to place, while Bare gets
    // neither a figure nor a label.
    EXPECT_EQ(c.list->count(), 3u + 2u + 2u);  // three links, two places, two labels
}

TEST(CityDisplayer, DrawsOnACanvas) {
    small_city c;
    c.city_displayer().build();
    MAP_CANVAS canvas;
    canvas.set_size(200, 200);
    canvas.set_visible_area(REAL_RECTANGLE::make_from_reals(-50, -50, 150, 150));
    canvas.draw_all_items(c.list);
    const QImage& img = canvas.image();
    // At one pixel per map unit, (30, 25) lies inside the 40 by 30 background picture anchored at
    // the origin.
    EXPECT_EQ(img.pixelColor(canvas.to_pixel({30, 25})), QColor(10, 20, 30));   // background picture
    // The link colour fraction 0.8 shows as 204.
    EXPECT_EQ(img.pixelColor(canvas.to_pixel({100, 50})), QColor(0, 204, 0));   // bus line
    EXPECT_EQ(img.pixelColor(canvas.to_pixel({100, 100})), QColor(204, 204, 204));  // place C
    EXPECT_EQ(img.pixelColor(canvas.to_pixel({-40, 140})), QColor(Qt::white));
}

// A possible move to a station shows as plainly as one to a stop: marked,
// a station drawn as a box and a stop drawn with its picture show the same
// blue ring on the screen.
TEST(CityDisplayer, MarkedStationShowsTheSameRingAsAMarkedStop) {
    temporary_directory dir;
    QImage picture(14, 28, QImage::Format_ARGB32);
    picture.fill(QColor(40, 40, 40));
    ASSERT_TRUE(picture.save("stop.png"));
    built_city c;
    PLACE* stop = c.place("Stop", 100, 100);
    c.station("Station", 300, 100);
    c.place("End", 300, 180);
    // The station's box spans the ends of its links, 10 by 22 map units.
    c.link("Stop", "Station", c.line("Tram", "tram"), {{100, 100}, {295, 111}});
    c.link("Station", "End", c.line("Bus"), {{305, 89}, {300, 180}});
    displayer_of<PLACE_DISPLAYER>(stop).set_pixmap_file_name("stop.png");
    c.city_displayer().build();
    c.city_displayer().hide_names();
    for (const char* name : {"Stop", "Station"}) displayer_of<PLACE_DISPLAYER>(c.city()->places().item(name)).mark();

    MAP_CANVAS canvas;
    canvas.set_size(400, 200);
    canvas.set_visible_area(REAL_RECTANGLE::make_from_reals(0, 0, 400, 200));
    canvas.draw_all_items(c.list);
    const QImage& img = canvas.image();
    struct ring_seen {
        int pixels = 0;
        double outer = 0;
    };
    const auto ring_round = [&](const REAL_COORDINATE& at) {
        ring_seen r;
        const QPoint centre = canvas.to_pixel(at);
        for (int y = centre.y() - 40; y <= centre.y() + 40; ++y) {
            for (int x = centre.x() - 40; x <= centre.x() + 40; ++x) {
                const QColor seen = img.pixelColor(x, y);
                // Only strongly blue pixels count, which picks out the mark colour (0, 0, 255) and
                // skips the grey picture and the green links.
                if (seen.blue() < 160 || seen.red() > 100 || seen.green() > 100) continue;
                ++r.pixels;
                r.outer = std::max(r.outer, std::hypot(x - centre.x(), y - centre.y()));
            }
        }
        return r;
    };
    const ring_seen at_stop = ring_round({100, 100});
    const ring_seen at_station = ring_round({300, 100});
    // A ring 40 across at one pixel per unit reaches at least 20 pixels from the centre.
    EXPECT_GE(at_stop.outer, 20.0);
    EXPECT_GE(at_stop.pixels, 300) << at_stop.pixels;  // a ring 40 pixels across and 3 wide
    EXPECT_NEAR(at_station.outer, at_stop.outer, 1.5);
    // The station's ring may differ from the stop's by at most a tenth of its blue pixels and 1.5
    // pixels of radius.
    EXPECT_NEAR(at_station.pixels, at_stop.pixels, at_stop.pixels / 10) << "blue pixels round the station";
}

}  // namespace
