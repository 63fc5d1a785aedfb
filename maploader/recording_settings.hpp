// Test double: display settings that record what the map asked for.
#pragma once

#include "maploader/map_display_settings.hpp"
#include "model/city.hpp"
#include "model/line.hpp"
#include "model/place.hpp"

#include <string>
#include <vector>

namespace maploader_test {

// Draws nothing. Each override appends its arguments to a public vector in call order, so a test
// can read back every picture, line look, background file and polygon the loaded map asked for.
class recording_settings : public nestseek::MAP_DISPLAY_SETTINGS {
public:
    struct picture {
        std::string place;
        std::optional<std::string> file;
    };
    struct look {
        std::string line;
        nestseek::line_look value;
    };
    struct polygon {
        std::vector<nestseek::COORDINATE> corners;
        nestseek::map_color color;
    };

    void place_picture(nestseek::PLACE& p, const std::optional<std::string>& file) override {
        // Keeps only the place's name. A picture without a file is stored as an empty optional, so
        // a test can tell it apart from a call that never happened.
        pictures.push_back({p.name(), file});
    }
    void line_look(nestseek::LINE& l, const nestseek::line_look& value) override { looks.push_back({l.name(), value}); }
    void background_picture(nestseek::CITY&, const std::string& file) override { backgrounds.push_back(file); }
    // The city is ignored; the corners and the colour are copied into the record.
    void background_polygon(nestseek::CITY&, const std::vector<nestseek::COORDINATE>& corners,
                            const nestseek::map_color& color) override {
        polygons.push_back({corners, color});
    }

    std::vector<picture> pictures;
    std::vector<look> looks;
    std::vector<std::string> backgrounds;
    std::vector<polygon> polygons;
};

}  // namespace maploader_test
