/*
 * Loads a map file for the render tool with its displayers and map settings both bound to the
 * caller's drawable list. A loader failure comes back as an exception instead of an error text.
 */
#include "map_source.hpp"

#include "display/concrete_displayer_factory.hpp"
#include "maploader/displayer_map_settings.hpp"
#include "maploader/map_file.hpp"

#include <stdexcept>
#include <variant>

namespace nestseek::render {

std::shared_ptr<CITY> load_map_city(const std::string& a_map_file, const std::shared_ptr<DRAWABLE_LIST>& a_list) {
    auto loaded = nestseek::load_map_city(a_map_file, std::make_shared<CONCRETE_DISPLAYER_FACTORY>(a_list),
                                          std::make_shared<DISPLAYER_MAP_SETTINGS>(a_list));
    // The loader answers either the city or an error text, and the text becomes the exception's
    // message.
    if (auto* message = std::get_if<std::string>(&loaded)) throw std::runtime_error(*message);
    return std::get<std::shared_ptr<CITY>>(loaded);
}

}  // namespace nestseek::render
