// loadmap: loads map files with the real loader, without a window, and
// prints per file the loader's message, as the program shows it, or a
// one-line summary.
//   loadmap FILE...        exit status 0 when every file loads, else 1
#include "maploader/map_file.hpp"
#include "model/city.hpp"
#include "support/failure_trace.hpp"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The loader's message stands as the program shows it; only the summary
// of a loaded map names its file.
bool load(const std::string& file) {
    const auto loaded = nestseek::load_map_city(file);
    if (const std::string* message = std::get_if<std::string>(&loaded)) {
        std::cout << *message << "\n";
        return false;
    }
    const nestseek::CITY& city = *std::get<std::shared_ptr<nestseek::CITY>>(loaded);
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
