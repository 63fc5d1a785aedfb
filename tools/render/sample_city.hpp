// A city made in code for looking at the drawing and for measuring it:
// places on a jittered grid (every third one a station), a bus line
// along every row, a tram line along every other column, a rail line
// across, walking links here and there, and two background polygons.
// The same options always give the same city.
#pragma once

#include <memory>

namespace nestseek {
class CITY;
class CITY_FACTORY;
}  // namespace nestseek

namespace nestseek::sample {

struct city_options {
    int places = 50;
    unsigned seed = 7;
    bool background_polygons = true;
};

// Builds the city with the factory (give it a displayer factory first to
// get displayers) and answers it; the factory shares its ownership.
CITY* build_sample_city(CITY_FACTORY& a_factory, const city_options& options = {});

}  // namespace nestseek::sample
