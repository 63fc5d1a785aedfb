// A city read from a map file without drawing it, for tools and tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace nestseek {

class CITY;
class CITY_PARSER;
class DISPLAYER_FACTORY;

// The city, or the loader's message when the file cannot be loaded. Before
// parsing, `prepare` may register further processors with the parser.
// Elements get their displayers from the factory when one is given.
std::variant<std::shared_ptr<CITY>, std::string> load_map_city(
    const std::string& a_file, const std::function<void(CITY_PARSER&)>& prepare = {},
    std::shared_ptr<DISPLAYER_FACTORY> displayers = nullptr);

}  // namespace nestseek
