/*
 * Builds a square test city through CITY_FACTORY. It first lays out the places on a grid, then
 * adds tram, bus, rail, directed ring tram and metro lines, each of whose links name both end
 * places. Each build call makes the factory's current city, place or line, which the next calls
 * use, so every build_link must come after the build_line it belongs to.
 */
#include "game/sample_city.hpp"

#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/coordinate.hpp"
#include "model/displayer_factory.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <string>

namespace nestseek {

std::shared_ptr<CITY> make_sample_city(int side, std::shared_ptr<DISPLAYER_FACTORY> displayers) {
    support::require(side >= 3, "side_at_least_three");
    const int middle = side / 2;
    // Links find their places by name, so this one lambda names both the places and the link ends;
    // for side 7 the cell (3,3) is Hauptbahnhof, and (2,5) is "Place 2-5".
    const auto name = [middle](int row, int column) {
        if (row == middle && column == middle) return std::string("Hauptbahnhof");
        return "Place " + std::to_string(row) + "-" + std::to_string(column);
    };
    CITY_FACTORY f;
    f.set_displayer_factory(std::move(displayers));
    f.build_city("Sample Town");
    CITY* city = f.city();
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            f.build_place(name(r, c), city);
            // Odd rows are shifted 20 to the right, so row 1, column 2 sits at (220, 100) and row
            // 2, column 2 at (200, 200).
            f.place()->set_position(std::make_shared<COORDINATE>(100 * c + 20 * (r % 2), 100 * r));
        }
    }
    for (int r = 0; r < side; ++r) {
        f.build_line("Tram " + std::to_string(r), "tram", city);
        for (int c = 0; c + 1 < side; ++c) f.build_link(name(r, c), name(r, c + 1), false, city, f.line());
    }
    // Bus lines run only down even columns, so side 7 gives buses 0, 2, 4 and 6.
    for (int c = 0; c < side; c += 2) {
        f.build_line("Bus " + std::to_string(c), "bus", city);
        for (int r = 0; r + 1 < side; ++r) f.build_link(name(r, c), name(r + 1, c), false, city, f.line());
    }
    f.build_line("Rail", "rail", city);
    for (int i = 0; i + 1 < side; ++i) f.build_link(name(i, i), name(i + 1, i + 1), false, city, f.line());
    f.build_line("Ring tram", "tram", city);
    // Alternates between the last two columns, 6, 5, 6, 5 for side 7, so each link of this
    // directed line goes down one row and across one column.
    const auto zigzag = [side](int r) { return side - 1 - r % 2; };
    for (int r = 0; r + 1 < side; ++r) f.build_link(name(r, zigzag(r)), name(r + 1, zigzag(r + 1)), true, city, f.line());
    f.build_line("Metro", "metro", city);
    // The metro runs down column 1, which exists because side is at least 3.
    for (int r = 0; r + 1 < side; ++r) f.build_link(name(r, 1), name(r + 1, 1), false, city, f.line());
    return f.shared_city();
}

}  // namespace nestseek
