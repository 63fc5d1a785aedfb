// LINK_NODE_PROCESSOR: a link of the enclosing line between two places
// named by "from" and "to"; its "point" children become its polyline, whose
// ends move the two places on the map.
#pragma once

#include "maploader/node_processor.hpp"
#include "model/link.hpp"

#include <memory>

namespace nestseek {

class PLACE;

class LINK_NODE_PROCESSOR : public processor_kind<LINK_NODE_PROCESSOR> {
public:
    std::string name() const override { return "link"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
    void process_subnodes() override;

    const std::shared_ptr<polypoint_list>& polypoints() const { return polypoints_; }

    // A place without position takes the point; one with a position takes
    // the midpoint, each half truncated towards zero.
    static void move_towards(PLACE& a_place, const COORDINATE& a_point);

private:
    std::shared_ptr<polypoint_list> polypoints_;
};

}  // namespace nestseek
