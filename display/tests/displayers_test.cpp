// Place, link and line displayers, the accessor and the factory.
#include "city_fixture.hpp"
#include "display/displayer_accessor.hpp"
#include "support/contract_expect.hpp"
#include "model/test_displayers.hpp"

#include <QImage>
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

namespace {

using namespace nestseek;
using nestseek_test::built_city;
using nestseek_test::displayer_of;
using support::testing::expect_precondition;
using support::testing::expect_violation;
using nestseek_test::temporary_directory;

// Casts entry i of a representation to F. list.at throws std::out_of_range when the list is
// shorter, and a wrong type fails the EXPECT_NE and returns null.
template <class F>
std::shared_ptr<F> figure(const drawable_vector& list, std::size_t i = 0) {
    auto result = std::dynamic_pointer_cast<F>(list.at(i));
    EXPECT_NE(result, nullptr);
    return result;
}

// Writes a solid w by h RGB32 picture into the current directory. The ASSERT returns only from
// this helper, so the calling test goes on.
void save_picture(const std::string& name, int w, int h) {
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(200, 50, 50));
    ASSERT_TRUE(picture.save(QString::fromStdString(name)));
}

// --- place displayer ---

TEST(PlaceDisplayer, WithoutLinksAndPictureACircle) {
    // With no extent and no picture: the basic figure is a filled circle 10 across at the
    // position, the highlight one is 12 across, and the mark is an unfilled ring 40 across and 3
    // wide. diameter() needs an upper-right corner, which a place without an extent lacks.
    built_city c;
    PLACE* p = c.place("Lonely", 30, 40);
    auto& d = displayer_of<PLACE_DISPLAYER>(p);
    d.reinitialize();
    auto normal = figure<DRAWABLE_CIRCLE>(d.basic_representation());
    auto high = figure<DRAWABLE_CIRCLE>(d.highlighted_representation());
    auto ring = figure<DRAWABLE_CIRCLE>(d.marked_representation());
    EXPECT_TRUE(normal->filled());
    EXPECT_EQ(normal->diameter(), 10);
    EXPECT_EQ(normal->color(), COLOR(204, 204, 204));
    EXPECT_EQ(normal->center(), REAL_COORDINATE(30, 40));
    EXPECT_TRUE(high->filled());
    EXPECT_EQ(high->diameter(), 12);
    EXPECT_EQ(high->color(), COLOR(0, 255, 0));
    EXPECT_FALSE(ring->filled());
    EXPECT_EQ(ring->diameter(), 40);  // the smallest ring
    EXPECT_EQ(ring->width(), 3);
    EXPECT_EQ(ring->color(), COLOR(0, 0, 255));
    EXPECT_EQ(*d.bounding_box(), normal->bounding_box());
    EXPECT_FALSE(d.has_point({30, 40}));
    EXPECT_EQ(d.label()->text(), "Lonely");
    EXPECT_EQ(d.label()->position(), REAL_COORDINATE(30, 40));
    expect_precondition([&] { (void)d.diameter(); }, "upper_right_exists");
}

// The single point (100, 50) gives a point extent, drawn as a square reaching 3 each way: (97, 47)
// to (103, 53). The table shows the hit test is strict: points on x = 97, x = 103 or y = 53 miss,
// while 102.9 and 52.99 hit.
TEST(PlaceDisplayer, PointExtentGivesASquareAndAHitArea) {
    built_city c;
    PLACE* p = c.place("Dot", 100, 50);
    auto& d = displayer_of<PLACE_DISPLAYER>(p);
    d.adjust_bounding_box(COORDINATE(100, 50));
    d.reinitialize();
    EXPECT_EQ(p->position()->out(), "(X: 100, Y: 50)");
    auto square = figure<DRAWABLE_ROUNDED_RECTANGLE>(d.basic_representation());
    EXPECT_EQ(square->bounding_box(), REAL_RECTANGLE::make_from_reals(97, 47, 103, 53));
    EXPECT_EQ(square->color(), COLOR(204, 204, 204));
    EXPECT_EQ(square->edge_color(), COLOR(204, 204, 204));
    // Marked with the same ring as a place drawn with a picture.
    auto ring = figure<DRAWABLE_CIRCLE>(d.marked_representation());
    EXPECT_FALSE(ring->filled());
    EXPECT_EQ(ring->diameter(), 40);
    EXPECT_EQ(ring->width(), 3);
    EXPECT_EQ(ring->center(), REAL_COORDINATE(100, 50));
    EXPECT_EQ(ring->color(), COLOR(0, 0, 255));
    EXPECT_EQ(figure<DRAWABLE_ROUNDED_RECTANGLE>(d.highlighted_representation())->color(), COLOR(0, 255, 0));
    const std::vector<std::tuple<float, float, bool>> table = {
        {102.9f, 47.1f, true}, {103.0f, 50.0f, false}, {97.0f, 50.0f, false}, {100, 52.99f, true}, {100, 53, false},
    };
    for (const auto& [x, y, hit] : table) EXPECT_EQ(d.has_point({x, y}), hit) << x << "," << y;
}

// The extent (100..104, 50) moves the position to its centre, 102. The box then reaches 3 beyond
// the extent: (97, 47) to (107, 53). Growing to x = -3 gives (-3 + 104) / 2 = 101 / 2 = 50 in
// integer division.
TEST(PlaceDisplayer, ExtentGrowthRecentresThePlace) {
    built_city c;
    PLACE* p = c.place("Wide", 100, 50);
    auto& d = displayer_of<PLACE_DISPLAYER>(p);
    d.adjust_bounding_box(COORDINATE(100, 50));
    d.adjust_bounding_box(COORDINATE(104, 50));
    EXPECT_EQ(p->position()->out(), "(X: 102, Y: 50)");
    d.reinitialize();
    EXPECT_EQ(*d.bounding_box(), REAL_RECTANGLE::make_from_reals(97, 47, 107, 53));
    d.adjust_bounding_box(COORDINATE(-3, 50));
    EXPECT_EQ(p->position()->out(), "(X: 50, Y: 50)");  // 101 / 2 toward zero
}

// Each row fits the larger side plus 2 with 10 as the floor: 30 + 2 = 32, 9 + 2 = 11, and 4 + 2 =
// 6 is raised to 10.
TEST(PlaceDisplayer, DiameterOfTheExtent) {
    const std::vector<std::tuple<int, int, int>> table = {{4, 2, 10}, {20, 30, 32}, {30, 20, 32}, {9, 9, 11}};
    for (const auto& [w, h, result] : table) {
        built_city c;
        auto& d = displayer_of<PLACE_DISPLAYER>(c.place("P", 0, 0));
        d.adjust_bounding_box(COORDINATE(0, 0));
        d.adjust_bounding_box(COORDINATE(w, h));
        EXPECT_EQ(d.diameter(), result) << w << " x " << h;
    }
}

// The 15 by 10 picture centred on (100, 50) starts at (92.5, 45). The extent ends at (91, 45) to
// (107, 55), so the position becomes (91 + 107) / 2 = 99 and the diameter is 16 + 2 = 18. The
// ring, label and second pixmap follow that new centre.
TEST(PlaceDisplayer, PictureIsCentredAndGrowsTheExtentTwice) {
    temporary_directory dir;
    save_picture("station.png", 15, 10);
    built_city c;
    PLACE* p = c.place("Pic", 100, 50);
    auto& d = displayer_of<PLACE_DISPLAYER>(p);
    d.adjust_bounding_box(COORDINATE(100, 50));
    d.set_pixmap_file_name("station.png");
    d.reinitialize();
    auto normal = figure<DRAWABLE_PIXMAP>(d.basic_representation());
    auto second = figure<DRAWABLE_PIXMAP>(d.highlighted_representation());
    EXPECT_EQ(normal->bounding_box().lower_left(), REAL_COORDINATE(92.5f, 45.0f));
    EXPECT_EQ(second->bounding_box().lower_left(), REAL_COORDINATE(91.5f, 45.0f));
    EXPECT_EQ(d.lower_left()->out(), "(X: 91, Y: 45)");
    EXPECT_EQ(d.upper_right()->out(), "(X: 107, Y: 55)");
    EXPECT_EQ(p->position()->out(), "(X: 99, Y: 50)");
    EXPECT_EQ(d.diameter(), 18);
    auto ring = figure<DRAWABLE_CIRCLE>(d.marked_representation());
    EXPECT_EQ(ring->diameter(), 40);  // 18 + 10 is below the smallest ring
    EXPECT_EQ(ring->center(), REAL_COORDINATE(99, 50));
    EXPECT_EQ(d.label()->position(), REAL_COORDINATE(99, 50));
    EXPECT_EQ(*d.bounding_box(), normal->bounding_box());
}

// The ring is the extent's size plus the margin, at least 40 across, and as
// wide for a picture as for a box.
TEST(PlaceDisplayer, MarkRingFollowsTheExtentFromTheSmallestRingUp) {
    // Worked rows: 30 by 28 gives diameter 32 and a ring of 32 + 10 = 42, and 60 by 20 gives 62 +
    // 10 = 72. The 50 by 30 picture with no extent gives 52 + 10 = 62. With the 80 by 10 extent
    // the picture is narrower, so 82 + 10 = 92. 10 by 22 gives 34, which is raised to 40.
    temporary_directory dir;
    save_picture("wide.png", 50, 30);
    const std::vector<std::tuple<int, int, bool, int>> table = {
        // extent width, height, with the picture, ring diameter
        {10, 22, false, 40}, {30, 28, false, 42}, {60, 20, false, 72}, {0, 0, true, 62}, {80, 10, true, 92}};
    for (const auto& [w, h, pictured, expected] : table) {
        built_city c;
        auto& d = displayer_of<PLACE_DISPLAYER>(c.place("P", 200, 200));
        // All table widths and heights are even, so the integer halves span exactly w by h.
        d.adjust_bounding_box(COORDINATE(200 - w / 2, 200 - h / 2));
        d.adjust_bounding_box(COORDINATE(200 + w / 2, 200 + h / 2));
        if (pictured) d.set_pixmap_file_name("wide.png");
        d.reinitialize();
        auto ring = figure<DRAWABLE_CIRCLE>(d.marked_representation());
        EXPECT_EQ(ring->diameter(), expected) << w << " x " << h << (pictured ? " with the picture" : "");
        EXPECT_EQ(ring->width(), PLACE_DISPLAYER::mark_ring_width);
        EXPECT_FALSE(ring->filled());
    }
}

// gone.png is saved again on each pass so that set_pixmap_file_name accepts it, then removed
// before reinitialize. In both cases the name stays stored, yet the place falls back to the
// rounded square, and pixmap() of the broken file gives null.
TEST(PlaceDisplayer, PictureThatDoesNotLoadCountsAsNone) {
    temporary_directory dir;
    std::ofstream("broken.png") << "no picture here";
    for (const char* name : {"broken.png", "gone.png"}) {
        save_picture("gone.png", 8, 8);
        built_city c;
        auto& d = displayer_of<PLACE_DISPLAYER>(c.place("P", 10, 10));
        d.adjust_bounding_box(COORDINATE(10, 10));
        d.set_pixmap_file_name(name);
        ASSERT_TRUE(d.pixmap_file_name().has_value()) << name;
        std::filesystem::remove("gone.png");
        d.reinitialize();
        EXPECT_NE(std::dynamic_pointer_cast<DRAWABLE_ROUNDED_RECTANGLE>(d.basic_representation().at(0)), nullptr) << name;
        EXPECT_EQ(d.pixmap("broken.png"), nullptr);
    }
}

// Backslashes become slashes and the name is resolved against the current directory. png, bmp and
// ico are taken in any letter case. gif, jpg, a name without an extension and a missing file leave
// no name stored. An empty name fails the precondition.
TEST(PlaceDisplayer, PictureFileNames) {
    temporary_directory dir;
    std::filesystem::create_directory("pics");
    for (const char* name : {"pics/a.png", "pics/b.Png", "pics/c.BMP", "pics/d.ico", "pics/e.gif", "pics/f.jpg", "pics/g"}) {
        std::ofstream(name) << "x";
    }
    const std::vector<std::tuple<std::string, std::string>> table = {
        {"pics\\a.png", "pics/a.png"}, {"pics/b.Png", "pics/b.Png"}, {"pics\\c.BMP", "pics/c.BMP"},
        {"pics\\d.ico", "pics/d.ico"}, {"pics\\e.gif", ""},          {"pics\\f.jpg", ""},
        {"pics\\g", ""},               {"pics\\missing.png", ""},
    };
    for (const auto& [name, taken] : table) {
        built_city c;
        auto& d = displayer_of<PLACE_DISPLAYER>(c.place("P", 0, 0));
        d.set_pixmap_file_name(name);
        if (taken.empty()) {
            EXPECT_FALSE(d.pixmap_file_name().has_value()) << name;
        } else {
            ASSERT_TRUE(d.pixmap_file_name().has_value()) << name;
            EXPECT_EQ(*d.pixmap_file_name(), (dir.path() / taken).string());
        }
    }
    built_city c;
    auto& d = displayer_of<PLACE_DISPLAYER>(c.place("P", 0, 0));
    expect_precondition([&] { d.set_pixmap_file_name(""); }, "a_file_name_not_empty");
}

// For the box (97, 47) to (103, 53), right-hand spots start 1 past the right edge (104) and
// left-hand ones end 1 before the left edge (96 - text width). Spots 7 and 0 fall back to spot 2's
// position.
TEST(PlaceDisplayer, LabelSpotsAroundTheFigure) {
    built_city c;
    auto& d = displayer_of<PLACE_DISPLAYER>(c.place("Markt", 100, 50));
    d.adjust_bounding_box(COORDINATE(100, 50));
    d.reinitialize();
    const float tw = static_cast<float>(d.label()->text_width());
    // Figure box (97, 47)-(103, 53).
    const std::vector<std::tuple<int, REAL_COORDINATE>> table = {
        {1, {104, 66}}, {2, {104, 46}}, {3, {96 - tw, 46}}, {4, {96 - tw, 66}}, {7, {104, 46}}, {0, {104, 46}},
    };
    for (const auto& [spot, where] : table) EXPECT_EQ(d.text_position(spot), where) << spot;
}

// place_name takes the first spot whose label box misses every listed box and appends the label's
// box. Blocking x >= 103.5 rules out spots 1 and 2, so spot 3 is used. When every spot is blocked,
// the label still goes to spot 1 and its box is still appended.
TEST(PlaceDisplayer, PlaceNameTakesTheFirstFreeSpot) {
    built_city c;
    auto& d = displayer_of<PLACE_DISPLAYER>(c.place("Markt", 100, 50));
    d.adjust_bounding_box(COORDINATE(100, 50));
    d.reinitialize();
    std::vector<REAL_RECTANGLE> boxes;
    d.place_name(boxes);
    EXPECT_EQ(d.label()->position(), d.text_position(1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], d.label()->bounding_box());
    // Spots 1 and 2 lie right of the figure: block that side.
    boxes = {REAL_RECTANGLE::make_from_reals(103.5f, 0, 200, 100)};
    d.place_name(boxes);
    EXPECT_EQ(d.label()->position(), d.text_position(3));
    EXPECT_EQ(boxes.size(), 2u);
    boxes = {REAL_RECTANGLE::make_from_reals(0, 0, 200, 100)};
    d.place_name(boxes);
    EXPECT_EQ(d.label()->position(), d.text_position(1));
    EXPECT_EQ(boxes.size(), 2u);
}

// The label exists only after reinitialize, and hide_name needs it on the list. show_name twice
// adds it twice, and one hide_name removes both copies.
TEST(PlaceDisplayer, ShowAndHideName) {
    built_city c;
    auto& d = displayer_of<PLACE_DISPLAYER>(c.place("P", 0, 0));
    expect_precondition([&] { d.show_name(); }, "label_exists");
    d.reinitialize();
    expect_precondition([&] { d.hide_name(); }, "label_in_drawable_objects");
    d.show_name();
    d.show_name();
    EXPECT_EQ(c.list->occurrences(d.label().get()), 2u);
    d.hide_name();
    EXPECT_EQ(c.list->occurrences(d.label().get()), 0u);
}

// --- link displayer ---

TEST(LinkDisplayer, TwoPolylinesAlongThePolypoints) {
    // The highlight polyline is 4 wider than the standard one, as the table rows 9→13, 1→5 and
    // 10→14 show, and dashing applies to both. Thickness outside 1..10 and a polyline width of 0
    // are refused. A link adds no mark figure and reports no hit even on its own points.
    built_city c;
    c.place("A", 0, 0);
    c.place("B", 10, 0);
    LINK* l = c.link("A", "B", c.line("L"), {{0, 0}, {5, 5}, {10, 0}});
    auto& d = displayer_of<LINK_DISPLAYER>(l);
    EXPECT_EQ(d.default_standard_color(), COLOR(0, 204, 0));
    EXPECT_EQ(d.default_highlight_color(), COLOR(102, 255, 102));
    // thickness, dashed, standard width, highlight width
    const std::vector<std::tuple<int, bool, int, int>> table = {{9, false, 9, 13}, {1, true, 1, 5}, {10, false, 10, 14}};
    for (const auto& [thickness, dashed, standard, highlight] : table) {
        d.set_line_thickness(thickness);
        d.set_dashed(dashed);
        d.reinitialize();
        auto s = figure<DRAWABLE_POLYLINE>(d.basic_representation());
        auto h = figure<DRAWABLE_POLYLINE>(d.highlighted_representation());
        EXPECT_EQ(*s->points(), (real_point_list{{0, 0}, {5, 5}, {10, 0}}));
        EXPECT_EQ(s->width(), standard);
        EXPECT_EQ(h->width(), highlight);
        EXPECT_EQ(s->dashed(), dashed);
        EXPECT_EQ(h->dashed(), dashed);
        EXPECT_FLOAT_EQ(s->scaling_reference(), 634.0f);
        EXPECT_TRUE(d.marked_representation().empty());
    }
    for (int refused : {0, 11, -1}) expect_precondition([&] { d.set_line_thickness(refused); }, "a_thickness_valid");
    expect_precondition([&] { (void)d.polyline(COLOR::black(), 0); }, "a_width_valid");
    EXPECT_EQ(d.polyline(COLOR::black(), 1)->width(), 1);
    EXPECT_FALSE(d.has_point({5, 5}));
    EXPECT_FALSE(d.has_point({0, 0}));
}

// A new link has thickness 0. With no polypoints, an empty list or a single point, the line runs
// straight from (1, 2) to (30, 40) at default_line_thickness. The first loop pass, with a null
// pointer, leaves the link's polypoints as they were built.
TEST(LinkDisplayer, WithoutThicknessOrPolylineDrawsAStraightDefaultLine) {
    built_city c;
    c.place("A", 1, 2);
    c.place("B", 30, 40);
    LINE* line = c.line("L");
    c.builder.build_link("A", "B", false, c.city(), line);
    auto& d = displayer_of<LINK_DISPLAYER>(c.builder.link());
    EXPECT_EQ(d.line_thickness(), 0);
    for (auto points : {std::shared_ptr<polypoint_list>(), std::make_shared<polypoint_list>(),
                        std::make_shared<polypoint_list>(polypoint_list{{7, 7}})}) {
        if (points) c.builder.link()->set_polypoints(points);
        d.reinitialize();
        auto s = figure<DRAWABLE_POLYLINE>(d.basic_representation());
        EXPECT_EQ(*s->points(), (real_point_list{{1, 2}, {30, 40}}));
        EXPECT_EQ(s->width(), default_line_thickness);
    }
}

// Marking needs shown but adds no figure: the list keeps its one polyline and only the flag
// changes.
TEST(LinkDisplayer, MarkingALinkOnlySetsTheFlag) {
    built_city c;
    c.place("A", 0, 0);
    c.place("B", 10, 0);
    auto& d = displayer_of<LINK_DISPLAYER>(c.link("A", "B", c.line("L"), {{0, 0}, {10, 0}}));
    d.reinitialize();
    expect_precondition([&] { d.mark(); }, "shown");
    d.show();
    d.mark();
    EXPECT_TRUE(d.marked());
    EXPECT_EQ(c.list->count(), 1u);
    d.unmark();
    EXPECT_FALSE(d.marked());
}

// --- line displayer ---

TEST(LineDisplayer, ThicknessRangeAndDefaults) {
    // A new line has thickness 0 and is not dashed. 1 and 10 are accepted as the bounds, and the
    // refusals carry a different tag from the link's. Both lines share the same default colours.
    built_city c;
    auto& a = displayer_of<LINE_DISPLAYER>(c.line("A"));
    auto& b = displayer_of<LINE_DISPLAYER>(c.line("B"));
    EXPECT_EQ(a.line_thickness(), 0);
    EXPECT_FALSE(a.dashed());
    for (int taken : {1, 10}) {
        a.set_line_thickness(taken);
        EXPECT_EQ(a.line_thickness(), taken);
    }
    for (int refused : {0, 11, -1}) expect_precondition([&] { a.set_line_thickness(refused); }, "thickness_okay");
    EXPECT_EQ(a.standard_color(), COLOR(0, 204, 0));
    EXPECT_EQ(a.highlight_color(), COLOR(102, 255, 102));
    EXPECT_EQ(a.standard_color(), b.standard_color());
    EXPECT_FALSE(a.has_point({0, 0}));
}

// A line without links can show, mark and hide, which changes its shown flag while the list stays
// empty.
TEST(LineDisplayer, EmptyLineShowsNothing) {
    built_city c;
    auto& d = displayer_of<LINE_DISPLAYER>(c.line("Empty"));
    d.reinitialize();
    d.show();
    EXPECT_TRUE(d.shown());
    EXPECT_FALSE(d.marked());
    EXPECT_FALSE(d.highlighted());
    EXPECT_TRUE(c.list->is_empty());
    d.mark();
    d.hide();
    EXPECT_FALSE(d.shown());
}

// reinitialize hands the line's thickness, dash and colours to each of its link displayers, and an
// unset thickness of 0 reaches them as default_line_thickness. Later settings change nothing
// already drawn until the next reinitialize, so ab keeps width 7. hide takes the links' figures
// off the list and clears their shown flags.
TEST(LineDisplayer, HandsItsSettingsToTheLinks) {
    built_city c;
    c.place("A", 0, 0);
    c.place("B", 10, 0);
    c.place("C", 20, 0);
    LINE* line = c.line("Tram", "tram");
    LINK* ab = c.link("A", "B", line, {{0, 0}, {10, 0}});
    LINK* bc = c.link("B", "C", line, {{10, 0}, {20, 0}});
    auto& d = displayer_of<LINE_DISPLAYER>(line);
    // Never configured: the links get the default thickness.
    d.reinitialize();
    EXPECT_EQ(displayer_of<LINK_DISPLAYER>(ab).line_thickness(), default_line_thickness);
    d.set_line_thickness(7);
    d.set_dashed(true);
    d.set_standard_color({1, 2, 3});
    d.set_highlight_color({4, 5, 6});
    d.reinitialize();
    for (LINK* l : {ab, bc}) {
        auto& ld = displayer_of<LINK_DISPLAYER>(l);
        EXPECT_EQ(ld.line_thickness(), 7);
        EXPECT_TRUE(ld.dashed());
        EXPECT_EQ(ld.standard_color(), COLOR(1, 2, 3));
        EXPECT_EQ(figure<DRAWABLE_POLYLINE>(ld.basic_representation())->color(), COLOR(1, 2, 3));
        EXPECT_EQ(figure<DRAWABLE_POLYLINE>(ld.highlighted_representation())->color(), COLOR(4, 5, 6));
    }
    d.show();
    EXPECT_EQ(c.list->count(), 2u);
    d.set_line_thickness(2);
    EXPECT_EQ(figure<DRAWABLE_POLYLINE>(displayer_of<LINK_DISPLAYER>(ab).basic_representation())->width(), 7);
    d.hide();
    EXPECT_TRUE(c.list->is_empty());
    EXPECT_FALSE(displayer_of<LINK_DISPLAYER>(ab).shown());
}

// The undirected link is in both direction chains, yet show adds one polyline and highlight one
// more. Marking and highlighting the line pass through to the link's flags.
TEST(LineDisplayer, UndirectedLinkInBothChainsIsDrawnOnce) {
    built_city c;
    c.place("A", 0, 0);
    c.place("B", 10, 0);
    LINE* line = c.line("Bus");
    LINK* ab = c.link("A", "B", line, {{0, 0}, {10, 0}});
    ASSERT_TRUE(line->sw_to_ne_line().contains_link(ab));
    ASSERT_TRUE(line->ne_to_sw_line().contains_link(ab));
    auto& d = displayer_of<LINE_DISPLAYER>(line);
    auto& ld = displayer_of<LINK_DISPLAYER>(ab);
    d.reinitialize();
    d.show();
    EXPECT_EQ(c.list->count(), 1u);
    d.highlight();
    EXPECT_EQ(c.list->count(), 2u);
    EXPECT_TRUE(d.highlighted());
    EXPECT_TRUE(ld.highlighted());
    d.mark();
    EXPECT_TRUE(ld.marked());
    d.unmark();
    EXPECT_FALSE(ld.marked());
    d.unhighlight();
    EXPECT_EQ(c.list->count(), 1u);
    EXPECT_FALSE(d.highlighted());
    EXPECT_FALSE(ld.highlighted());
}

// --- accessor and factory ---

struct accessor_user : DISPLAYER_ACCESSOR {};

// The accessor starts with no place displayer and takes a station's displayer as one, since a
// station has a PLACE_DISPLAYER. Once test_displayer replaces a line's displayer, the typed setter
// fails a check. A city without a displayer and null elements fail preconditions.
TEST(DisplayerAccessor, TypedAccessAndItsFailures) {
    built_city c;
    STATION* s = c.station("Hbf", 0, 0);
    accessor_user a;
    EXPECT_EQ(a.place_displayer(), nullptr);
    a.set_place_displayer(s);
    EXPECT_EQ(a.place_displayer(), s->displayer());
    a.set_city_displayer(c.city());
    EXPECT_EQ(a.city_displayer(), &c.city_displayer());
    LINE* line = c.line("L");
    DISPLAYER::make<nestseek_test::test_displayer>(line, "other");
    expect_violation([&] { a.set_line_displayer(line); }, support::violation_kind::check, "");
    CITY bare("Bare");
    expect_precondition([&] { a.set_city_displayer(&bare); }, "a_city_has_displayer");
    expect_precondition([&] { a.set_city_displayer(nullptr); }, "a_city_exists");
    expect_precondition([&] { a.set_link_displayer(nullptr); }, "a_link_exists");
}

// A fresh factory has made nothing yet, so every new_* getter is null. Each getter returns the
// displayer of that kind made most recently: building a station leaves new_place_displayer at the
// second place's displayer. The city displayer draws into the factory's list.
TEST(ConcreteDisplayerFactory, MakesOneDisplayerPerElement) {
    auto list = std::make_shared<DRAWABLE_LIST>();
    CONCRETE_DISPLAYER_FACTORY fresh(list);
    EXPECT_EQ(fresh.new_city_displayer(), nullptr);
    EXPECT_EQ(fresh.new_line_displayer(), nullptr);
    EXPECT_EQ(fresh.new_link_displayer(), nullptr);
    EXPECT_EQ(fresh.new_place_displayer(), nullptr);
    EXPECT_EQ(fresh.new_station_displayer(), nullptr);
    EXPECT_EQ(fresh.display_list(), list);
    expect_precondition([] { CONCRETE_DISPLAYER_FACTORY(nullptr); }, "a_display_list_exists");

    built_city c;
    PLACE* first = c.place("First", 0, 0);
    PLACE* second = c.place("Second", 5, 0);
    STATION* s = c.station("Station", 9, 9);
    EXPECT_EQ(c.displayers->new_place_displayer().get(), second->displayer());
    EXPECT_NE(first->displayer(), second->displayer());
    EXPECT_NE(dynamic_cast<PLACE_DISPLAYER*>(s->displayer()), nullptr);
    EXPECT_EQ(c.displayers->new_station_displayer().get(), s->displayer());
    EXPECT_EQ(c.displayers->new_place_displayer().get(), second->displayer());
    LINK* l = c.link("First", "Second", c.line("L"), {{0, 0}, {5, 0}});
    EXPECT_EQ(c.displayers->new_link_displayer().get(), l->displayer());
    EXPECT_EQ(l->displayer()->element(), l);
    EXPECT_EQ(c.displayers->new_city_displayer().get(), c.city()->displayer());
    EXPECT_EQ(c.city_displayer().drawable_objects(), c.list);
}

}  // namespace
