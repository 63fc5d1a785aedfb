// nestseek_render: draws a city into a PNG through the map canvas, the
// way the game shows it.
//
//   nestseek_render [options] OUTPUT.png
//     --places N         size of the city made in code (default 50)
//     --seed N           variant of that city (default 7)
//     --map FILE         draw a map file instead
//     --size WxH         canvas size in pixels (default 1024x560)
//     --zoom Z           map units per pixel (default: the whole city fits)
//     --center X,Y       map point in the middle (default: the city's middle)
//     --area X1,Y1,X2,Y2 visible map area (overrides zoom and centre)
//     --background FILE  background picture (lower left corner at the origin)
//     --no-names         leave the place names out
//     --mark NAME        ring the place as a move offered to a human player
//                        (repeatable)
//     --toggle-names     after the rings, take the names off and put them
//                        back, as the name display button does
#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "display/place_displayer.hpp"
#include "drawing/map_canvas.hpp"
#include "map_source.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/place.hpp"
#include "sample_city.hpp"
#include "support/failure_trace.hpp"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace nestseek;

struct options {
    int places = 50;
    unsigned seed = 7;
    std::optional<std::string> map_file;
    int width = 1024;
    int height = 560;
    std::optional<float> zoom;
    std::optional<REAL_COORDINATE> center;
    std::optional<REAL_RECTANGLE> area;
    bool names = true;
    std::vector<std::string> marked;
    bool toggle_names = false;
    std::optional<std::string> background;
    std::string output;
};

// Splits text at separator and parses each field with strtof, requiring exactly count numbers. An
// empty field, trailing characters or a wrong count all throw invalid_argument naming what. For
// example "1024x560" with 'x' and count 2 gives {1024, 560}, while "1024x" fails on its empty
// second field.
std::vector<float> numbers(const std::string& text, char separator, std::size_t count, const std::string& what) {
    std::vector<float> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        const std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        char* rest = nullptr;
        const float value = std::strtof(field.c_str(), &rest);
        if (field.empty() || *rest != '\0') throw std::invalid_argument("bad " + what + ": " + text);
        result.push_back(value);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (result.size() != count) throw std::invalid_argument("bad " + what + ": " + text);
    return result;
}

// Walks the arguments once. Each option that takes a value consumes the next argument through
// value(), and an argument not starting with '-' is taken as the output path, so the last such one
// wins. Throws invalid_argument for a bad value, an unknown option or no output.
options read_options(const std::vector<std::string>& args) {
    options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances i past the value so the loop does not read it again as an option. An option at
        // the end of the list throws.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--places") {
            // Parsed as a float and truncated, so "50.9" gives 50 places.
            o.places = static_cast<int>(numbers(value(), ',', 1, "place count")[0]);
            if (o.places < 2 || o.places > 5000) throw std::invalid_argument("place count must lie in 2..5000");
        } else if (a == "--seed") {
            o.seed = static_cast<unsigned>(numbers(value(), ',', 1, "seed")[0]);
        } else if (a == "--map") {
            o.map_file = value();
        } else if (a == "--size") {
            const auto v = numbers(value(), 'x', 2, "size");
            o.width = static_cast<int>(v[0]);
            o.height = static_cast<int>(v[1]);
            if (o.width < 1 || o.height < 1 || o.width > 8192 || o.height > 8192)
                throw std::invalid_argument("size must lie in 1x1..8192x8192");
        } else if (a == "--zoom") {
            o.zoom = numbers(value(), ',', 1, "zoom")[0];
            // Written as a negated comparison so that a NaN zoom, which strtof accepts, is refused
            // as well.
            if (!(*o.zoom > 0.0f)) throw std::invalid_argument("zoom must be above 0");
        } else if (a == "--center") {
            const auto v = numbers(value(), ',', 2, "centre");
            o.center = REAL_COORDINATE(v[0], v[1]);
        } else if (a == "--area") {
            const auto v = numbers(value(), ',', 4, "area");
            o.area = REAL_RECTANGLE::make_from_reals(v[0], v[1], v[2], v[3]);
            // The corners are passed as given, and only a zero width or height is refused
            // afterwards.
            if (o.area->width() == 0.0f || o.area->height() == 0.0f) throw std::invalid_argument("area is empty");
        } else if (a == "--background") {
            o.background = value();
        } else if (a == "--no-names") {
            o.names = false;
        } else if (a == "--mark") {
            // Each --mark appends, so the option can be given many times.
            o.marked.push_back(value());
        } else if (a == "--toggle-names") {
            o.toggle_names = true;
        } else if (!a.empty() && a[0] == '-') {
            throw std::invalid_argument("unknown option " + a);
        } else {
            o.output = a;
        }
    }
    if (o.output.empty()) throw std::invalid_argument("no output file given");
    return o;
}

// Sets the canvas to zoom z (map units per pixel) centred on c.
void look_at(MAP_CANVAS& canvas, float z, const REAL_COORDINATE& c) {
    // Sets the canvas's zoom limits to run from half of min(z, 1) to twice max(z, 1), so z itself
    // lies inside them: z = 4 gives 0.5..8, and z = 0.2 gives 0.1..2.
    canvas.set_zoom_limits(std::min(z, 1.0f) * 0.5f, std::max(z, 1.0f) * 2.0f);
    // Zoom changes are relative, so the difference from the current factor is passed. Zooming in
    // lowers the units per pixel toward z, and zooming out raises them.
    if (z < canvas.zoom_factor()) canvas.zoom_in(canvas.zoom_factor() - z);
    else canvas.zoom_out(z - canvas.zoom_factor());
    // The centre is read after zooming, and the view is then panned on each axis by its offset
    // from c.
    const REAL_COORDINATE now = canvas.visible_area().center();
    canvas.go_left(c.x() - now.x());
    canvas.go_down(c.y() - now.y());
}

// Takes the city from the map file if one is given and builds the sample city otherwise. It builds
// the drawing into one shared list, applies names and marks, fits the canvas, draws, and saves the
// PNG. On success it prints a summary and returns 0, and it returns 1 when the PNG cannot be
// written.
int render_city(const options& o) {
    auto list = std::make_shared<DRAWABLE_LIST>();
    CITY_FACTORY builder;
    builder.set_displayer_factory(std::make_shared<CONCRETE_DISPLAYER_FACTORY>(list));
    // Both paths fill the same list: the map loader receives it directly, and the sample city
    // receives it through the builder's displayer factory.
    std::shared_ptr<CITY> mapped = o.map_file ? render::load_map_city(*o.map_file, list) : nullptr;
    // The sample city is shared with builder, which lives until this function returns, so the raw
    // pointer stays usable for everything below.
    CITY* city = mapped ? mapped.get() : sample::build_sample_city(builder, {o.places, o.seed, true});
    auto& displayer = dynamic_cast<CITY_DISPLAYER&>(support::attached(city->displayer(), "city_has_displayer"));
    if (o.background) displayer.set_background_file_name(*o.background);
    displayer.build();
    if (!o.names) displayer.hide_names();
    for (const std::string& name : o.marked) {
        // An unknown name ends the run with runtime_error, which main turns into exit status 1.
        if (!city->has_place(name)) throw std::runtime_error("no place " + name);
        auto& place = dynamic_cast<PLACE_DISPLAYER&>(
            support::attached(city->places().item(name)->displayer(), "place_has_displayer"));
        // Checking marked() first keeps a name given twice with --mark from being marked twice.
        if (!place.marked()) place.mark();
    }
    // With --no-names the toggle is skipped, because hiding and then showing would leave the names
    // shown.
    if (o.toggle_names && o.names) {
        displayer.hide_names();
        displayer.show_names();
    }

    MAP_CANVAS canvas;
    canvas.set_size(o.width, o.height);
    if (o.area) {
        canvas.set_visible_area(*o.area);
    } else {
        // Without --area the view fits the places' bounding box plus room for names, and --zoom or
        // --center replace just the fitted zoom or the fitted centre.
        const INTEGER_RECTANGLE box = displayer.bounding_box();
        // Room round the places for their names.
        const float w = static_cast<float>(box.width) + 200.0f;
        const float h = static_cast<float>(box.height) + 80.0f;
        // The larger ratio of units per pixel makes both axes fit. A 600x400 box becomes 800x480,
        // and on the default 1024x560 canvas that gives max(0.78, 0.857) = 0.857.
        const float fit = std::max(w / static_cast<float>(o.width), h / static_cast<float>(o.height));
        // Taken from the box's size alone, not its position, and shifted 40 units to the right. A
        // 600x400 box gives (340, 200).
        const REAL_COORDINATE middle(static_cast<float>(box.width) / 2.0f + 40.0f, static_cast<float>(box.height) / 2.0f);
        look_at(canvas, o.zoom.value_or(fit), o.center.value_or(middle));
    }
    canvas.draw_all_items(list);
    // The image is drawn in full before saving, and a failed save is the only error answered here
    // without an exception.
    if (!canvas.image().save(QString::fromStdString(o.output), "PNG")) {
        std::cerr << "nestseek_render: cannot write " << o.output << "\n";
        return 1;
    }
    const REAL_RECTANGLE& va = canvas.visible_area();
    std::cout << o.output << ": " << o.width << "x" << o.height << ", " << city->places().count() << " places, "
              << city->links().size() << " links, " << list->count() << " figures, visible area " << va.out() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Unless the environment already names a Qt platform, the offscreen one is used so the tool
    // can run without a display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    options o;
    try {
        // Option errors exit with 2 and print the usage text, while errors during rendering exit
        // with 1.
        o = read_options(args);
    } catch (const std::invalid_argument& e) {
        std::cerr << "nestseek_render: " << e.what() << "\n"
                  << "usage: nestseek_render [--places N] [--seed N] [--map FILE] [--size WxH] [--zoom Z]\n"
                  << "                       [--center X,Y] [--area X1,Y1,X2,Y2] [--background FILE]\n"
                  << "                       [--no-names] [--mark NAME]... [--toggle-names] OUTPUT.png\n";
        return 2;
    }
    // Only runtime_error is turned into status 1 here. Other exceptions pass on to run_program.
    return support::run_program("nestseek_render", [&] {
        try {
            return render_city(o);
        } catch (const std::runtime_error& e) {
            std::cerr << "nestseek_render: " << e.what() << "\n";
            return 1;
        }
    });
}
