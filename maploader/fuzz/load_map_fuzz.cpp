// Fuzz target: any bytes as a map file, through the whole loader. A
// contract violation or a sanitizer report is a finding; numbered errors
// are the expected answer to bad maps.
#include "maploader/city_parser.hpp"
#include "maploader/display_processors.hpp"
#include "model/city_factory.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Settings that insist on the loader's promises.
class checking_settings : public nestseek::MAP_DISPLAY_SETTINGS {
public:
    // Aborts, which the fuzzer reports, when the loader hands over an empty picture name. No name
    // at all is allowed.
    void place_picture(nestseek::PLACE&, const std::optional<std::string>& file) override {
        if (file && file->empty()) std::abort();
    }
    // A thickness that is given must lie from 1 to 10; a missing thickness passes.
    void line_look(nestseek::LINE&, const nestseek::line_look& look) override {
        if (look.thickness && (*look.thickness < 1 || *look.thickness > 10)) std::abort();
    }
    void background_picture(nestseek::CITY&, const std::string& file) override {
        if (file.empty()) std::abort();
    }
    // A polygon must arrive with 2 to 100 corners.
    void background_polygon(nestseek::CITY&, const std::vector<nestseek::COORDINATE>& corners,
                            const nestseek::map_color&) override {
        if (corners.size() < 2 || corners.size() > 100) std::abort();
    }
};

// Uses one scratch file per process, in a folder named with the process id, so parallel fuzzing
// processes never overwrite each other's input. The name is computed once.
const std::string& scratch_file() {
    static const std::string name = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("map_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return (dir / "map.xml").string();
    }();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Adapts the XML registry with the checking settings once per process, before the first input
    // is loaded.
    static const bool adapted = [] {
        nestseek::CITY_FACTORY f;
        nestseek::CITY_PARSER p(&f);
        nestseek::XML_ADAPTOR(std::make_shared<checking_settings>()).adapt_xml_registry(&p);
        return true;
    }();
    (void)adapted;
    {
        // The inner scope closes the stream, so every byte is written before the parser opens the
        // file.
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    nestseek::CITY_FACTORY factory;
    nestseek::CITY_PARSER parser(&factory);
    parser.set_file_name(scratch_file());
    parser.parse();
    if (parser.can_process() && !parser.has_error()) parser.process();
    // Any recorded error must describe itself, and a document processed without error must have
    // produced a city.
    if (parser.has_error() && parser.error_description().empty()) std::abort();
    if (parser.can_process() && !parser.has_error() && parser.city() == nullptr) std::abort();
    return 0;
}
