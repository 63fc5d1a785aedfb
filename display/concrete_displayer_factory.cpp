/*
 * Builds the concrete displayer for each model element on request, all drawing into the one
 * display list given at construction. Each build replaces the previously kept displayer of that
 * kind, which the matching new_ accessor returns.
 */
#include "display/concrete_displayer_factory.hpp"

#include "model/city.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/station.hpp"
#include "support/contracts.hpp"

namespace nestseek {

CONCRETE_DISPLAYER_FACTORY::CONCRETE_DISPLAYER_FACTORY(std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : display_list_(std::move(a_display_list)) {
    // A null list is refused here, so every displayer made later has a list.
    support::require(display_list_ != nullptr, "a_display_list_exists");
}

void CONCRETE_DISPLAYER_FACTORY::build_city_displayer(CITY* a_city) {
    new_city_displayer_ = DISPLAYER::make<CITY_DISPLAYER>(a_city, display_list_);
}

void CONCRETE_DISPLAYER_FACTORY::build_line_displayer(LINE* a_line) {
    new_line_displayer_ = DISPLAYER::make<LINE_DISPLAYER>(a_line, display_list_);
}

void CONCRETE_DISPLAYER_FACTORY::build_place_displayer(PLACE* a_place) {
    new_place_displayer_ = DISPLAYER::make<PLACE_DISPLAYER>(a_place, display_list_);
}

void CONCRETE_DISPLAYER_FACTORY::build_link_displayer(LINK* a_link) {
    new_link_displayer_ = DISPLAYER::make<LINK_DISPLAYER>(a_link, display_list_);
}

void CONCRETE_DISPLAYER_FACTORY::build_station_displayer(STATION* a_station) {
    // A station gets a PLACE_DISPLAYER, kept apart from the last place's one.
    new_station_displayer_ = DISPLAYER::make<PLACE_DISPLAYER>(a_station, display_list_);
}

}  // namespace nestseek
