// A sample city built in code, for tools and tests that need a playable
// map without a map file: a square grid of places with tram lines along
// the rows, bus lines along the columns, a rail line on the diagonal, a
// directed tram line and a metro line, and "Hauptbahnhof" in the middle.
#pragma once

#include <memory>

namespace nestseek {

class CITY;
class DISPLAYER_FACTORY;

// side: places per row and column, 3 or more. Every element gets its
// displayer from the factory when one is given.
std::shared_ptr<CITY> make_sample_city(int side = 7, std::shared_ptr<DISPLAYER_FACTORY> displayers = nullptr);

}  // namespace nestseek
