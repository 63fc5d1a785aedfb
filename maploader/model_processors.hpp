// The processors of the model elements: city, places, place, station,
// description, lines, line and point. Each builds through the city factory
// and makes what it built the target of its children.
#pragma once

#include "maploader/node_processor.hpp"

namespace nestseek {

class CITY_NODE_PROCESSOR : public processor_kind<CITY_NODE_PROCESSOR> {
public:
    std::string name() const override { return "city"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

class PLACES_NODE_PROCESSOR : public processor_kind<PLACES_NODE_PROCESSOR> {
public:
    std::string name() const override { return "places"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

class PLACE_NODE_PROCESSOR : public processor_kind<PLACE_NODE_PROCESSOR> {
public:
    std::string name() const override { return "place"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

class STATION_NODE_PROCESSOR : public processor_kind<STATION_NODE_PROCESSOR> {
public:
    std::string name() const override { return "station"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

class DESCRIPTION_NODE_PROCESSOR : public processor_kind<DESCRIPTION_NODE_PROCESSOR> {
public:
    std::string name() const override { return "description"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

class LINES_NODE_PROCESSOR : public processor_kind<LINES_NODE_PROCESSOR> {
public:
    std::string name() const override { return "lines"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

class LINE_NODE_PROCESSOR : public processor_kind<LINE_NODE_PROCESSOR> {
public:
    std::string name() const override { return "line"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

// Sends a shared COORDINATE up. Coordinates are whole numbers from 0 to
// max_coordinate.
class POINT_NODE_PROCESSOR : public processor_kind<POINT_NODE_PROCESSOR> {
public:
    static constexpr std::int64_t max_coordinate = 1'000'000;

    std::string name() const override { return "point"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
};

}  // namespace nestseek
