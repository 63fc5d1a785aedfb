// Builds synthetic cities through CITY_FACTORY and prints how long it took.
// Places sit on a grid; rows are cut into tram lines and columns into bus
// lines of ten stops each, so each place has up to four links and lines
// keep their length as the city grows (adding to a line checks the line's
// own links). Ten times the places should cost about ten times the time;
// each size is built in fresh processes of its own, alike. With
// BENCH_SHORT=1, a short run: one build of each size, goals not judged.
#include "bench/timing.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/coordinate.hpp"
#include "model/line.hpp"
#include "model/place.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace nestseek;

namespace {

std::string name_of(int row, int column) {
    return "P" + std::to_string(row) + "_" + std::to_string(column);
}

constexpr int stops_per_line = 10;

struct result {
    double seconds;
    std::size_t places;
    std::size_t links;
};

result build(int places) {
    const int side = static_cast<int>(std::lround(std::sqrt(places)));
    const auto start = std::chrono::steady_clock::now();
    CITY_FACTORY factory;
    factory.build_city("Bench");
    CITY* city = factory.city();
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            factory.build_place(name_of(r, c), city);
            factory.place()->set_position(std::make_shared<COORDINATE>(c * 100, r * 100));
        }
    LINE* line = nullptr;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c + 1 < side; ++c) {
            if (c % stops_per_line == 0) {
                factory.build_line("Tram " + name_of(r, c), CITY_FACTORY::tram_type(), city);
                line = factory.line();
            }
            factory.build_link(name_of(r, c), name_of(r, c + 1), false, city, line);
        }
    for (int c = 0; c < side; ++c)
        for (int r = 0; r + 1 < side; ++r) {
            if (r % stops_per_line == 0) {
                factory.build_line("Bus " + name_of(r, c), CITY_FACTORY::bus_type(), city);
                line = factory.line();
            }
            factory.build_link(name_of(r, c), name_of(r + 1, c), false, city, line);
        }
    const auto stop = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(stop - start).count(), city->places().count(), city->links().size()};
}

// One build in a fresh process of its own, so that every size starts from
// an untouched heap: a second build in the same process reuses the memory
// the first city freed, faults in far fewer new pages and runs faster, so
// a size built after another would look cheaper than it is. The best of
// `runs` such runs counts.
result best_of_fresh_builds(const std::string& self, int places, int runs) {
    result best{0.0, 0, 0};
    for (int i = 0; i < runs; ++i) {
        const std::string command = "'" + self + "' --build " + std::to_string(places);
        std::FILE* child = ::popen(command.c_str(), "r");
        result next{0.0, 0, 0};
        const bool read = child != nullptr && std::fscanf(child, "%lf %zu %zu", &next.seconds, &next.places,
                                                          &next.links) == 3;
        const int status = child != nullptr ? ::pclose(child) : -1;
        if (!read || status != 0) {
            std::fprintf(stderr, "the build of %d places in a process of its own failed\n", places);
            std::exit(EXIT_FAILURE);
        }
        if (i == 0 || next.seconds < best.seconds) best = next;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--build") {
        const result r = build(std::atoi(argv[2]));
        std::printf("%.9f %zu %zu\n", r.seconds, r.places, r.links);
        return EXIT_SUCCESS;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int runs = bench::full_or_short(3, 1);
    const result small = best_of_fresh_builds(self, 1000, runs);
    const result big = best_of_fresh_builds(self, 10000, runs);
    const result huge = best_of_fresh_builds(self, 100000, runs);
    std::printf("each size built in fresh processes, best of %d\n", runs);
    std::printf("%6zu places, %6zu links: %8.3f ms\n", small.places, small.links, small.seconds * 1e3);
    std::printf("%6zu places, %6zu links: %8.3f ms\n", big.places, big.links, big.seconds * 1e3);
    std::printf("%6zu places, %6zu links: %8.3f ms\n", huge.places, huge.links, huge.seconds * 1e3);
    // Goal: each tenfold step costs less than 2.5 times tenfold.
    bool linear = true;
    const result* steps[][2] = {{&small, &big}, {&big, &huge}};
    for (const auto& step : steps) {
        const double ratio = step[1]->seconds / step[0]->seconds;
        const double size_ratio = static_cast<double>(step[1]->places) / static_cast<double>(step[0]->places);
        const bool ok = ratio < 2.5 * size_ratio;
        linear = linear && ok;
        std::printf("%zu -> %zu places: time ratio %.1f for size ratio %.1f (goal < %.1f): %s\n", step[0]->places,
                    step[1]->places, ratio, size_ratio, 2.5 * size_ratio,
                    bench::verdict(ok, "linear", "worse than linear").c_str());
    }
    return bench::goals_status(linear);
}
