// MOVE: one move of a player, as a value: a link of the city, or a link
// made for the move (the tram ride over two stops), which the move and its
// copies own together. Copies of a move name the very same link.
#pragma once

#include <memory>
#include <string>

namespace nestseek {

class LINK;
class PLACE;

class MOVE {
public:
    // A move along a link of the city.
    explicit MOVE(LINK* a_city_link);
    // A move along a link made for it; the move takes it over.
    explicit MOVE(std::unique_ptr<LINK> a_own_link);

    const LINK& link() const { return *link_; }
    // The city's link, or null for a link made for the move.
    LINK* city_link() const { return city_link_; }
    bool is_ride() const { return city_link_ == nullptr; }

    const std::string& type() const;
    PLACE* from_place() const;
    PLACE* to_place() const;
    bool has(const PLACE* a_place) const;
    // The end that is not a_place; the move must have a_place.
    PLACE* other_end(const PLACE* a_place) const;

    // Whether both name the same link object.
    bool same_as(const MOVE& other) const { return link_ == other.link_; }

private:
    LINK* city_link_ = nullptr;
    std::shared_ptr<const LINK> own_link_;
    const LINK* link_ = nullptr;
};

}  // namespace nestseek
