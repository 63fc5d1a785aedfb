// CITY_FACTORY: the one way a city comes into being. Each build routine
// creates one element, registers it in the city (tables, link list,
// network, line), sets its city, gives it a displayer from the displayer
// factory when one is set, and keeps it as the last built of its kind.
// The city owns its elements; the builder shares ownership of the last
// city it built (take it with shared_city) and of every earlier city it
// built that still holds one of its last built elements, so a second
// build_city leaves place, station, line and link answering live ones.
#pragma once

#include "model/line_link_type_constants.hpp"

#include <memory>
#include <string>

namespace nestseek {

class CITY;
class DISPLAYER_FACTORY;
class LINE;
class LINK;
class PLACE;
class STATION;

class CITY_FACTORY : public LINE_LINK_TYPE_CONSTANTS {
public:
    // make
    CITY_FACTORY();
    CITY_FACTORY(const CITY_FACTORY&) = delete;
    CITY_FACTORY& operator=(const CITY_FACTORY&) = delete;
    ~CITY_FACTORY();

    // Forgets the last built elements; keeps the displayer factory.
    void reset_factory();
    // Null switches the displayer hook off.
    void set_displayer_factory(std::shared_ptr<DISPLAYER_FACTORY> a_factory);
    DISPLAYER_FACTORY* displayer_factory() const { return displayer_factory_.get(); }

    void build_city(const std::string& a_name);
    CITY* city() const;
    // The last built city, shared with the caller.
    std::shared_ptr<CITY> shared_city() const;
    bool has_city() const { return internal_city_ != nullptr; }

    void build_place(const std::string& a_name, CITY* a_city);
    PLACE* place() const;
    bool has_place() const { return internal_place_ != nullptr; }

    void build_station(const std::string& a_name, CITY* a_city);
    STATION* station() const;
    bool has_station() const { return internal_station_ != nullptr; }

    // Places given by name. Registers nothing unless the line accepts the
    // link exactly ("a_link_valid", see LINE::is_link_acceptable).
    void build_link(const std::string& a_place1, const std::string& a_place2, bool a_directed, CITY* a_city,
                    LINE* a_line);
    LINK* link() const;
    bool has_link() const { return internal_link_ != nullptr; }

    void build_line(const std::string& a_name, const std::string& a_type, CITY* a_city);
    LINE* line() const;
    bool has_line() const { return internal_line_ != nullptr; }

private:
    void ensure_everything_void() const;
    // The builder's share of a city it built and still refers to; none
    // for a city built elsewhere.
    std::shared_ptr<CITY> own_share(const CITY* a_city) const;

    std::shared_ptr<DISPLAYER_FACTORY> displayer_factory_;
    PLACE* internal_place_ = nullptr;
    STATION* internal_station_ = nullptr;
    LINK* internal_link_ = nullptr;
    LINE* internal_line_ = nullptr;
    std::shared_ptr<CITY> internal_city_;
    // The cities the last built elements belong to, while the builder built them.
    std::shared_ptr<CITY> place_city_;
    std::shared_ptr<CITY> station_city_;
    std::shared_ptr<CITY> link_city_;
    std::shared_ptr<CITY> line_city_;
};

}  // namespace nestseek
