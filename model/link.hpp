// LINK: one connection between two different places, with a type (its own
// copy of the text), a directed flag, its line and its polyline. A link
// owns nothing but its type text; it refers to its places, line and city,
// and works free-standing too (no line, city or network needed).
#pragma once

#include "model/city_element.hpp"
#include "model/coordinate.hpp"
#include "model/line_link_type_constants.hpp"

#include <memory>
#include <string>
#include <vector>

namespace nestseek {

class LINE;
class PLACE;

// A link's polyline: shared, the link keeps the very list it is given.
using polypoint_list = std::vector<COORDINATE>;

class LINK : public CITY_ELEMENT, public LINE_LINK_TYPE_CONSTANTS {
public:
    // make
    LINK(const std::string& a_type, bool a_directed, PLACE* a_place1, PLACE* a_place2);
    // Undirected walking, metro and bus links.
    static std::unique_ptr<LINK> make_walk(PLACE* a_place1, PLACE* a_place2);
    static std::unique_ptr<LINK> make_metro(PLACE* a_place1, PLACE* a_place2);
    static std::unique_ptr<LINK> make_bus(PLACE* a_place1, PLACE* a_place2);

    LINE* line() const { return line_; }
    const std::string& type() const { return type_; }
    PLACE* from_place() const { return from_place_; }
    PLACE* to_place() const { return to_place_; }

    // Length of the polyline; needs at least two polypoints.
    double length() const;
    // The end that is not a_place; the link must have a_place.
    PLACE* other_end(const PLACE* a_place) const;

    // Null until set_polypoints.
    const std::shared_ptr<polypoint_list>& polypoints() const { return polypoints_; }

    void set_type(const std::string& a_type);
    void set_polypoints(std::shared_ptr<polypoint_list> a_list);

    bool directed() const { return directed_; }
    bool has(const PLACE* a_place) const;

    // The line must have the link's type.
    void set_line(LINE* a_line);

    // "line_has_same_type"
    void check_invariant() const;

private:
    LINE* line_ = nullptr;
    std::string type_;
    PLACE* from_place_ = nullptr;
    PLACE* to_place_ = nullptr;
    std::shared_ptr<polypoint_list> polypoints_;
    bool directed_ = false;
};

}  // namespace nestseek
