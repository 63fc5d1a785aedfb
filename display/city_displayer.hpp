// CITY_DISPLAYER: builds the drawing of a whole city in the display list:
// the background (picture, then polygons), the lines, the places, then
// the place names, placed so that they cover neither the places' figures
// nor each other. Shows and hides all names at once, finds the place
// under a map position and gives the rectangle the places span and its
// middle.
#pragma once

#include "display/displayer_accessor.hpp"
#include "display/integer_rectangle.hpp"
#include "display/shared_displayer.hpp"
#include "drawing/drawable_polygon.hpp"
#include "model/displayer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nestseek {

class CITY;
class PLACE;

class CITY_DISPLAYER : public DISPLAYER, public SHARED_DISPLAYER, public DISPLAYER_ACCESSOR {
public:
    // make: no background, names on.
    CITY_DISPLAYER(CITY* a_city, std::shared_ptr<DRAWABLE_LIST> a_display_list);

    CITY& city() const;
    const std::vector<REAL_RECTANGLE>& bounding_box_list() const { return bounding_box_list_; }
    // The background polygons in map order; the map loader appends to it.
    std::vector<std::shared_ptr<DRAWABLE_POLYGON>>& background_polygon_list() { return background_polygon_list_; }
    const std::optional<std::string>& background_file_name() const { return background_file_name_; }
    bool names_on() const { return names_on_; }

    // Takes the name made absolute against the working directory when it
    // ends in .bmp, .png or .ico (any case); otherwise changes nothing.
    void set_background_file_name(const std::string& a_file_name);

    // Empties the display list and draws the whole city into it.
    void build();
    void show_names();
    void hide_names();
    // The first place, in the order of the city's table, whose displayer
    // holds the point; null when none does.
    PLACE* place_at_coordinate(const REAL_COORDINATE& a_point) const;
    // From the map origin to the largest place x and y, y counted
    // downwards: x 0, y -largest y, width largest x, height largest y.
    INTEGER_RECTANGLE bounding_box() const;
    // The middle of the smallest rectangle round the places' positions;
    // empty when no place has a position.
    std::optional<REAL_COORDINATE> middle_of_places() const;

    // The steps of build.
    void calculate_places_bounding_box();
    void draw_background();
    void draw_lines();
    void draw_places();
    void draw_place_names();

private:
    std::vector<REAL_RECTANGLE> bounding_box_list_;
    std::vector<std::shared_ptr<DRAWABLE_POLYGON>> background_polygon_list_;
    std::optional<std::string> background_file_name_;
    bool names_on_ = true;
};

}  // namespace nestseek
