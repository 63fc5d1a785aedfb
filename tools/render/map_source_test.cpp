// Map files in the render tool, through the map loader.
#include "display/city_displayer.hpp"
#include "map_source.hpp"
#include "model/city.hpp"
#include "model/place.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace nestseek;

// Writes the given text to a temporary map file named after the process id and removes it on
// destruction. Two objects alive at once in one process would share one path, so each test keeps
// only one.
struct map_file {
    std::filesystem::path path;
    explicit map_file(const std::string& content) {
        path = std::filesystem::temp_directory_path() / ("render-map-" + std::to_string(::getpid()) + ".xml");
        std::ofstream(path) << content;
    }
    ~map_file() { std::filesystem::remove(path); }
};

TEST(MapSource, LoadsADrawableCity) {
    map_file map(
        "<city name='Mapped'><places><place name='A'/><station name='B'/></places>"
        "<lines><line name='L' type='bus'><link from='A' to='B' direction='undirected'>"
        "<point x='10' y='20'/><point x='90' y='20'/></link></line></lines></city>");
    auto list = std::make_shared<DRAWABLE_LIST>();
    std::shared_ptr<CITY> city = render::load_map_city(map.path.string(), list);
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->name(), "Mapped");
    dynamic_cast<CITY_DISPLAYER&>(*city->displayer()).build();
    // One figure for the link, and a figure and a label for each of the two places.
    EXPECT_EQ(list->count(), 1u + 2u + 2u);
    // The map gives B no coordinates of its own, and the test expects its x from the link's last
    // point, 90.
    EXPECT_EQ(city->places().item("B")->position()->x(), 90);
}

TEST(MapSource, ErrorsNameTheirReason) {
    map_file wrong_root("<town name='X'/>");
    auto list = std::make_shared<DRAWABLE_LIST>();
    try {
        render::load_map_city(wrong_root.path.string(), list);
        ADD_FAILURE() << "a map with a wrong root was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("root xml tag"), std::string::npos) << e.what();
    }
    // A file that cannot be opened also comes out as runtime_error, through the same error-text
    // path.
    EXPECT_THROW(render::load_map_city("/nonexistent/map.xml", list), std::runtime_error);
}

}  // namespace
