/*
 * Builds a city from its options through the city factory and always gives the same city for the
 * same options. Places are laid on a jittered grid, with every third one a station. Bus links
 * follow the rows, tram links run down every other column, a stepped rail line crosses the grid,
 * and short walking links sit on odd columns. Two background polygons are added when the city has
 * a city displayer. One seeded generator feeds both the grid jitter and the bends of bus links, so
 * the order of these steps fixes the result.
 */
#include "sample_city.hpp"

#include "display/city_displayer.hpp"
#include "drawing/drawable_polygon.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/station.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace nestseek::sample {

namespace {

// A small deterministic generator (no dependence on the library's).
class dice {
public:
    // Spreads the seed with a multiplicative constant and adds 1, so seed 0 still starts from
    // state 1.
    explicit dice(unsigned seed) : state_(seed * 2654435761u + 1u) {}
    // In [-range, range].
    int jitter(int range) {
        // A linear congruential step modulo 2^32, since unsigned overflow wraps. The low 8 bits
        // are dropped before reducing. For range 18 this is a value mod 37 minus 18, which lies in
        // -18..18.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<unsigned>(2 * range + 1)) - range;
    }

private:
    unsigned state_;
};

const char* const first_words[] = {"North", "South", "Old", "New", "Upper", "Lower", "East", "West"};
const char* const second_words[] = {"Market", "Harbour", "Mill", "Bridge", "Castle", "Garden", "Quay", "Church"};

std::string place_name(int i) {
    // The first word comes from i mod 8 and the second from (i / 8) mod 8, so i = 10 gives "Old
    // Harbour". From 64 on, i / 64 + 1 is appended, so 64 gives "North Market 2" and no two names
    // repeat.
    std::string name = std::string(first_words[i % 8]) + " " + second_words[(i / 8) % 8];
    if (i >= 64) name += " " + std::to_string(i / 64 + 1);
    return name;
}

}  // namespace

CITY* build_sample_city(CITY_FACTORY& f, const city_options& options) {
    dice d(options.seed);
    // Fewer than two places are raised to two.
    const int count = options.places < 2 ? 2 : options.places;
    // The grid is about twice as wide as it is tall. 50 places give ceil(sqrt(100)) = 10 columns
    // and 5 rows, and 2 places give 2 columns and 1 row.
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * 2.0)));
    const int rows = (count + columns - 1) / columns;
    const int dx = 90;
    const int dy = 75;

    f.build_city("Sample town (" + std::to_string(count) + ")");
    CITY* city = f.city();

    std::vector<std::string> names(static_cast<std::size_t>(count));
    std::vector<COORDINATE> where(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        names[i] = place_name(i);
        where[i] = COORDINATE(40 + column * dx + d.jitter(18), 40 + row * dy + d.jitter(14));
        if (i % 3 == 0) {
            f.build_station(names[i], city);
            f.station()->set_position(std::make_shared<COORDINATE>(where[i]));
        } else {
            f.build_place(names[i], city);
            f.place()->set_position(std::make_shared<COORDINATE>(where[i]));
        }
    }
    auto index = [&](int column, int row) { return row * columns + column; };
    // Also refuses cells past the last place in a partial final row.
    auto exists = [&](int column, int row) { return column < columns && row < rows && index(column, row) < count; };
    // Joins place a to place b with a link whose shape starts and ends at the two places' grid
    // positions. A bent link gets a midpoint between them, moved by up to 6 across and 12 down.
    auto connect = [&](LINE* line, int a, int b, bool bend) {
        auto points = std::make_shared<polypoint_list>();
        points->push_back(where[a]);
        if (bend) {
            points->emplace_back((where[a].x() + where[b].x()) / 2 + d.jitter(6),
                                 (where[a].y() + where[b].y()) / 2 + d.jitter(12));
        }
        points->push_back(where[b]);
        // Endpoints are found by name, so names must hold the places built above, index for index.
        f.build_link(names[a], names[b], false, city, line);
        f.link()->set_polypoints(points);
    };

    for (int row = 0; row < rows; ++row) {
        // A row with a single place gets no bus line, since it would have no link.
        if (!exists(1, row)) continue;
        f.build_line("Bus " + std::to_string(row + 1), "bus", city);
        // Stops at the row's last existing place, so a partial last row is linked only as far as
        // it goes.
        for (int column = 0; column + 1 < columns && exists(column + 1, row); ++column) {
            connect(f.line(), index(column, row), index(column + 1, row), true);
        }
    }
    // Tram lines run on columns 0, 2, 4 and so on, each linking every place to the one below it.
    for (int column = 0; column < columns; column += 2) {
        if (!exists(column, 1)) continue;
        f.build_line("Tram " + std::to_string(column / 2 + 1), "tram", city);
        for (int row = 0; row + 1 < rows && exists(column, row + 1); ++row) {
            connect(f.line(), index(column, row), index(column, row + 1), false);
        }
    }
    // Rail across the grid, every second step of the diagonal.
    f.build_line("Rail", "rail", city);
    // Step s joins cell (s, s/2) to cell (s+2, s/2+1). With 10 columns and 5 rows that is
    // (0,0)-(2,1), (2,1)-(4,2), (4,2)-(6,3) and (6,3)-(8,4); then (10,5) lies outside and the loop
    // ends. The Rail line exists even when no step fits.
    for (int step = 0;; step += 2) {
        if (!exists(step + 2, step / 2 + 1) || !exists(step, step / 2)) break;
        connect(f.line(), index(step, step / 2), index(step + 2, step / 2 + 1), false);
    }
    // Walking links on odd columns, every third row pair.
    for (int column = 1; column < columns; column += 2) {
        // Rows 0, 3, 6 and so on each get their own one-link line, named after its column and row.
        for (int row = 0; row + 1 < rows; row += 3) {
            if (!exists(column, row + 1)) continue;
            f.build_line("Walk " + std::to_string(column) + "-" + std::to_string(row), "walking", city);
            connect(f.line(), index(column, row), index(column, row + 1), false);
        }
    }

    if (options.background_polygons) {
        // Without a city displayer, for example when the factory has no displayer factory, no
        // polygons are added.
        if (auto* displayer = dynamic_cast<CITY_DISPLAYER*>(city->displayer())) {
            // Sized from the grid extent: 10 columns by 5 rows give 940 by 415.
            const float width = static_cast<float>(columns * dx + 40);
            const float height = static_cast<float>(rows * dy + 40);
            auto river = std::make_shared<DRAWABLE_POLYGON>(std::make_shared<real_point_list>(real_point_list{
                {0, height * 0.45f}, {width * 0.4f, height * 0.55f}, {width, height * 0.42f},
                {width, height * 0.50f}, {width * 0.4f, height * 0.63f}, {0, height * 0.53f}}));
            river->set_color(COLOR::from_integers(190, 215, 240));
            auto park = std::make_shared<DRAWABLE_POLYGON>(std::make_shared<real_point_list>(real_point_list{
                {width * 0.1f, height * 0.1f}, {width * 0.3f, height * 0.08f}, {width * 0.32f, height * 0.3f},
                {width * 0.12f, height * 0.32f}}));
            park->set_color(COLOR::from_integers(205, 235, 200));
            displayer->background_polygon_list().push_back(river);
            displayer->background_polygon_list().push_back(park);
        }
    }
    return city;
}

}  // namespace nestseek::sample
