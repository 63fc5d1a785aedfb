// mapgen: writes the shipped maps, or a grid map of a given size.
//   mapgen shipped DATA_DIR          harbor_little_city.xml, harbor_big_city.xml
//   mapgen grid COLUMNS ROWS FILE    a map of about COLUMNS * ROWS places
#include "support/failure_trace.hpp"
#include "tools/mapgen/mapgen.hpp"

#include <fstream>
#include <iostream>
#include <string>

namespace {

// Writes the content and prints the path on standard output; closing before the stream test makes
// a failed final flush count as a write failure.
bool write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out) {
        std::cerr << "mapgen: cannot write " << path << "\n";
        return false;
    }
    std::cout << path << "\n";
    return true;
}

int run(int argc, char** argv) {
    // With no arguments the mode is empty, which matches neither mode and falls through to the
    // usage message.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "shipped" && argc == 3) {
        const std::string dir = argv[2];
        // The && skips the big map once the little one fails to write.
        const bool ok = write_file(dir + "/harbor_little_city.xml", mapgen::generate_map(mapgen::little_map())) &&
                        write_file(dir + "/harbor_big_city.xml", mapgen::generate_map(mapgen::big_map()));
        return ok ? 0 : 1;
    }
    if (mode == "grid" && argc == 5) {
        // std::stoi throws on text that is not a number, such as "abc"; nothing here catches it.
        const int columns = std::stoi(argv[2]);
        const int rows = std::stoi(argv[3]);
        // For example, 3 x 6 passes, while 2 x 10 is refused by the column bound.
        if (columns < 3 || rows < 6 || columns > 2000 || rows > 2000) {
            std::cerr << "mapgen: columns from 3 and rows from 6, both up to 2000\n";
            return 1;
        }
        return write_file(argv[4], mapgen::generate_map(mapgen::grid_map(columns, rows))) ? 0 : 1;
    }
    std::cerr << "usage: mapgen shipped DATA_DIR\n       mapgen grid COLUMNS ROWS FILE\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    return support::run_program("mapgen", [&] { return run(argc, argv); });
}
