/*
 * Loads a city from a map file by wiring a city factory, a city parser and the display adaptor,
 * then parsing and processing the document. It returns either the factory's shared city or a
 * message string. A missing file, a parse or process error, or a document that yields no city each
 * give a message.
 */
#include "maploader/map_file.hpp"

#include "maploader/city_parser.hpp"
#include "maploader/display_processors.hpp"
#include "maploader/map_display_settings.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/displayer_factory.hpp"

#include <filesystem>

namespace nestseek {

std::variant<std::shared_ptr<CITY>, std::string> load_map_city(const std::string& a_file,
                                                               std::shared_ptr<DISPLAYER_FACTORY> displayers,
                                                               std::shared_ptr<MAP_DISPLAY_SETTINGS> settings) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(a_file, ec)) return "Map file not found! Could not load " + a_file;
    CITY_FACTORY factory;
    CITY_PARSER parser(&factory);
    factory.set_displayer_factory(std::move(displayers));
    // The adaptor registers the display element processors on the parser, so this must happen
    // before parse().
    XML_ADAPTOR(std::move(settings)).adapt_xml_registry(&parser);
    parser.set_file_name(a_file);
    parser.parse();
    if (parser.can_process() && !parser.has_error()) parser.process();
    if (parser.has_error()) return parser.error_description();
    if (!parser.can_process() || !factory.has_city()) {
        return std::string("Could not process the xml-file. Check whether the root xml tag is correct.");
    }
    return factory.shared_city();
}

}  // namespace nestseek
