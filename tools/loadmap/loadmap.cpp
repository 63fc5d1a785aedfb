// loadmap: loads map files with the real loader, without a window, and
// prints per file the loader's message or a one-line summary.
//   loadmap FILE...        exit status 0 when every file loads, else 1
#include "maploader/city_parser.hpp"
#include "maploader/display_processors.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "support/failure_trace.hpp"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

bool load(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::cout << "Map file not found! Could not load " << file << "\n";
        return false;
    }
    nestseek::CITY_FACTORY factory;
    nestseek::CITY_PARSER parser(&factory);
    nestseek::XML_ADAPTOR().adapt_xml_registry(&parser);
    parser.set_file_name(file);
    parser.parse();
    if (!parser.can_process()) {
        // These messages carry no file name of their own.
        std::cout << std::filesystem::path(file).filename().string() << ": "
                  << (parser.has_error()
                          ? parser.error_description()
                          : std::string("Could not process the xml-file. Check whether the root xml tag is correct."))
                  << "\n";
        return false;
    }
    if (!parser.has_error()) parser.process();
    if (parser.has_error()) {
        std::cout << parser.error_description() << "\n";
        return false;
    }
    const nestseek::CITY& city = *parser.city();
    std::cout << std::filesystem::path(file).filename().string() << ": " << city.name() << ": "
              << city.places().count() << " places, " << city.lines().count() << " lines, " << city.links().size()
              << " links\n";
    return true;
}

int run(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: loadmap FILE...\n";
        return 1;
    }
    bool all = true;
    for (int i = 1; i < argc; ++i) all = load(argv[i]) && all;
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return support::run_program("loadmap", [&] { return run(argc, argv); });
}
