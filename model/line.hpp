// LINE: a named transport line of one type, kept as two one-way chains:
// sw_to_ne_line (links join at its end) and ne_to_sw_line (links join at its
// front). An undirected link stands in both chains, a directed one in one.
// The line owns its chains; the city owns the line and its links.
#pragma once

#include "model/city_element.hpp"
#include "model/line_link_type_constants.hpp"
#include "model/one_way_line.hpp"

#include <string>

namespace nestseek {

class LINK;
class PLACE;

class LINE : public CITY_ELEMENT, public LINE_LINK_TYPE_CONSTANTS {
public:
    // make
    LINE(const std::string& a_name, const std::string& a_type);

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    ONE_WAY_LINE& sw_to_ne_line() { return sw_to_ne_line_; }
    const ONE_WAY_LINE& sw_to_ne_line() const { return sw_to_ne_line_; }
    ONE_WAY_LINE& ne_to_sw_line() { return ne_to_sw_line_; }
    const ONE_WAY_LINE& ne_to_sw_line() const { return ne_to_sw_line_; }

    void set_name(const std::string& a_name);
    void set_type(const std::string& a_type);

    // Moves the chains' cursors.
    bool has_link(const LINK* a_link);
    bool directed() const { return directed_; }

    // Adds the link to its chain(s). Besides "a_link_valid" it requires
    // "a_link_fits_chains" (is_link_acceptable), so a refused link leaves
    // the line unchanged.
    void add_link(LINK* a_link);

    // Whether a link from place1 to place2 joins the chains' ends; looks at
    // the ends only (a coarse test: see is_link_acceptable).
    bool is_valid_link_for_insertion(const PLACE* a_place1, const PLACE* a_place2, bool a_directed) const;

    // The exact test: the two places differ and add_link of a new link from
    // place1 to place2 with that directed flag would succeed. Moves no cursor.
    bool is_link_acceptable(const PLACE* a_place1, const PLACE* a_place2, bool a_directed) const;

    bool is_valid_link_for_removal(const LINK* a_link) const;
    // Removes an end link from the chains and from the city's network.
    void prune_link(LINK* a_link);

private:
    std::string name_;
    std::string type_;
    ONE_WAY_LINE sw_to_ne_line_;
    ONE_WAY_LINE ne_to_sw_line_;
    bool directed_ = false;
};

}  // namespace nestseek
