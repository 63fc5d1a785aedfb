// STATION: a place that lists the public transport lines stopping at it
// and describes itself from them unless a description was set.
#pragma once

#include "model/place.hpp"

#include <string>
#include <vector>

namespace nestseek {

class LINE;
class LINK;

class STATION : public PLACE {
public:
    // make
    explicit STATION(std::string a_name);

    // Each public transport line through the station once, in the order
    // first met among public_transportation_links.
    std::vector<LINE*> public_transportation_lines() const;
    // The outgoing links of a public transport type, in their order.
    std::vector<LINK*> public_transportation_links() const;

    bool has_description() const override;
    // The set description, else "<name> offers the following lines: \n"
    // and one line of text per public transport line.
    std::string description() const override;
};

}  // namespace nestseek
