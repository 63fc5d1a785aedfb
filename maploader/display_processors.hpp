// The display element processors (place_displayer, line_displayer, color,
// background, file, polygon) and XML_ADAPTOR, which registers them with
// their allowed children before a map is read. What they read goes to the
// MAP_DISPLAY_SETTINGS given to the adaptor.
#pragma once

#include "maploader/map_display_settings.hpp"
#include "maploader/node_processor.hpp"

#include <memory>

namespace nestseek {

class CITY_PARSER;

// Common part: the settings the adaptor gave this processor's prototype.
class display_processor : public NODE_PROCESSOR {
public:
    // Null when the adaptor got no settings; each call through it in display_processors.cpp is
    // guarded by a null check.
    MAP_DISPLAY_SETTINGS* settings() const { return settings_.get(); }
    void set_settings(std::shared_ptr<MAP_DISPLAY_SETTINGS> a_settings) { settings_ = std::move(a_settings); }

protected:
    display_processor() = default;
    // A copy shares the same settings object, because the shared_ptr member is copied.
    display_processor(const display_processor&) = default;

private:
    std::shared_ptr<MAP_DISPLAY_SETTINGS> settings_;
};

class PLACE_DISPLAYER_NODE_PROCESSOR : public processor_kind<PLACE_DISPLAYER_NODE_PROCESSOR, display_processor> {
public:
    std::string name() const override { return "place_displayer"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
    void process_subnodes() override;

private:
    // The last coordinate a point child sent. It stays null when none did, and the place's
    // position is then left alone.
    std::shared_ptr<COORDINATE> point_;
};

class LINE_DISPLAYER_NODE_PROCESSOR : public processor_kind<LINE_DISPLAYER_NODE_PROCESSOR, display_processor> {
public:
    std::string name() const override { return "line_displayer"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
    void process_subnodes() override;

private:
    // Empty until a color child of that kind arrives; an absent color is passed on as absent in
    // the look.
    std::optional<map_color> standard_color_;
    std::optional<map_color> highlight_color_;
};

class COLOR_NODE_PROCESSOR : public processor_kind<COLOR_NODE_PROCESSOR, display_processor> {
public:
    std::string name() const override { return "color"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;

    // Precondition: the attribute exists and is not empty.
    bool valid_color_value(const std::string& an_attribute) const;
    bool valid_color() const;
    map_color new_color() const;
};

class FILE_NODE_PROCESSOR : public processor_kind<FILE_NODE_PROCESSOR, display_processor> {
public:
    std::string name() const override { return "file"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;

    const std::optional<std::string>& file() const { return file_; }

private:
    // Empty until process runs; the background parent reads it after this child is processed.
    std::optional<std::string> file_;
};

class BACKGROUND_NODE_PROCESSOR : public processor_kind<BACKGROUND_NODE_PROCESSOR, display_processor> {
public:
    std::string name() const override { return "background"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
    void process_subnodes() override;
};

class POLYGON_NODE_PROCESSOR : public processor_kind<POLYGON_NODE_PROCESSOR, display_processor> {
public:
    // Once this many corners are stored, the remaining children, a color included, are not read at
    // all.
    static constexpr std::size_t max_corners = 100;

    std::string name() const override { return "polygon"; }
    const std::vector<std::string>& mandatory_attributes() const override;
    void process() override;
    void process_subnodes() override;

    const std::vector<COORDINATE>& polypoints() const { return polypoints_; }

private:
    std::vector<COORDINATE> polypoints_;
    // The last color child read before the corner limit; if it is missing, process sets
    // mandatory_subnode_missing.
    std::optional<map_color> color_;
};

class XML_ADAPTOR {
public:
    // Without settings the display elements are checked and dropped.
    explicit XML_ADAPTOR(std::shared_ptr<MAP_DISPLAY_SETTINGS> a_settings = nullptr)
        : settings_(std::move(a_settings)) {}

    void adapt_xml_registry(CITY_PARSER* a_city_parser);

private:
    // May be null: it is handed to each display prototype, which then skips every settings call.
    std::shared_ptr<MAP_DISPLAY_SETTINGS> settings_;
};

}  // namespace nestseek
