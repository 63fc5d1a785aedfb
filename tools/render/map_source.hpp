// Where the render tool takes a city from a map file. Reading map files
// belongs to the map loader: map_source_loader.cpp when maploader/ is
// built, else map_source.cpp, which refuses with a clear message.
#pragma once

#include <string>

namespace nestseek {
class CITY;
class CITY_FACTORY;
}  // namespace nestseek

namespace nestseek::render {

// Reads the map file into a city built with a_factory (which carries the
// displayer factory). Fails with a std::runtime_error naming the reason.
CITY* load_map_city(const std::string& a_map_file, CITY_FACTORY& a_factory);

}  // namespace nestseek::render
