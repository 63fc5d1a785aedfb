// The city made in code: deterministic, fully drawn, places visible.
#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "drawing/map_canvas.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/place.hpp"
#include "sample_city.hpp"

#include <gtest/gtest.h>

namespace {

using namespace nestseek;

// For three sizes, checks the figure count after build(). It also checks that a second build from
// the same options gives the same link count and the same place names in order, and that each
// place's pixel is not white after drawing.
TEST(SampleCity, SameOptionsSameCityEveryFigureDrawn) {
    for (int places : {2, 50, 200}) {
        auto list = std::make_shared<DRAWABLE_LIST>();
        CITY_FACTORY builder;
        builder.set_displayer_factory(std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list));
        CITY* city = sample::build_sample_city(builder, {places, 7, true});
        // 2 is the smallest count that build_sample_city keeps as given.
        ASSERT_EQ(city->places().count(), static_cast<std::size_t>(places));
        auto& displayer = dynamic_cast<CITY_DISPLAYER&>(*city->displayer());
        displayer.build();
        // two polygons, one figure per link, a figure and a label per place
        EXPECT_EQ(list->count(), 2 + city->links().size() + 2 * city->places().count());

        CITY_FACTORY again;
        // The twin draws into its own list so that the first city's figure count stays untouched.
        again.set_displayer_factory(std::make_shared<CONCRETE_DISPLAYER_FACTORY>(std::make_shared<DRAWABLE_LIST>()));
        CITY* twin = sample::build_sample_city(again, {places, 7, true});
        ASSERT_EQ(twin->links().size(), city->links().size());
        auto twin_places = twin->places().to_array();
        auto city_places = city->places().to_array();
        for (std::size_t i = 0; i < city_places.size(); ++i) {
            EXPECT_EQ(twin_places[i]->name(), city_places[i]->name());
        }

        MAP_CANVAS canvas;
        canvas.set_size(400, 300);
        const INTEGER_RECTANGLE box = displayer.bounding_box();
        // The visible area starts at (-50, -50) and reaches 50 units past the box's right edge and
        // its height.
        canvas.set_visible_area(REAL_RECTANGLE::make_from_reals(-50, -50, static_cast<float>(box.right() + 50),
                                                                static_cast<float>(box.height + 50)));
        canvas.draw_all_items(list);
        for (PLACE* p : city_places) {
            const QPoint at = canvas.to_pixel({static_cast<float>(p->position()->x()), static_cast<float>(p->position()->y())});
            // A place counts as drawn when the pixel at its position is anything but white.
            EXPECT_NE(canvas.image().pixelColor(at), QColor(Qt::white)) << p->name();
        }
    }
}

}  // namespace
