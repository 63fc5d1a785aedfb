/*
 * Implements the display element processors and the adaptor that registers them. Each process
 * first checks that the processor has a source and no pending error, then reads its attributes and
 * runs its child loop. The loop collects what children handed back: coordinates and colors arrive
 * through data(), and a file child keeps its name for the background to read. place_displayer,
 * line_displayer, background and polygon then pass the result to the MAP_DISPLAY_SETTINGS, and
 * skip that call when there are none. Picture names are made absolute against the parser's base
 * directory before they leave this file.
 */
#include "maploader/display_processors.hpp"

#include "maploader/city_parser.hpp"
#include "maploader/model_processors.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/line.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <filesystem>

namespace nestseek {

// Backslashes become slashes first, so "pics\\a.png" with base "/maps" gives "/maps/pics/a.png".
// An absolute name, or any name when the base is empty, comes back with only that replacement. A
// relative name is joined to the base and normalized lexically, so "../x.png" under "/maps/city"
// gives "/maps/x.png" without touching the disk.
std::string absolute_picture_name(const std::string& a_name, const std::string& a_base_directory) {
    std::string name = a_name;
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::filesystem::path p(name);
    if (p.is_absolute() || a_base_directory.empty()) return name;
    return (std::filesystem::path(a_base_directory) / p).lexically_normal().string();
}

namespace {

// A static empty list, because mandatory_attributes returns a reference that must outlive the
// call.
const std::vector<std::string>& no_attributes() {
    static const std::vector<std::string> none;
    return none;
}

// Shared precondition of every process in this file: a source node is attached and no error is
// pending.
void require_ready(const NODE_PROCESSOR& p) {
    support::require(p.has_source(), "has_source");
    support::require(!p.has_error(), "no_error");
}

// Display prototypes are made and then given the adaptor's settings, which may be null.
template <class P>
std::shared_ptr<P> new_prototype(const std::shared_ptr<MAP_DISPLAY_SETTINGS>& settings) {
    auto p = std::make_shared<P>();
    p->make();
    p->set_settings(settings);
    return p;
}

}  // namespace

// place_displayer ---------------------------------------------------------

const std::vector<std::string>& PLACE_DISPLAYER_NODE_PROCESSOR::mandatory_attributes() const {
    return no_attributes();
}

// The picture call comes before the children are read, so the settings see it even when a child
// later fails. The position is set only when no error arose and some point child delivered a
// coordinate.
void PLACE_DISPLAYER_NODE_PROCESSOR::process() {
    require_ready(*this);
    PLACE* place = dynamic_cast<PLACE*>(target());
    support::check(place != nullptr, "target_is_place");
    std::optional<std::string> file;
    // An empty file attribute counts as none, so the settings get an empty optional, just as when
    // the attribute is missing.
    if (has_attribute("file") && !attribute("file").empty()) {
        file = absolute_picture_name(attribute("file"), base_directory());
    }
    if (settings() != nullptr) settings()->place_picture(*place, file);
    if (has_subnodes()) process_subnodes();
    if (!has_error() && point_) place->set_position(point_);
}

// Every child is read, and each one that sent a coordinate replaces point_. With points (1,2) then
// (30,40), the place ends at (30,40).
void PLACE_DISPLAYER_NODE_PROCESSOR::process_subnodes() {
    run_child_loop([] { return true; },
                   [this](NODE_PROCESSOR&) {
                       if (const auto* c = std::any_cast<std::shared_ptr<COORDINATE>>(&data())) point_ = *c;
                   });
}

// line_displayer ----------------------------------------------------------

const std::vector<std::string>& LINE_DISPLAYER_NODE_PROCESSOR::mandatory_attributes() const {
    static const std::vector<std::string> names{"thickness"};
    return names;
}

// The look starts default-constructed, and thickness stays empty unless valid. The settings call
// is skipped when a child set an error.
void LINE_DISPLAYER_NODE_PROCESSOR::process() {
    require_ready(*this);
    LINE* line = dynamic_cast<LINE*>(target());
    support::check(line != nullptr, "target_is_line");
    nestseek::line_look look;
    // A thickness that is no integer, or outside 1 to 10, is ignored: the
    // displayer keeps its default.
    if (is_attribute_integer("thickness")) {
        const std::int64_t t = attribute_integer("thickness");
        if (t >= 1 && t <= 10) look.thickness = static_cast<int>(t);
    }
    // Only the exact value "dashed" turns dashes on; "Dashed" or "yes" leave it false.
    look.dashed = has_attribute("dashed") && attribute("dashed") == "dashed";
    if (has_subnodes()) process_subnodes();
    if (has_error()) return;
    // The colors are copied only after the child loop, which is what fills the two members.
    look.standard_color = standard_color_;
    look.highlight_color = highlight_color_;
    if (settings() != nullptr) settings()->line_look(*line, look);
}

// Children that sent no color are skipped. A color whose type is exactly "highlight" fills the
// highlight slot, and any other fills the standard slot. A later color of the same kind replaces
// the earlier one, so red then blue leaves blue as the standard color.
void LINE_DISPLAYER_NODE_PROCESSOR::process_subnodes() {
    run_child_loop([] { return true; },
                   [this](NODE_PROCESSOR& child) {
                       const auto* c = std::any_cast<map_color>(&data());
                       if (c == nullptr) return;
                       const bool highlight =
                           child.has_attribute("type") && child.attribute("type") == "highlight";
                       (highlight ? highlight_color_ : standard_color_) = *c;
                   });
}

// color -------------------------------------------------------------------

const std::vector<std::string>& COLOR_NODE_PROCESSOR::mandatory_attributes() const {
    static const std::vector<std::string> names{"red", "green", "blue"};
    return names;
}

// The attribute must be present and non-empty. It must then parse as an integer from 0 to 255, so
// "256" or "-1" fail.
bool COLOR_NODE_PROCESSOR::valid_color_value(const std::string& an_attribute) const {
    support::require(has_attribute(an_attribute), "attribute_exists");
    support::require(!attribute(an_attribute).empty(), "attribute_not_empty");
    if (!is_attribute_integer(an_attribute)) return false;
    const std::int64_t v = attribute_integer(an_attribute);
    return v >= 0 && v <= 255;
}

bool COLOR_NODE_PROCESSOR::valid_color() const {
    support::require(has_attribute("red"), "red_exists");
    support::require(has_attribute("green"), "green_exists");
    support::require(has_attribute("blue"), "blue_exists");
    return valid_color_value("red") && valid_color_value("green") && valid_color_value("blue");
}

// The casts to uint8_t lose nothing, because valid_color bounds each component to 0..255.
map_color COLOR_NODE_PROCESSOR::new_color() const {
    support::require(valid_color(), "valid_color");
    return {static_cast<std::uint8_t>(attribute_integer("red")), static_cast<std::uint8_t>(attribute_integer("green")),
            static_cast<std::uint8_t>(attribute_integer("blue"))};
}

// A valid color goes to the parent through send_data, and the parent's child loop reads it from
// data().
void COLOR_NODE_PROCESSOR::process() {
    require_ready(*this);
    if (valid_color()) {
        support::attached(parent(), "parent").send_data(new_color());
        return;
    }
    // The slot shows the first offending component as written.
    for (const char* component : {"red", "green", "blue"}) {
        // valid_color failed, so at least one component fails here and the error is always set.
        // With red="12" and green="x", the slot holds "x".
        if (!valid_color_value(component)) {
            set_error(wrong_color_value, make_slots({attribute(component)}));
            return;
        }
    }
}

// file --------------------------------------------------------------------

const std::vector<std::string>& FILE_NODE_PROCESSOR::mandatory_attributes() const {
    static const std::vector<std::string> names{"name"};
    return names;
}

void FILE_NODE_PROCESSOR::process() {
    require_ready(*this);
    // The name is only stored here; BACKGROUND_NODE_PROCESSOR reads it through file() after this
    // child is processed.
    file_ = attribute("name");
}

// background --------------------------------------------------------------

const std::vector<std::string>& BACKGROUND_NODE_PROCESSOR::mandatory_attributes() const {
    return no_attributes();
}

void BACKGROUND_NODE_PROCESSOR::process() {
    require_ready(*this);
    // A background without children does nothing.
    if (has_subnodes()) process_subnodes();
}

// Each file child with a non-empty name becomes a background picture, in document order. Polygon
// children are ignored here because each polygon writes to the settings itself.
void BACKGROUND_NODE_PROCESSOR::process_subnodes() {
    run_child_loop([] { return true; },
                   [this](NODE_PROCESSOR& child) {
                       const auto* file = dynamic_cast<FILE_NODE_PROCESSOR*>(&child);
                       if (file == nullptr || !file->file() || file->file()->empty()) return;
                       if (settings() != nullptr) {
                           settings()->background_picture(*city(), absolute_picture_name(*file->file(), base_directory()));
                       }
                   });
}

// polygon -----------------------------------------------------------------

const std::vector<std::string>& POLYGON_NODE_PROCESSOR::mandatory_attributes() const {
    return no_attributes();
}

// Clearing first means a repeated call starts with no corners. The loop condition stops reading at
// max_corners, so a color placed after the hundredth point is never seen. Thus 150 points followed
// by a color fail for a missing color, while a color followed by 150 points keeps 100 corners. A
// later color replaces an earlier one.
void POLYGON_NODE_PROCESSOR::process_subnodes() {
    polypoints_.clear();
    // Once 100 corners are stored, the remaining children are not read.
    run_child_loop([this] { return polypoints_.size() < max_corners; },
                   [this](NODE_PROCESSOR&) {
                       if (const auto* c = std::any_cast<std::shared_ptr<COORDINATE>>(&data())) {
                           polypoints_.push_back(**c);
                       } else if (const auto* colour = std::any_cast<map_color>(&data())) {
                           color_ = *colour;
                       }
                   });
}

void POLYGON_NODE_PROCESSOR::process() {
    require_ready(*this);
    if (has_subnodes()) process_subnodes();
    if (has_error()) return;
    // The checks run in order: fewer than two corners first, then a missing color. Two corners
    // already pass.
    if (polypoints_.size() < 2) {
        set_error(not_enough_points, make_slots({"polygon"}));
        return;
    }
    if (!color_) {
        set_error(mandatory_subnode_missing, make_slots({"color"}));
        return;
    }
    // The settings receive the corners as stored, at most max_corners of them.
    if (settings() != nullptr) settings()->background_polygon(*city(), polypoints_, *color_);
}

// adaptor -----------------------------------------------------------------

void XML_ADAPTOR::adapt_xml_registry(CITY_PARSER* a_city_parser) {
    // A null parser pointer fails the contract.
    CITY_PARSER& parser = support::attached(a_city_parser, "a_city_parser_exists");
    parser.register_processor(new_prototype<PLACE_DISPLAYER_NODE_PROCESSOR>(settings_));
    {
        // The point prototype is made and registered without set_settings, so it gets no settings.
        auto point = std::make_shared<POINT_NODE_PROCESSOR>();
        point->make();
        parser.register_processor(point);
    }
    parser.register_processor(new_prototype<COLOR_NODE_PROCESSOR>(settings_));
    parser.register_processor(new_prototype<POLYGON_NODE_PROCESSOR>(settings_));
    parser.register_processor(new_prototype<BACKGROUND_NODE_PROCESSOR>(settings_));
    parser.register_processor(new_prototype<FILE_NODE_PROCESSOR>(settings_));
    parser.register_processor(new_prototype<LINE_DISPLAYER_NODE_PROCESSOR>(settings_));
    // Each pair lets the second element appear as a child of the first. Both polygon and
    // place_displayer accept point, and both polygon and line_displayer accept color. Each call
    // appends the pairs again, so calling the adaptor twice leaves duplicates in the shared list.
    const char* pairs[][2] = {{"city", "background"},   {"place", "place_displayer"}, {"place_displayer", "point"},
                              {"line", "line_displayer"}, {"line_displayer", "color"},  {"background", "file"},
                              {"background", "polygon"},  {"polygon", "color"},         {"polygon", "point"}};
    for (const auto& pair : pairs) parser.register_allowed_subnode(pair[0], pair[1]);
}

}  // namespace nestseek
