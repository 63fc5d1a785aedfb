// The map generator: a harbour city on a grid of straight streets with a
// water basin, tram lines up every column, bus lines along two rows in
// three (now and then leaving places to the trams), rail lines through the
// main station with stations at every second place, some metro lines and
// footpaths drawn thin and light, line colours that differ between lines
// near each other, stops drawn with the pictures in images/ (named relative
// to data/), and a background of land, sea, woods and parks wide enough for
// the window's view around every place. Integer arithmetic and our own
// random sequence only, so the same settings give the same bytes everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace mapgen {

struct map_settings {
    std::string city_name;
    int columns = 8;
    int rows = 7;
    int basin_columns = 3;  // harbour basin at the lower edge
    int basin_rows = 2;
    int metro_lines = 1;
    std::uint64_t seed = 1;
};

map_settings little_map();
map_settings big_map();
// About columns * rows places, for benchmarks.
map_settings grid_map(int columns, int rows);

std::string generate_map(const map_settings& settings);

}  // namespace mapgen
