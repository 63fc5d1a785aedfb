/*
 * Draws a whole city into the shared display list and answers position questions about it. build
 * empties the list, widens each place's box with the ends of its links, adds the background, lets
 * each line and place displayer rebuild and show its figures, and finally places and shows the
 * names. The single place_displayer slot from DISPLAYER_ACCESSOR is re-pointed to each place
 * before that place's displayer is called. names_on_ is kept between builds, so a rebuild keeps
 * the names shown or hidden.
 */
#include "display/city_displayer.hpp"

#include "display/line_displayer.hpp"
#include "display/picture_files.hpp"
#include "display/place_displayer.hpp"
#include "drawing/drawable_pixmap.hpp"
#include "model/city.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <algorithm>

namespace nestseek {

CITY_DISPLAYER::CITY_DISPLAYER(CITY* a_city, std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : DISPLAYER(a_city), SHARED_DISPLAYER(std::move(a_display_list)) {
    names_on_ = true;
}

CITY& CITY_DISPLAYER::city() const {
    // Valid only because the constructor hands the city to DISPLAYER as its element.
    return static_cast<CITY&>(support::attached(element(), "element_is_set"));
}

void CITY_DISPLAYER::set_background_file_name(const std::string& a_file_name) {
    const std::string candidate = picture_files::absolute_path(a_file_name);
    // An empty name, or one without a picture extension, leaves the current background, or its
    // absence, as it was.
    if (!a_file_name.empty() && picture_files::has_picture_extension(candidate)) background_file_name_ = candidate;
}

void CITY_DISPLAYER::build() {
    // Cleared first because draw_places appends to it; a rebuild would otherwise keep the
    // rectangles of the previous drawing.
    bounding_box_list_.clear();
    drawable_objects()->wipe_out();
    calculate_places_bounding_box();
    draw_background();
    draw_lines();
    draw_places();
    // Names come last because they are placed against the rectangles that draw_places has just
    // collected.
    draw_place_names();
}

void CITY_DISPLAYER::show_names() {
    for (const auto& [name, place] : city().places()) {
        if (place->has_displayer()) {
            set_place_displayer(place);
            place_displayer()->show_name();
        }
    }
    names_on_ = true;
}

void CITY_DISPLAYER::hide_names() {
    for (const auto& [name, place] : city().places()) {
        if (place->has_displayer()) {
            set_place_displayer(place);
            place_displayer()->hide_name();
        }
    }
    // Remembered so that the next build leaves the names out.
    names_on_ = false;
}

PLACE* CITY_DISPLAYER::place_at_coordinate(const REAL_COORDINATE& a_point) const {
    for (const auto& [name, place] : city().places()) {
        if (!place->has_displayer()) continue;
        const auto* displayer = dynamic_cast<const PLACE_DISPLAYER*>(place->displayer());
        support::check(displayer != nullptr);
        // Places without a displayer are skipped, so a point over one of them gives null or a
        // later place.
        if (displayer->has_point(a_point)) return place;
    }
    return nullptr;
}

INTEGER_RECTANGLE CITY_DISPLAYER::bounding_box() const {
    std::int32_t largest_x = 0;
    std::int32_t largest_y = 0;
    for (const auto& [name, place] : city().places()) {
        largest_x = std::max(largest_x, place->position()->x());
        largest_y = std::max(largest_y, place->position()->y());
    }
    // The maxima start at 0, so negative coordinates never shrink the box; places at (10, 20) and
    // (30, 5) give {0, -20, 30, 20}.
    return {0, -largest_y, largest_x, largest_y};
}

std::optional<REAL_COORDINATE> CITY_DISPLAYER::middle_of_places() const {
    std::optional<std::int32_t> left, right, low, high;
    for (const auto& [name, place] : city().places()) {
        if (!place->has_position()) continue;
        const std::int32_t x = place->position()->x();
        const std::int32_t y = place->position()->y();
        left = left ? std::min(*left, x) : x;
        right = right ? std::max(*right, x) : x;
        low = low ? std::min(*low, y) : y;
        high = high ? std::max(*high, y) : y;
    }
    if (!left) return std::nullopt;
    // Summed in double so two large int32 values cannot overflow; x from 2 to 7 gives 4.5.
    return REAL_COORDINATE(static_cast<float>((static_cast<double>(*left) + *right) * 0.5),
                           static_cast<float>((static_cast<double>(*low) + *high) * 0.5));
}

void CITY_DISPLAYER::calculate_places_bounding_box() {
    for (LINK* link : city().links()) {
        const auto& points = link->polypoints();
        // A link with no drawn points leaves both of its places' boxes unchanged.
        if (!points || points->empty()) continue;
        if (link->from_place()->has_displayer()) {
            set_place_displayer(link->from_place());
            // The first point widens the from place's box, and the last point widens the to
            // place's box.
            place_displayer()->adjust_bounding_box(points->front());
        }
        if (link->to_place()->has_displayer()) {
            set_place_displayer(link->to_place());
            place_displayer()->adjust_bounding_box(points->back());
        }
    }
}

void CITY_DISPLAYER::draw_background() {
    if (background_file_name_) {
        // A picture that does not load is left out.
        if (auto picture = picture_files::load_picture(*background_file_name_)) {
            insert_command(std::make_shared<DRAWABLE_PIXMAP>(picture, REAL_COORDINATE(0.0f, 0.0f)));
        }
    }
    if (!background_polygon_list_.empty()) {
        // The polygons go in as one list, after the picture.
        insert_list(drawable_vector(background_polygon_list_.begin(), background_polygon_list_.end()));
    }
}

void CITY_DISPLAYER::draw_lines() {
    for (const auto& [name, line] : city().lines()) {
        if (!line->has_displayer()) continue;
        set_line_displayer(line);
        // reinitialize rebuilds the figures with the colours and settings set since the last
        // build.
        line_displayer()->reinitialize();
        line_displayer()->show();
    }
}

void CITY_DISPLAYER::draw_places() {
    for (const auto& [name, place] : city().places()) {
        if (!place->has_displayer()) continue;
        set_place_displayer(place);
        place_displayer()->reinitialize();
        place_displayer()->show();
        // Collected after show, in table order, for draw_place_names.
        bounding_box_list_.push_back(*place_displayer()->bounding_box());
    }
}

void CITY_DISPLAYER::draw_place_names() {
    if (!names_on_) return;
    for (const auto& [name, place] : city().places()) {
        if (!place->has_displayer()) continue;
        set_place_displayer(place);
        place_displayer()->place_name(bounding_box_list_);
        place_displayer()->show_name();
    }
}

}  // namespace nestseek
