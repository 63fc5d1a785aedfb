// CITY: the playing field: its places (stations included) and lines by
// name, its links in building order, and its transport network. The city
// owns every place, line and link ever stored in it (also a line whose
// table entry was later replaced); the tables and the network refer to
// them. Built through CITY_FACTORY.
#pragma once

#include "model/displayable.hpp"
#include "model/network.hpp"
#include "model/text_table.hpp"

#include <memory>
#include <string>
#include <vector>

namespace nestseek {

class LINE;
class LINK;
class PLACE;

class CITY : public DISPLAYABLE {
public:
    // make
    explicit CITY(const std::string& a_name);
    ~CITY() override;

    NETWORK& transport_network() { return transport_network_; }
    const NETWORK& transport_network() const { return transport_network_; }
    const text_table<LINE*>& lines() const { return lines_; }
    const text_table<PLACE*>& places() const { return places_; }
    const std::string& name() const { return name_; }
    const std::vector<LINK*>& links() const { return links_; }

    bool has_place(const std::string& a_name) const;

    // Registration, used by the builder: the city takes the element, stores
    // it under its name (replacing an entry in place) or appends it to the
    // links, and answers it. Nothing else is done (no network, no city).
    PLACE* adopt_place(std::unique_ptr<PLACE> a_place);
    LINE* adopt_line(std::unique_ptr<LINE> a_line);
    LINK* adopt_link(std::unique_ptr<LINK> a_link);

private:
    std::string name_;
    NETWORK transport_network_;
    text_table<LINE*> lines_;
    text_table<PLACE*> places_;
    std::vector<LINK*> links_;

    // Owners; destroyed links first, then lines, then places.
    std::vector<std::unique_ptr<PLACE>> owned_places_;
    std::vector<std::unique_ptr<LINE>> owned_lines_;
    std::vector<std::unique_ptr<LINK>> owned_links_;
};

}  // namespace nestseek
