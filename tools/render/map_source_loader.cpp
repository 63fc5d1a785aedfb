// Map files through the map loader (built when maploader/ is present).
#include "map_source.hpp"

#include "maploader/city_parser.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace nestseek::render {

CITY* load_map_city(const std::string& a_map_file, CITY_FACTORY& a_factory) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(a_map_file, ec)) throw std::runtime_error("no map file " + a_map_file);
    CITY_PARSER parser(&a_factory);
    // Pictures named in the map resolve against the map file's folder.
    parser.set_file_name(a_map_file);
    parser.parse();
    if (!parser.can_process()) {
        throw std::runtime_error(parser.has_error()
                                     ? parser.error_description()
                                     : "Could not process the xml-file. Check whether the root xml tag is correct.");
    }
    parser.process();
    if (parser.has_error()) throw std::runtime_error(parser.error_description());
    if (!a_factory.has_city()) throw std::runtime_error(a_map_file + " holds no city");
    return a_factory.city();
}

}  // namespace nestseek::render
