// Loading time of maps against expat alone on the same file (no tree, no
// processing). Loads the big shipped map and generated maps of about
// 2,500 and 10,000 places; prints medians, the ratio (goal: within 5) and
// the time per place (goal: about the same for every size, the largest
// within 1.5 times the smallest). Ends with status 1 when a goal is missed.
//   maploader_bench [ROUNDS]
#include "maploader/city_parser.hpp"
#include "maploader/display_processors.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "tools/mapgen/mapgen.hpp"

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double median_ms(int rounds, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = clock_type::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// expat over the file with no handlers: the floor for any loader.
void raw_parse(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    XML_Parser p = XML_ParserCreate(nullptr);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = in.gcount();
        const bool last = got < static_cast<std::streamsize>(buffer.size());
        if (XML_Parse(p, buffer.data(), static_cast<int>(got), last) != XML_STATUS_OK) {
            std::fprintf(stderr, "raw parse failed: %s\n", XML_ErrorString(XML_GetErrorCode(p)));
            break;
        }
        if (last) break;
    }
    XML_ParserFree(p);
}

std::size_t load(const std::string& file) {
    nestseek::CITY_FACTORY factory;
    nestseek::CITY_PARSER parser(&factory);
    nestseek::XML_ADAPTOR().adapt_xml_registry(&parser);
    parser.set_file_name(file);
    parser.parse();
    if (!parser.can_process() || parser.has_error()) {
        std::fprintf(stderr, "%s\n", parser.has_error() ? parser.error_description().c_str() : "cannot process");
        return 0;
    }
    parser.process();
    if (parser.has_error()) {
        std::fprintf(stderr, "%s\n", parser.error_description().c_str());
        return 0;
    }
    return parser.city()->places().count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const auto dir = std::filesystem::temp_directory_path() / ("maploader_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct map_file {
        std::string label;
        std::string path;
    };
    std::vector<map_file> files = {{"big shipped map", std::string(MAPLOADER_SOURCE_DIR) + "/data/harbor_big_city.xml"}};
    for (auto [columns, rows] : {std::pair{58, 48}, std::pair{115, 95}}) {
        const std::string path = (dir / ("grid_" + std::to_string(columns) + ".xml")).string();
        std::ofstream(path, std::ios::binary) << mapgen::generate_map(mapgen::grid_map(columns, rows));
        files.push_back({"generated " + std::to_string(columns) + " x " + std::to_string(rows), path});
    }
    constexpr double ratio_goal = 5.0;
    constexpr double per_place_goal = 1.5;
    bool ratios_met = true;
    double fastest_per_place = 0.0, slowest_per_place = 0.0;
    std::printf("%-22s %8s %10s %12s %12s %8s %14s\n", "map", "places", "bytes", "expat ms", "loader ms", "ratio",
                "us per place");
    for (const map_file& f : files) {
        const std::size_t places = load(f.path);
        if (places == 0) return 1;
        const double raw = median_ms(rounds, [&] { raw_parse(f.path); });
        const double loaded = median_ms(rounds, [&] { load(f.path); });
        std::printf("%-22s %8zu %10ju %12.2f %12.2f %8.2f %14.2f\n", f.label.c_str(), places,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(f.path)), raw, loaded, loaded / raw,
                    1000.0 * loaded / static_cast<double>(places));
        ratios_met = ratios_met && loaded / raw <= ratio_goal;
        const double per_place = loaded / static_cast<double>(places);
        if (fastest_per_place == 0.0 || per_place < fastest_per_place) fastest_per_place = per_place;
        slowest_per_place = std::max(slowest_per_place, per_place);
    }
    std::filesystem::remove_all(dir);
    const double spread = slowest_per_place / fastest_per_place;
    const bool spread_met = spread <= per_place_goal;
    std::printf("loader / expat on every map (goal <= %.0f): %s\n", ratio_goal, ratios_met ? "met" : "MISSED");
    std::printf("time per place, slowest / fastest map: %.2f (goal <= %.1f): %s\n", spread, per_place_goal,
                spread_met ? "met" : "MISSED");
    return ratios_met && spread_met ? 0 : 1;
}
