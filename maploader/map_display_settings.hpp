// MAP_DISPLAY_SETTINGS: where the display elements of a map (place
// pictures, line looks, background picture and polygons) are applied. The
// loader checks and reads them; the program plugs in the settings that
// work on its displayers. Without settings, the values are checked and
// dropped (tools that load maps without drawing them).
#pragma once

#include "model/coordinate.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nestseek {

class CITY;
class LINE;
class PLACE;

struct map_color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const map_color&, const map_color&) = default;
};

// What one line_displayer element asks for.
struct line_look {
    std::optional<int> thickness;  // 1 to 10 when set
    bool dashed = false;
    std::optional<map_color> standard_color;
    std::optional<map_color> highlight_color;
};

class MAP_DISPLAY_SETTINGS {
public:
    virtual ~MAP_DISPLAY_SETTINGS() = default;

    // A place_displayer element: makes sure the place has a displayer and,
    // when a file is named, offers it the picture (an absolute name).
    virtual void place_picture(PLACE& a_place, const std::optional<std::string>& a_file) = 0;
    // A line_displayer element: the line gets a new displayer of that look.
    virtual void line_look(LINE& a_line, const nestseek::line_look& a_look) = 0;
    // A background file element (an absolute name).
    virtual void background_picture(CITY& a_city, const std::string& a_file) = 0;
    // A background polygon: 2 to 100 corners and its colour.
    virtual void background_polygon(CITY& a_city, const std::vector<COORDINATE>& a_corners,
                                    const map_color& a_color) = 0;
};

// A picture name of the map as an absolute path: backslashes (the map's
// Windows notation) become slashes, a relative name is taken relative to
// the map's directory.
std::string absolute_picture_name(const std::string& a_name, const std::string& a_base_directory);

}  // namespace nestseek
