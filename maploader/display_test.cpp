/*
 * Loads small maps from a temporary folder and checks what the display processors pass on.
 * recording_settings collects each settings call, and a recording displayer factory logs the build
 * and new calls. load_with_display wires both into load_map and runs XML_ADAPTOR on the parser
 * before the map is read. The table tests write each row's map into a fresh folder, so rows do not
 * share files.
 */
#include "maploader/city_parser.hpp"
#include "maploader/display_processors.hpp"
#include "maploader/map_test_support.hpp"
#include "maploader/recording_settings.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/test_displayers.hpp"

#include <gtest/gtest.h>

using namespace nestseek;
using maploader_test::load_map;
using maploader_test::recording_settings;
using maploader_test::temp_folder;

namespace {

// The member initializers make new recorders for each load, so results from earlier loads never
// mix in.
struct loaded {
    maploader_test::load_result result;
    std::shared_ptr<recording_settings> settings = std::make_shared<recording_settings>();
    std::shared_ptr<nestseek_test::recording_factory> displayers = std::make_shared<nestseek_test::recording_factory>();
};

// The callback runs XML_ADAPTOR on the parser, so the display processors and their allowed
// children are registered before the map is parsed. The settings pointer is captured by value.
std::unique_ptr<loaded> load_with_display(const temp_folder& dir, const std::string& map) {
    auto l = std::make_unique<loaded>();
    auto settings = l->settings;
    l->result = load_map(dir.write("m.xml", map), l->displayers,
                         [settings](CITY_PARSER& p) { XML_ADAPTOR(settings).adapt_xml_registry(&p); });
    return l;
}

// Builds one point element: pt(3, 4) gives <point x='3' y='4'/>.
std::string pt(int x, int y) {
    return "<point x='" + std::to_string(x) + "' y='" + std::to_string(y) + "'/>";
}

// Covers a multi-line description and a station without a displayer. It also has a place_displayer
// without a file and a line with standard and highlight colors. There is a link with points, a
// link with neither points nor a direction, and a background with a file and a three-corner
// polygon.
const char* example_map = R"map(<?xml version="1.0" encoding="UTF-8"?>
<city name="Harbor (little)">
  <places>
    <place name="Hauptbahnhof">
      <description>
        Main station,
        trains every hour.
      </description>
      <place_displayer file="hb.png">
        <point x="120" y="80"/>
      </place_displayer>
    </place>
    <station name="Old Mill"/>
    <place name="Market">
      <place_displayer>
        <point x="300" y="95"/>
      </place_displayer>
    </place>
  </places>
  <lines>
    <line name="Tram 4" type="tram">
      <line_displayer thickness="3" dashed="dashed">
        <color red="255" green="0" blue="0"/>
        <color red="0" green="0" blue="255" type="highlight"/>
      </line_displayer>
      <link from="Hauptbahnhof" to="Old Mill" direction="undirected">
        <point x="120" y="80"/>
        <point x="210" y="60"/>
      </link>
      <link from="Old Mill" to="Market"/>
    </line>
  </lines>
  <background>
    <file name="harbor.png"/>
    <polygon>
      <color red="200" green="230" blue="200"/>
      <point x="0" y="0"/>
      <point x="400" y="0"/>
      <point x="400" y="300"/>
    </polygon>
  </background>
</city>
)map";

}  // namespace

TEST(DisplayElements, ExampleMapThroughRecordingDisplayerFactory) {
    temp_folder dir;
    const auto l = load_with_display(dir, example_map);
    ASSERT_FALSE(l->result.has_error) << l->result.message;
    CITY& c = *l->result.city;
    EXPECT_EQ(c.name(), "Harbor (little)");
    PLACE* hb = c.places().item("Hauptbahnhof");
    PLACE* mill = c.places().item("Old Mill");
    PLACE* market = c.places().item("Market");
    // The description's lines come back trimmed and joined with a newline.
    EXPECT_EQ(hb->description(), "Main station,\ntrains every hour.");
    EXPECT_EQ(hb->position()->out(), "(X: 120, Y: 80)");
    // Old Mill has no place_displayer, yet the test expects the first link's last point, (210,
    // 60), as its position.
    EXPECT_EQ(mill->position()->out(), "(X: 210, Y: 60)");
    EXPECT_EQ(market->position()->out(), "(X: 300, Y: 95)");
    EXPECT_TRUE(mill->is_station());
    ASSERT_EQ(c.links().size(), 2u);
    // A link without a direction attribute is expected to be directed, and a link without points
    // has no point list.
    EXPECT_FALSE(c.links()[0]->directed());
    EXPECT_EQ(c.links()[0]->polypoints()->size(), 2u);
    EXPECT_TRUE(c.links()[1]->directed());
    EXPECT_EQ(c.links()[1]->polypoints(), nullptr);
    EXPECT_EQ(c.links()[1]->from_place(), mill);

    // Every element got its displayer from the factory, in building order.
    const std::vector<std::string> calls = {"build city",  "new city",    "build place", "new place",
                                            "build station", "new station", "build place", "new place",
                                            "build line",  "new line",    "build link",  "new link",
                                            "build link",  "new link"};
    EXPECT_EQ(l->displayers->calls, calls);
    // Each element yields a build entry, then a new entry, so made[1] is the first place's
    // displayer and the city's is at made[0].
    EXPECT_EQ(hb->displayer(), l->displayers->made[1].get());

    // The display elements, with picture names made absolute in the map's folder.
    ASSERT_EQ(l->settings->pictures.size(), 2u);
    // Only the two place_displayer elements report pictures; the station has none, and Market's
    // missing file arrives as nullopt.
    EXPECT_EQ(l->settings->pictures[0].place, "Hauptbahnhof");
    EXPECT_EQ(l->settings->pictures[0].file, (dir.path() / "hb.png").string());
    EXPECT_EQ(l->settings->pictures[1].place, "Market");
    EXPECT_EQ(l->settings->pictures[1].file, std::nullopt);
    ASSERT_EQ(l->settings->looks.size(), 1u);
    const line_look& look = l->settings->looks[0].value;
    EXPECT_EQ(l->settings->looks[0].line, "Tram 4");
    EXPECT_EQ(look.thickness, 3);
    EXPECT_TRUE(look.dashed);
    EXPECT_EQ(look.standard_color, (map_color{255, 0, 0}));
    EXPECT_EQ(look.highlight_color, (map_color{0, 0, 255}));
    // Background pictures are made absolute too: harbor.png resolves inside the temp folder.
    EXPECT_EQ(l->settings->backgrounds, std::vector<std::string>{(dir.path() / "harbor.png").string()});
    ASSERT_EQ(l->settings->polygons.size(), 1u);
    EXPECT_EQ(l->settings->polygons[0].corners.size(), 3u);
    EXPECT_EQ(l->settings->polygons[0].corners[2].y(), 300);
    EXPECT_EQ(l->settings->polygons[0].color, (map_color{200, 230, 200}));
}

TEST(DisplayElements, LineLooks) {
    struct row {
        std::string displayer;
        std::optional<int> thickness;
        bool dashed;
        std::optional<map_color> standard;
        std::optional<map_color> highlight;
    };
    const std::string red = "<color red='255' green='0' blue='0'/>";
    const std::string blue = "<color red='0' green='0' blue='255'/>";
    // " 10 " still parses as 10, while "thick", "0" and "11" leave thickness empty. "Dashed" and
    // "yes" do not dash. Red then blue keeps the later blue as the standard color. Type
    // "Highlight" is not the exact "highlight", so it counts as standard. Of two highlight colors,
    // the later one wins.
    const std::vector<row> rows = {
        {"<line_displayer thickness='3'/>", 3, false, std::nullopt, std::nullopt},
        {"<line_displayer thickness='thick' dashed='Dashed'/>", std::nullopt, false, std::nullopt, std::nullopt},
        {"<line_displayer thickness=' 10 ' dashed='dashed'/>", 10, true, std::nullopt, std::nullopt},
        {"<line_displayer thickness='0' dashed='yes'/>", std::nullopt, false, std::nullopt, std::nullopt},
        {"<line_displayer thickness='11'/>", std::nullopt, false, std::nullopt, std::nullopt},
        {"<line_displayer thickness='2'>" + red + blue + "</line_displayer>", 2, false, map_color{0, 0, 255},
         std::nullopt},
        {"<line_displayer thickness='2'><color red='0' green='128' blue='255' type='Highlight'/></line_displayer>", 2,
         false, map_color{0, 128, 255}, std::nullopt},
        {"<line_displayer thickness='2'><color red='1' green='2' blue='3' type='highlight'/>" + red +
             "<color red='4' green='5' blue='6' type='highlight'/></line_displayer>",
         2, false, map_color{255, 0, 0}, map_color{4, 5, 6}},
    };
    for (const row& r : rows) {
        temp_folder dir;
        const auto l = load_with_display(
            dir, "<city name='T'><places/><lines><line name='L' type='bus'>" + r.displayer + "</line></lines></city>");
        ASSERT_FALSE(l->result.has_error) << l->result.message;
        ASSERT_EQ(l->settings->looks.size(), 1u) << r.displayer;
        const line_look& look = l->settings->looks[0].value;
        EXPECT_EQ(look.thickness, r.thickness) << r.displayer;
        EXPECT_EQ(look.dashed, r.dashed) << r.displayer;
        EXPECT_EQ(look.standard_color, r.standard) << r.displayer;
        EXPECT_EQ(look.highlight_color, r.highlight) << r.displayer;
    }
}

TEST(DisplayElements, PlaceDisplayersSetPictureAndPosition) {
    temp_folder dir;
    // A's backslash path resolves inside the folder, and its second point wins. B's empty file
    // gives no picture file and no position. C's absolute file stays as written, and its second
    // displayer supplies the position, so four picture calls are recorded.
    const auto l = load_with_display(
        dir, "<city name='T'><places>"
             "<place name='A'><place_displayer file='pics\\a.png'>" + pt(1, 2) + pt(30, 40) + "</place_displayer></place>"
             "<place name='B'><place_displayer file=''/></place>"
             "<place name='C'><place_displayer file='/abs/c.bmp'/><place_displayer>" + pt(5, 6) + "</place_displayer></place>"
             "</places></city>");
    ASSERT_FALSE(l->result.has_error) << l->result.message;
    CITY& c = *l->result.city;
    EXPECT_EQ(c.places().item("A")->position()->out(), "(X: 30, Y: 40)");
    EXPECT_FALSE(c.places().item("B")->has_position());
    EXPECT_EQ(c.places().item("C")->position()->out(), "(X: 5, Y: 6)");
    ASSERT_EQ(l->settings->pictures.size(), 4u);
    EXPECT_EQ(l->settings->pictures[0].file, (dir.path() / "pics/a.png").string());
    EXPECT_EQ(l->settings->pictures[1].file, std::nullopt);
    EXPECT_EQ(l->settings->pictures[2].file, "/abs/c.bmp");
}

TEST(DisplayElements, PolygonReadsAtMost100Corners) {
    const std::string colour = "<color red='9' green='9' blue='9'/>";
    // points(n, last_x) writes n points with x = i, except that the n-th uses last_x; the y values
    // run from 1 to n.
    auto points = [](int n, int last_x) {
        std::string s;
        for (int i = 1; i <= n; ++i) s += pt(i == n ? last_x : i, i);
        return s;
    };
    struct row {
        std::string children;
        std::size_t corners;  // 0: an error
        int code;
    };
    // In the first row the color comes after 150 points, is never read, and the load fails for a
    // missing color. Color first keeps 100 corners. With 101 points, the x = -5 point is the 101st
    // and is skipped. With exactly 100 points it is read, and the test expects error 21. Three
    // points pass, and a color between two points is fine.
    const std::vector<row> rows = {
        {points(150, 150) + colour, 0, 26},
        {colour + points(150, 150), 100, 0},
        {colour + points(101, -5), 100, 0},
        {colour + points(100, -5), 0, 21},
        {points(3, 3) + colour, 3, 0},
        {pt(1, 1) + colour + pt(2, 2), 2, 0},
    };
    for (const row& r : rows) {
        temp_folder dir;
        // A second, valid polygon follows, so two recorded polygons show the load went on; after
        // an error the test expects none at all.
        const auto l = load_with_display(
            dir, "<city name='T'><background><polygon>" + r.children + "</polygon><polygon>" + colour + pt(0, 0) +
                     pt(1, 1) + "</polygon></background></city>");
        EXPECT_EQ(l->result.error_code, r.code);
        if (r.corners == 0) {
            EXPECT_TRUE(l->settings->polygons.empty());
        } else {
            ASSERT_EQ(l->settings->polygons.size(), 2u);
            EXPECT_EQ(l->settings->polygons[0].corners.size(), r.corners);
            // In each row that loads, the last stored corner's x equals the corner count: the
            // hundredth point for truncated rows, last_x = 3 for three points, pt(2, 2) for the
            // last row.
            EXPECT_EQ(l->settings->polygons[0].corners.back().x(), static_cast<int>(r.corners));
        }
    }
}

TEST(DisplayElements, BackgroundFilesInOrderAndAdaptorTwice) {
    temp_folder dir;
    const auto l = load_with_display(
        dir, "<city name='T'><background><file name='a.png'/><file name='b.gif'/></background>"
             "<background/></city>");
    ASSERT_FALSE(l->result.has_error) << l->result.message;
    const std::vector<std::string> files = {(dir.path() / "a.png").string(), (dir.path() / "b.gif").string()};
    EXPECT_EQ(l->settings->backgrounds, files);
    // Each opening appends the pairs again; membership is unchanged.
    const auto again = load_with_display(dir, "<city name='T'><background><file name='c.png'/></background></city>");
    EXPECT_FALSE(again->result.has_error);
    // allowed_subnode_registry is called on the class, so both loads write to one shared registry,
    // and "background" appears under city at least twice.
    const auto& city_children = NODE_PROCESSOR_REGISTRY::allowed_subnode_registry().at("city");
    EXPECT_GE(std::count(city_children.begin(), city_children.end(), "background"), 2);
}

TEST(DisplayElements, WithoutSettingsDisplayElementsAreCheckedOnly) {
    temp_folder dir;
    // With no displayer factory and no settings, display elements are still validated, and the
    // place_displayer position is still set, because set_position does not go through the
    // settings.
    const auto r = load_map(dir.write("m.xml", example_map), nullptr,
                            [](CITY_PARSER& p) { XML_ADAPTOR().adapt_xml_registry(&p); });
    EXPECT_FALSE(r.has_error) << r.message;
    EXPECT_EQ(r.city->places().item("Hauptbahnhof")->position()->x(), 120);
}
