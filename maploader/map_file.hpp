// A city read from a map file, for tools and tests. The map's display
// elements go to the given settings, or are checked and dropped.
#pragma once

#include <memory>
#include <string>
#include <variant>

namespace nestseek {

class CITY;
class DISPLAYER_FACTORY;
class MAP_DISPLAY_SETTINGS;

// The city, or the loader's message when the file cannot be loaded (also
// for an error found while the document is processed, which the client
// shows). Elements get their displayers from the factory when one is
// given. The working directory is never moved, so relative names given
// later keep their meaning.
std::variant<std::shared_ptr<CITY>, std::string> load_map_city(
    const std::string& a_file, std::shared_ptr<DISPLAYER_FACTORY> displayers = nullptr,
    std::shared_ptr<MAP_DISPLAY_SETTINGS> settings = nullptr);

}  // namespace nestseek
