// The shipped maps as the game draws them: every place name stays clear of
// the other names, of the places' figures and of the lines, both at zoom
// 1.0 and at zoom 2.0. Names are drawn at a fixed pixel size, so at zoom z
// a name covers z times its width and height in map units, growing to the
// right of and down from its upper left corner.
#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "display/line_displayer.hpp"
#include "display/place_displayer.hpp"
#include "maploader/display_processors.hpp"
#include "maploader/displayer_map_settings.hpp"
#include "maploader/map_test_support.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "support/test_paths.hpp"

using namespace nestseek;

namespace {

struct box {
    float left, right, low, high;
    bool meets(const box& o) const { return left < o.right && o.left < right && low < o.high && o.low < high; }
};

// Whether the segment from a to b comes into the box (Liang-Barsky).
bool crosses(const box& b, float ax, float ay, float bx, float by) {
    float t0 = 0.0f;
    float t1 = 1.0f;
    const float dx = bx - ax;
    const float dy = by - ay;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {ax - b.left, b.right - ax, ay - b.low, b.high - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f) return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0.0f) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    return true;
}

struct name_case {
    const char* file;
    float zoom;
};

class ShippedMapNames : public ::testing::TestWithParam<name_case> {};

}  // namespace

TEST_P(ShippedMapNames, StayClearOfNamesFiguresAndLines) {
    const float z = GetParam().zoom;
    auto list = std::make_shared<DRAWABLE_LIST>();
    auto settings = std::make_shared<DISPLAYER_MAP_SETTINGS>(list);
    const auto r = maploader_test::load_map(support::source_dir() + "/data/" + GetParam().file,
                                            std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list),
                                            [settings](CITY_PARSER& p) { XML_ADAPTOR(settings).adapt_xml_registry(&p); });
    ASSERT_FALSE(r.has_error) << r.message;
    const CITY& city = *r.city;
    auto& shown = dynamic_cast<CITY_DISPLAYER&>(*city.displayer());
    shown.build();

    struct name_box {
        std::string place;
        box area;
    };
    std::vector<name_box> names;
    std::vector<name_box> figures;
    for (const auto& [name, place] : city.places()) {
        const auto& d = dynamic_cast<const PLACE_DISPLAYER&>(*place->displayer());
        ASSERT_TRUE(d.bounding_box().has_value()) << name;
        ASSERT_NE(d.label(), nullptr) << name;
        const REAL_RECTANGLE& f = *d.bounding_box();
        figures.push_back({name, {f.left_bound(), f.right_bound(), f.lower_bound(), f.upper_bound()}});
        const REAL_COORDINATE corner = d.label()->position();
        const float w = static_cast<float>(d.label()->text_width()) * z;
        const float h = static_cast<float>(d.label()->text_height()) * z;
        names.push_back({name, {corner.x(), corner.x() + w, corner.y() - h, corner.y()}});
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t k = i + 1; k < names.size(); ++k) {
            EXPECT_FALSE(names[i].area.meets(names[k].area)) << names[i].place << " and " << names[k].place;
        }
        for (const auto& f : figures) {
            EXPECT_FALSE(names[i].area.meets(f.area)) << "the name " << names[i].place << " on " << f.place;
        }
    }
    // A line of thickness t is about 1.13 t map units wide at every zoom
    // (634 / 560 for the window's canvas height).
    std::size_t segments = 0;
    for (const LINK* l : city.links()) {
        const auto& look = dynamic_cast<const LINE_DISPLAYER&>(*l->line()->displayer());
        const float half = 0.57f * static_cast<float>(std::max(1, look.line_thickness()));
        const auto& points = *l->polypoints();
        for (std::size_t i = 0; i + 1 < points.size(); ++i, ++segments) {
            for (const auto& n : names) {
                const box wide{n.area.left - half, n.area.right + half, n.area.low - half, n.area.high + half};
                EXPECT_FALSE(crosses(wide, static_cast<float>(points[i].x()), static_cast<float>(points[i].y()),
                                     static_cast<float>(points[i + 1].x()), static_cast<float>(points[i + 1].y())))
                    << l->line()->name() << " across the name " << n.place;
            }
        }
    }
    EXPECT_GT(segments, city.links().size());
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedMapNames,
                         ::testing::Values(name_case{"harbor_little_city.xml", 1.0f},
                                           name_case{"harbor_little_city.xml", 2.0f},
                                           name_case{"harbor_big_city.xml", 1.0f},
                                           name_case{"harbor_big_city.xml", 2.0f}));
