// DISPLAYER_MAP_SETTINGS: the display elements of a map applied to the
// displayers of subsystem display/: a place picture to the place's
// PLACE_DISPLAYER, a line look to a new LINE_DISPLAYER that takes the
// place of the line's displayer, the background picture and polygons to
// the city's CITY_DISPLAYER. Displayers it has to make draw into the
// display list it was given (the one the displayer factory uses). The
// list is only referred to: the registry keeps these settings for the
// whole run, the list belongs to the application.
#pragma once

#include "drawing/drawable_list.hpp"
#include "maploader/map_display_settings.hpp"

#include <memory>

namespace nestseek {

class CITY_DISPLAYER;

class DISPLAYER_MAP_SETTINGS : public MAP_DISPLAY_SETTINGS {
public:
    // Precondition "a_display_list_exists".
    explicit DISPLAYER_MAP_SETTINGS(std::shared_ptr<DRAWABLE_LIST> a_display_list);

    void place_picture(PLACE& a_place, const std::optional<std::string>& a_file) override;
    void line_look(LINE& a_line, const nestseek::line_look& a_look) override;
    void background_picture(CITY& a_city, const std::string& a_file) override;
    void background_polygon(CITY& a_city, const std::vector<COORDINATE>& a_corners,
                            const map_color& a_color) override;

private:
    // The city's displayer; made and attached when the city has none.
    CITY_DISPLAYER& city_displayer(CITY& a_city);
    std::shared_ptr<DRAWABLE_LIST> display_list() const;

    std::weak_ptr<DRAWABLE_LIST> display_list_;
};

}  // namespace nestseek
