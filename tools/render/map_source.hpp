// Where the render tool takes a city from a map file: the map loader, with
// the map's own looks (line colours, background) on the displayers.
#pragma once

#include "drawing/drawable_list.hpp"

#include <memory>
#include <string>

namespace nestseek {
class CITY;
}  // namespace nestseek

namespace nestseek::render {

// The city of the map file, its displayers drawing into a_list. Fails with
// a std::runtime_error carrying the loader's message.
std::shared_ptr<CITY> load_map_city(const std::string& a_map_file, const std::shared_ptr<DRAWABLE_LIST>& a_list);

}  // namespace nestseek::render
