// PLACE: a named point of the city map. Its position is a shared COORDINATE
// object, (0, 0) until set; has_position tells whether set_position was
// ever called. The city owns its places; places compare by identity.
#pragma once

#include "model/city_element.hpp"
#include "model/coordinate.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nestseek {

class LINK;

class PLACE : public CITY_ELEMENT {
public:
    // make
    explicit PLACE(std::string a_name);

    const std::string& name() const { return name_; }
    const std::shared_ptr<COORDINATE>& position() const { return position_; }
    // Whether a position was ever given with set_position.
    bool has_position() const { return has_position_; }

    // A new list of the links that leave this place in its city's network,
    // in the order their edges were added. The place must have a city.
    std::vector<LINK*> outgoing_links() const;

    bool is_station() const { return is_station_; }
    bool is_museum() const { return is_museum_; }

    // The place takes that very coordinate object.
    void set_position(std::shared_ptr<COORDINATE> a_coordinate);

    // Hash of the name; never negative.
    std::int32_t hash_code() const;

    // "Place: " + name + "\n"
    std::string out() const;

protected:
    void set_is_station(bool value) { is_station_ = value; }

private:
    std::string name_;
    std::shared_ptr<COORDINATE> position_;
    bool is_station_ = false;
    bool is_museum_ = false;
    bool has_position_ = false;
};

}  // namespace nestseek
