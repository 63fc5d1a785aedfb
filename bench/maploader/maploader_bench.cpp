// Loading time of maps against expat alone on the same file (no tree, no
// processing). Loads the big shipped map and generated maps of about
// 2,500 and 10,000 places. Each round times expat and the loader on every
// map in turn (which of the two goes first alternates), so a load that
// comes and goes on the machine falls on both alike. The goals are on
// the thread's CPU time, which counts the time a run ran and not the time
// it waited for a processor (on a busy machine a long run waits more
// often than a short one, which bends a ratio on the clock), and hold for
// the median over the rounds of each round's own figures: the ratio of
// loader to expat on each map (goal: within 5), and the time per place of
// the slowest map against the fastest (goal: about the same for every
// size, within 1.5). The ratio on the clock is printed beside them. Ends
// with status 1 when a goal is missed. With BENCH_SHORT=1, a short run:
// 2 rounds unless ROUNDS is given, goals not judged.
//   maploader_bench [ROUNDS]
#include "bench/timing.hpp"
#include "maploader/city_parser.hpp"
#include "maploader/display_processors.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "tools/mapgen/mapgen.hpp"

#include <expat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;
using bench::run_time;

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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::full_or_short(9, 2);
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
    std::vector<std::size_t> places;
    std::vector<std::uintmax_t> bytes;
    for (const map_file& f : files) {
        places.push_back(load(f.path));
        if (places.back() == 0) {
            std::filesystem::remove_all(dir);
            return 1;
        }
        bytes.push_back(std::filesystem::file_size(f.path));
    }
    // Per map, each round's expat and loader times.
    std::vector<std::vector<run_time>> raw(files.size()), loaded(files.size());
    std::vector<double> spreads;  // per round: slowest / fastest CPU time per place
    for (int round = 0; round < rounds; ++round) {
        double fastest = 0.0, slowest = 0.0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string& path = files[i].path;
            if (round % 2 == 0) {
                raw[i].push_back(bench::time_run([&] { raw_parse(path); }));
                loaded[i].push_back(bench::time_run([&] { load(path); }));
            } else {
                loaded[i].push_back(bench::time_run([&] { load(path); }));
                raw[i].push_back(bench::time_run([&] { raw_parse(path); }));
            }
            const double per_place = loaded[i].back().cpu / static_cast<double>(places[i]);
            if (fastest == 0.0 || per_place < fastest) fastest = per_place;
            slowest = std::max(slowest, per_place);
        }
        spreads.push_back(slowest / fastest);
    }
    std::filesystem::remove_all(dir);

    std::printf("CPU time of the thread, median of %d rounds; a ratio is the median of the rounds' ratios\n", rounds);
    std::printf("%-22s %8s %10s %12s %12s %8s %14s %12s\n", "map", "places", "bytes", "expat ms", "loader ms", "ratio",
                "us per place", "clock ratio");
    bool ratios_met = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::vector<double> raw_cpu, loaded_cpu, ratios, clock_ratios;
        for (int round = 0; round < rounds; ++round) {
            raw_cpu.push_back(raw[i][round].cpu);
            loaded_cpu.push_back(loaded[i][round].cpu);
            ratios.push_back(loaded[i][round].cpu / raw[i][round].cpu);
            clock_ratios.push_back(loaded[i][round].clock / raw[i][round].clock);
        }
        const double ratio = median(ratios);
        const double loader_ms = median(loaded_cpu);
        std::printf("%-22s %8zu %10ju %12.2f %12.2f %8.2f %14.2f %12.2f\n", files[i].label.c_str(), places[i],
                    bytes[i], median(raw_cpu), loader_ms, ratio, 1000.0 * loader_ms / static_cast<double>(places[i]),
                    median(clock_ratios));
        ratios_met = ratios_met && ratio <= ratio_goal;
    }
    const double spread = median(spreads);
    const bool spread_met = spread <= per_place_goal;
    std::printf("loader / expat on every map (goal <= %.0f): %s\n", ratio_goal, bench::verdict(ratios_met).c_str());
    std::printf("time per place, slowest / fastest map: %.2f (goal <= %.1f): %s\n", spread, per_place_goal,
                bench::verdict(spread_met).c_str());
    return bench::goals_status(ratios_met && spread_met);
}
