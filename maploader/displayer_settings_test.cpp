// The display elements of a map on the real displayers.
#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "display/line_displayer.hpp"
#include "display/place_displayer.hpp"
#include "drawing/map_canvas.hpp"
#include "maploader/display_processors.hpp"
#include "maploader/displayer_map_settings.hpp"
#include "maploader/map_test_support.hpp"
#include "model/line.hpp"
#include "model/place.hpp"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include "support/test_paths.hpp"

using namespace nestseek;
using maploader_test::temp_folder;

namespace {

// Holds the display list and the load result for one map. The same list goes to both the settings
// and the displayer factory, so whatever the loaded map's displayers add ends up in it.
struct displayed_map {
    std::shared_ptr<DRAWABLE_LIST> list = std::make_shared<DRAWABLE_LIST>();
    maploader_test::load_result result;

    // Loads the map at construction. The callback adapts the parser's XML registry with the
    // settings before parsing, and the lambda keeps its own reference to the settings. Check
    // result.has_error before using the accessors below.
    explicit displayed_map(const std::string& file) {
        auto settings = std::make_shared<DISPLAYER_MAP_SETTINGS>(list);
        result = maploader_test::load_map(file, std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list),
                                          [settings](CITY_PARSER& p) { XML_ADAPTOR(settings).adapt_xml_registry(&p); });
    }
    // Each accessor casts the model object's displayer by reference, so a displayer of another
    // type throws std::bad_cast rather than yielding null.
    CITY_DISPLAYER& city_displayer() const { return dynamic_cast<CITY_DISPLAYER&>(*result.city->displayer()); }
    PLACE_DISPLAYER& place_displayer(const std::string& name) const {
        return dynamic_cast<PLACE_DISPLAYER&>(*result.city->places().item(name)->displayer());
    }
    LINE_DISPLAYER& line_displayer(const std::string& name) const {
        return dynamic_cast<LINE_DISPLAYER&>(*result.city->lines().item(name)->displayer());
    }
};

// Writes an 8 by 8 red PNG so that a place picture has a real, readable file behind it. A failed
// save ends only this helper, not the calling test.
void write_picture(const std::filesystem::path& p) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(p.string())));
}

}  // namespace

// One map covers each kind of setting: place pictures that exist, are missing or have another
// extension; a line look with thickness, dash and two colors; a line whose thickness is unusable;
// and a background with two files and a polygon.
TEST(DisplayerSettings, PicturesLooksAndBackgroundReachTheDisplayers) {
    temp_folder dir;
    std::filesystem::create_directory(dir.path() / "pics");
    write_picture(dir.path() / "pics" / "hb.png");
    // The backslash in A's file name reaches the XML as a single backslash. The expected path
    // shows that it is read as a folder separator and that names are resolved against the map's
    // folder.
    const auto file = dir.write(
        "m.xml",
        "<city name='T'><places>"
        "<place name='A'><place_displayer file='pics\\hb.png'>" + std::string("<point x='10' y='10'/>") +
            "</place_displayer></place>"
        "<place name='B'><place_displayer file='missing.png'><point x='90' y='10'/></place_displayer></place>"
        "<place name='C'><place_displayer file='pics/hb.gif'><point x='50' y='60'/></place_displayer></place>"
        "</places><lines>"
        "<line name='L' type='tram'><line_displayer thickness='4' dashed='dashed'>"
        "<color red='255' green='0' blue='0'/><color red='0' green='0' blue='255' type='highlight'/>"
        "</line_displayer><link from='A' to='B' direction='undirected'/></line>"
        "<line name='P' type='bus'><line_displayer thickness='thick'/></line>"
        "</lines><background><file name='sea.png'/><file name='sea.txt'/>"
        "<polygon><color red='10' green='20' blue='30'/><point x='0' y='0'/><point x='100' y='0'/>"
        "<point x='100' y='80'/></polygon></background></city>");
    displayed_map m(file);
    ASSERT_FALSE(m.result.has_error) << m.result.message;

    // Only A's picture exists. B's file is absent and C names a GIF that was never written, so
    // neither of them gets a picture.
    EXPECT_EQ(m.place_displayer("A").pixmap_file_name(), (dir.path() / "pics/hb.png").string());
    EXPECT_EQ(m.place_displayer("B").pixmap_file_name(), std::nullopt);
    EXPECT_EQ(m.place_displayer("C").pixmap_file_name(), std::nullopt);

    LINE_DISPLAYER& l = m.line_displayer("L");
    EXPECT_EQ(l.line_thickness(), 4);
    EXPECT_TRUE(l.dashed());
    // The color without a type becomes the standard color, and the one typed "highlight" becomes
    // the highlight color.
    EXPECT_EQ(l.standard_color(), COLOR::from_integers(255, 0, 0));
    EXPECT_EQ(l.highlight_color(), COLOR::from_integers(0, 0, 255));
    EXPECT_EQ(m.line_displayer("P").line_thickness(), 0);  // ignored: the displayer's default
    EXPECT_FALSE(m.line_displayer("P").dashed());

    CITY_DISPLAYER& c = m.city_displayer();
    // The background keeps the first file, sea.png, joined to the map folder, even though no such
    // file is written. The later sea.txt entry does not replace it.
    EXPECT_EQ(c.background_file_name(), (dir.path() / "sea.png").string());
    ASSERT_EQ(c.background_polygon_list().size(), 1u);
    EXPECT_EQ(c.background_polygon_list()[0]->color(), COLOR::from_integers(10, 20, 30));
    // The polygon keeps all three of its points and its 10, 20, 30 color.
    EXPECT_EQ(c.background_polygon_list()[0]->points()->size(), 3u);
}

// Loads the map shipped under data, builds its city displayer, and samples two pixels whose colors
// are expected from that map. build is called before the list is checked and drawn.
TEST(DisplayerSettings, ShippedLittleMapDraws) {
    displayed_map m(support::source_dir() + "/data/harbor_little_city.xml");
    ASSERT_FALSE(m.result.has_error) << m.result.message;
    m.city_displayer().build();
    EXPECT_FALSE(m.list->is_empty());
    const INTEGER_RECTANGLE box = m.city_displayer().bounding_box();

    // The visible area spans the same 1250 by 860 as the canvas size.
    MAP_CANVAS canvas;
    canvas.set_size(1250, 860);
    canvas.set_visible_area(REAL_RECTANGLE::make_from_reals(0, 0, 1250, 860));
    canvas.draw_all_items(m.list);
    const QImage& image = canvas.image();
    // The land polygon covers the left edge, the basin's water the lower middle.
    EXPECT_EQ(QColor(image.pixel(5, 40)), QColor(233, 228, 208));
    EXPECT_EQ(QColor(image.pixel(540, 850)), QColor(140, 185, 225));
    // The bounding box is read after build and must be wider than 1000.
    EXPECT_GT(box.width, 1000);
    // Setting MAPLOADER_SAVE_PNG to a path writes the drawn image there for inspection. The test
    // result does not depend on it.
    if (const char* out = std::getenv("MAPLOADER_SAVE_PNG")) image.save(out);
}

// The weak pointer outlives the map object. Once m and its shared list leave the scope, an expired
// pointer shows that nothing else still owns the list.
TEST(DisplayerSettings, RegistryDoesNotKeepTheDisplayListAlive) {
    temp_folder dir;
    std::weak_ptr<DRAWABLE_LIST> list;
    {
        displayed_map m(dir.write("m.xml", "<city name='T'><places><place name='A'><place_displayer>"
                                          "<point x='1' y='1'/></place_displayer></place></places></city>"));
        ASSERT_FALSE(m.result.has_error) << m.result.message;
        list = m.list;
    }
    // The adaptor's prototypes stay registered; the list belongs to the caller.
    EXPECT_TRUE(list.expired());
}
