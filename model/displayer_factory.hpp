// DISPLAYER_FACTORY: the abstract maker of displayers. For each kind of
// element, build_<kind>_displayer(e) makes a displayer for e (attaching it)
// and keeps it; new_<kind>_displayer answers the one kept last for that kind.
#pragma once

#include <memory>

namespace nestseek {

class CITY;
class DISPLAYER;
class LINE;
class LINK;
class PLACE;
class STATION;

class DISPLAYER_FACTORY {
public:
    virtual ~DISPLAYER_FACTORY() = default;

    virtual void build_city_displayer(CITY* a_city) = 0;
    virtual void build_line_displayer(LINE* a_line) = 0;
    virtual void build_place_displayer(PLACE* a_place) = 0;
    virtual void build_link_displayer(LINK* a_link) = 0;
    virtual void build_station_displayer(STATION* a_station) = 0;

    virtual std::shared_ptr<DISPLAYER> new_city_displayer() = 0;
    virtual std::shared_ptr<DISPLAYER> new_line_displayer() = 0;
    virtual std::shared_ptr<DISPLAYER> new_link_displayer() = 0;
    virtual std::shared_ptr<DISPLAYER> new_place_displayer() = 0;
    virtual std::shared_ptr<DISPLAYER> new_station_displayer() = 0;
};

}  // namespace nestseek
