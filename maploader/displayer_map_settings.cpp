/*
 * Applies display elements to displayers from display/. Places and the city get their existing
 * displayer, or a new one drawing into the display list, while lines always get a new
 * LINE_DISPLAYER. The list is held weakly and locked on each use, with a contract check that it
 * still exists.
 */
#include "maploader/displayer_map_settings.hpp"

#include "display/city_displayer.hpp"
#include "display/displayer_accessor.hpp"
#include "display/line_displayer.hpp"
#include "display/place_displayer.hpp"
#include "drawing/color.hpp"
#include "drawing/drawable_polygon.hpp"
#include "model/city.hpp"
#include "model/line.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

namespace nestseek {

namespace {

COLOR to_color(const map_color& c) {
    return COLOR::from_integers(c.red, c.green, c.blue);
}

}  // namespace

DISPLAYER_MAP_SETTINGS::DISPLAYER_MAP_SETTINGS(std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : display_list_(a_display_list) {
    // A null list fails this precondition.
    support::require(a_display_list != nullptr, "a_display_list_exists");
}

std::shared_ptr<DRAWABLE_LIST> DISPLAYER_MAP_SETTINGS::display_list() const {
    // Locking gives a strong reference for the length of one call; an expired list fails the check
    // instead of returning null.
    std::shared_ptr<DRAWABLE_LIST> result = display_list_.lock();
    support::check(result != nullptr, "display_list_alive");
    return result;
}

// A displayer is obtained even when no file is given, so a place without a file still gets one;
// the file is set only when it is non-empty. An existing displayer is reached through
// DISPLAYER_ACCESSOR.
void DISPLAYER_MAP_SETTINGS::place_picture(PLACE& a_place, const std::optional<std::string>& a_file) {
    PLACE_DISPLAYER* displayer = nullptr;
    if (!a_place.has_displayer()) {
        displayer = DISPLAYER::make<PLACE_DISPLAYER>(&a_place, display_list()).get();
    } else {
        DISPLAYER_ACCESSOR access;
        access.set_place_displayer(&a_place);
        displayer = access.place_displayer();
    }
    if (displayer != nullptr && a_file && !a_file->empty()) displayer->set_pixmap_file_name(*a_file);
}

void DISPLAYER_MAP_SETTINGS::line_look(LINE& a_line, const nestseek::line_look& a_look) {
    // Configured first, attached last: it replaces the builder's displayer.
    auto displayer = std::make_shared<LINE_DISPLAYER>(&a_line, display_list());
    // Only the values that were given override the new displayer's defaults, but dashed is always
    // set, false included.
    if (a_look.thickness) displayer->set_line_thickness(*a_look.thickness);
    displayer->set_dashed(a_look.dashed);
    if (a_look.standard_color) displayer->set_standard_color(to_color(*a_look.standard_color));
    if (a_look.highlight_color) displayer->set_highlight_color(to_color(*a_look.highlight_color));
    a_line.set_displayer(displayer);
}

// Made on the display list when missing, else fetched through the accessor; a null result from the
// accessor fails the contract.
CITY_DISPLAYER& DISPLAYER_MAP_SETTINGS::city_displayer(CITY& a_city) {
    if (!a_city.has_displayer()) return *DISPLAYER::make<CITY_DISPLAYER>(&a_city, display_list());
    DISPLAYER_ACCESSOR access;
    access.set_city_displayer(&a_city);
    return support::attached(access.city_displayer(), "city_displayer");
}

void DISPLAYER_MAP_SETTINGS::background_picture(CITY& a_city, const std::string& a_file) {
    city_displayer(a_city).set_background_file_name(a_file);
}

void DISPLAYER_MAP_SETTINGS::background_polygon(CITY& a_city, const std::vector<COORDINATE>& a_corners,
                                                const map_color& a_color) {
    auto points = std::make_shared<real_point_list>();
    points->reserve(a_corners.size());
    // Integer corners become float points in the same order.
    for (const COORDINATE& c : a_corners) points->emplace_back(static_cast<float>(c.x()), static_cast<float>(c.y()));
    auto polygon = std::make_shared<DRAWABLE_POLYGON>(points);
    polygon->set_color(to_color(a_color));
    // Appended, so the city displayer keeps the polygons in the order of the calls.
    city_displayer(a_city).background_polygon_list().push_back(polygon);
}

}  // namespace nestseek
