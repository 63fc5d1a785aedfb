/*
 * Gives the render tool a map loader that always fails, throwing a std::runtime_error that names
 * the file.
 */
#include "map_source.hpp"

#include <stdexcept>

namespace nestseek::render {

CITY* load_map_city(const std::string& a_map_file, CITY_FACTORY&) {
    throw std::runtime_error("cannot read " + a_map_file + ": this build of the render tool has no map loader");
}

}  // namespace nestseek::render
