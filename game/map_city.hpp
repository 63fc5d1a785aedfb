// A city read from a map file without drawing it, for tools and tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace nestseek {

class CITY;
class CITY_PARSER;

// The city, or the loader's message when the file cannot be loaded. Before
// parsing, `prepare` may register further processors with the parser.
std::variant<std::shared_ptr<CITY>, std::string> load_map_city(
    const std::string& a_file, const std::function<void(CITY_PARSER&)>& prepare = {});

}  // namespace nestseek
