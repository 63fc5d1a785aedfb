// CONCRETE_DISPLAYER_FACTORY: makes the displayer of every city, place,
// station, line and link the city builder creates, each drawing into the
// display list the factory was given, and keeps the last one of each kind.
#pragma once

#include "display/city_displayer.hpp"
#include "display/line_displayer.hpp"
#include "display/link_displayer.hpp"
#include "display/place_displayer.hpp"
#include "model/displayer_factory.hpp"

#include <memory>

namespace nestseek {

class CONCRETE_DISPLAYER_FACTORY : public DISPLAYER_FACTORY {
public:
    // Precondition "a_display_list_exists".
    explicit CONCRETE_DISPLAYER_FACTORY(std::shared_ptr<DRAWABLE_LIST> a_display_list);

    // The list every displayer made here draws into.
    const std::shared_ptr<DRAWABLE_LIST>& display_list() const { return display_list_; }

    void build_city_displayer(CITY* a_city) override;
    void build_line_displayer(LINE* a_line) override;
    void build_place_displayer(PLACE* a_place) override;
    void build_link_displayer(LINK* a_link) override;
    // A station is drawn by a place displayer.
    void build_station_displayer(STATION* a_station) override;

    std::shared_ptr<DISPLAYER> new_city_displayer() override { return new_city_displayer_; }
    std::shared_ptr<DISPLAYER> new_line_displayer() override { return new_line_displayer_; }
    std::shared_ptr<DISPLAYER> new_link_displayer() override { return new_link_displayer_; }
    std::shared_ptr<DISPLAYER> new_place_displayer() override { return new_place_displayer_; }
    std::shared_ptr<DISPLAYER> new_station_displayer() override { return new_station_displayer_; }

private:
    std::shared_ptr<DRAWABLE_LIST> display_list_;
    std::shared_ptr<CITY_DISPLAYER> new_city_displayer_;
    std::shared_ptr<LINE_DISPLAYER> new_line_displayer_;
    std::shared_ptr<LINK_DISPLAYER> new_link_displayer_;
    std::shared_ptr<PLACE_DISPLAYER> new_place_displayer_;
    std::shared_ptr<PLACE_DISPLAYER> new_station_displayer_;
};

}  // namespace nestseek
