#include "tools/mapgen/mapgen.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace mapgen {

namespace {

// Places stand on a grid of straight rows and columns, so bus and tram
// lines run straight and the names, drawn above and to the right of their
// stops, stay clear of them.
constexpr int spacing_x = 180;
constexpr int spacing_y = 120;
// Land and sea reach this far beyond the outermost places: the main window
// centred on any place at zoom 1.0 shows about 1024 x 560 map units.
constexpr int margin_x = 560;
constexpr int margin_y = 320;
// Towards east and north, where the coordinates have room, as far as the
// view reaches at zoom 2.0.
constexpr int far_margin_x = 1060;
constexpr int far_margin_y = 600;
// Whole columns and rows are shifted a little, never single places.
constexpr int shift_x = 10;
constexpr int shift_y = 8;
// Rail and metro run beside the streets, on the side away from the names.
constexpr int beside = 18;
constexpr int ramp = 40;
// A station is drawn around the ends of its links: one link towards north
// or west ends at its upper left corner, one towards south or east at its
// lower right one, the others in the middle. Only links that are not
// horizontal go to a corner, so the rows stay straight.
constexpr int station_half_width = 5;
constexpr int station_half_height = 11;

const char* const stop_picture = "../images/map_stop.png";
const char* const interchange_picture = "../images/map_interchange.png";
const char* const main_station_picture = "../images/map_main_station.png";

// splitmix64: a small, fully specified random sequence.
class random_sequence {
public:
    explicit random_sequence(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    std::uint64_t state_;
};

struct rgb {
    int red, green, blue;
};

enum class stop_kind { plain, interchange, main_station };

struct stop {
    int x = 0;
    int y = 0;
    bool land = true;
    bool station = false;
    stop_kind kind = stop_kind::plain;
    std::string name;
    std::string description;
};

struct line_plan {
    std::string name;
    std::string type;
    std::vector<int> stops;  // cell indexes in chain order
    int thickness = 2;
    bool dashed = false;
    bool beside_street = false;
    rgb standard{0, 0, 0};
    std::optional<rgb> highlight;
    // Per link: whether it ends at a station's corner at its first and at
    // its second stop.
    std::vector<std::array<bool, 2>> corner_ends{};
};

struct point {
    int x, y;
};

struct polygon {
    rgb color;
    std::vector<point> corners;
};

const std::array<const char*, 30> name_starts = {
    "Abel", "Bram", "Cor",  "Dal",  "Eld", "Fal", "Gor", "Hes", "Ivel", "Jor",  "Kess", "Lun", "Mor", "Ner", "Ols",
    "Pem",  "Rav",  "Sel",  "Tam",  "Ulm", "Vor", "Wend", "Yar", "Zel", "Ash",  "Bel",  "Cran", "Dorn", "Fen", "Gil"};
const std::array<const char*, 24> name_ends = {
    "brook", "by",   "combe", "dale",  "field", "ford", "gate", "hithe", "holm", "hurst", "key",  "ley",
    "mere",  "mouth", "ness", "quay", "row",   "stead", "ton", "wick",  "wharf", "end",  "marsh", "well"};
const std::array<const char*, 6> place_notes = {
    "Fish market on Saturdays.", "Ferry pier nearby.", "Old warehouses\nturned into flats.",
    "Market hall and\nclock tower.", "Shipyard gate.", "Park with a bandstand."};

// Rail in deep reds, metro in dark blues; trams and buses take shades of
// their family in turn, so lines that meet differ.
const std::array<rgb, 3> rail_colors = {rgb{196, 18, 48}, rgb{122, 16, 66}, rgb{222, 84, 20}};
const std::array<rgb, 3> metro_colors = {rgb{28, 52, 160}, rgb{0, 112, 192}, rgb{72, 40, 150}};

// Hue in degrees, saturation and value in percent; integer arithmetic.
rgb from_hsv(int hue, int saturation, int value) {
    hue = ((hue % 360) + 360) % 360;
    const int v = value * 255 / 100;
    const int c = v * saturation / 100;
    const int h6 = hue % 120;
    const int x = c * (60 - std::abs(h6 - 60)) / 60;
    const int m = v - c;
    int r = 0, g = 0, b = 0;
    switch (hue / 60) {
        case 0: r = c; g = x; break;
        case 1: r = x; g = c; break;
        case 2: g = c; b = x; break;
        case 3: g = x; b = c; break;
        case 4: r = x; b = c; break;
        default: r = c; b = x; break;
    }
    return {r + m, g + m, b + m};
}

// The k-th shade between two hues: steps of the golden ratio, so that
// neighbours in the sequence lie far apart.
int family_hue(int k, int from, int to) {
    return from + (k * 618 % 1000) * (to - from) / 1000;
}

rgb tram_color(int k) {
    // Oranges and magentas.
    return k % 2 == 0 ? from_hsv(family_hue(k / 2, 18, 46), 90, 88) : from_hsv(family_hue(k / 2, 300, 338), 75, 78);
}

rgb bus_color(int k) {
    // Greens, teals and light blues.
    return from_hsv(family_hue(k, 85, 205), 80, k % 2 == 0 ? 58 : 72);
}

rgb walking_color(int k) {
    const int grey = 96 + (k * 7) % 40;
    return {grey, grey, grey};
}

int isqrt(long long v) {
    long long r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<int>(r);
}

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

class city_plan {
public:
    explicit city_plan(const map_settings& s) : s_(s), random_(s.seed) {
        if (s.columns < 3 || s.rows < 3 || s.basin_rows >= s.rows / 2 || s.basin_columns >= s.columns)
            throw std::invalid_argument("grid too small for its basin");
        centre_col_ = s.columns / 2;
        centre_row_ = s.rows / 2;
        basin_col0_ = (s.columns - s.basin_columns) / 2;
        lay_out_places();
        plan_lines();
        choose_stations();
        plan_background();
    }

    std::string xml() const;

private:
    int id(int col, int row) const { return row * s_.columns + col; }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < s_.columns && row < s_.rows; }
    bool land(int col, int row) const { return inside(col, row) && cells_[id(col, row)].land; }
    int width() const { return margin_x + (s_.columns - 1) * spacing_x + far_margin_x; }
    int height() const { return margin_y + (s_.rows - 1) * spacing_y + far_margin_y; }

    void lay_out_places();
    void plan_lines();
    void choose_stations();
    void plan_background();
    void add_line(line_plan l) {
        if (l.stops.size() >= 2) lines_.push_back(std::move(l));
    }
    // Runs of consecutive land cells along a row or a column.
    std::vector<std::vector<int>> runs(bool along_row, int index) const;
    void connect_everything();
    // Where a link from cell `at` towards cell `other` ends at `at`.
    point link_end(int at, int other, bool at_corner) const;
    std::vector<point> link_points(const line_plan& l, std::size_t link) const;

    map_settings s_;
    random_sequence random_;
    int centre_col_ = 0;
    int centre_row_ = 0;
    int basin_col0_ = 0;
    std::vector<stop> cells_;
    std::vector<line_plan> lines_;
    std::vector<polygon> background_;
    int bus_count_ = 0;
    int tram_count_ = 0;
};

void city_plan::lay_out_places() {
    const int n = s_.columns * s_.rows;
    cells_.resize(static_cast<std::size_t>(n));
    std::vector<std::string> names;
    for (const char* a : name_starts) {
        for (const char* b : name_ends) names.push_back(std::string(a) + b);
    }
    for (std::size_t i = names.size() - 1; i > 0; --i) {
        std::swap(names[i], names[static_cast<std::size_t>(random_.below(static_cast<int>(i) + 1))]);
    }
    std::vector<int> column_x(static_cast<std::size_t>(s_.columns));
    std::vector<int> row_y(static_cast<std::size_t>(s_.rows));
    for (int col = 0; col < s_.columns; ++col) {
        column_x[col] = margin_x + col * spacing_x + (col == centre_col_ ? 0 : random_.between(-shift_x, shift_x));
    }
    for (int row = 0; row < s_.rows; ++row) {
        row_y[row] = margin_y + row * spacing_y + (row == centre_row_ ? 0 : random_.between(-shift_y, shift_y));
    }
    std::size_t next_name = 0;
    for (int row = 0; row < s_.rows; ++row) {
        for (int col = 0; col < s_.columns; ++col) {
            stop& c = cells_[id(col, row)];
            c.land = !(row < s_.basin_rows && col >= basin_col0_ && col < basin_col0_ + s_.basin_columns);
            c.x = column_x[col];
            c.y = row_y[row];
            if (!c.land) continue;
            const std::size_t k = next_name++;
            c.name = names[k % names.size()];
            if (k >= names.size()) c.name += " " + std::to_string(k / names.size() + 1);
        }
    }
    stop& main = cells_[id(centre_col_, centre_row_)];
    main.name = "Hauptbahnhof";
    main.kind = stop_kind::main_station;
    main.description = "Main station of the harbour city.\nRail, tram and bus lines meet here.";
}

std::vector<std::vector<int>> city_plan::runs(bool along_row, int index) const {
    std::vector<std::vector<int>> result;
    std::vector<int> current;
    const int length = along_row ? s_.columns : s_.rows;
    for (int k = 0; k < length; ++k) {
        const int col = along_row ? k : index;
        const int row = along_row ? index : k;
        if (land(col, row)) {
            current.push_back(id(col, row));
        } else if (!current.empty()) {
            result.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) result.push_back(current);
    return result;
}

void city_plan::plan_lines() {
    // Rail through the main station: across, up, and on big maps down the
    // diagonal from the north-west; stops every second cell.
    const rgb rail_yellow{255, 200, 0};
    int rail_count = 0;
    auto rail_along = [&](int step_col, int step_row) {
        std::vector<int> stops;
        int col = centre_col_;
        int row = centre_row_;
        while (land(col - 2 * step_col, row - 2 * step_row)) {
            col -= 2 * step_col;
            row -= 2 * step_row;
        }
        for (; land(col, row); col += 2 * step_col, row += 2 * step_row) stops.push_back(id(col, row));
        const rgb color = rail_colors[static_cast<std::size_t>(rail_count) % rail_colors.size()];
        line_plan l{"S" + std::to_string(++rail_count), "rail", stops, 5, false, true, color, rail_yellow};
        add_line(std::move(l));
    };
    rail_along(1, 0);
    rail_along(0, 1);
    if (s_.columns >= 12) rail_along(1, -1);

    // Trams up every third column from the centre, 4 to 8 stops a line.
    for (int col = centre_col_ % 3; col < s_.columns; col += 3) {
        for (const auto& run : runs(false, col)) {
            if (run.size() < 3) continue;
            std::size_t start = 0;
            while (start + 1 < run.size()) {
                std::size_t end = std::min(run.size() - 1, start + static_cast<std::size_t>(random_.between(3, 7)));
                if (run.size() - 1 - end < 2) end = run.size() - 1;
                line_plan l;
                l.name = "Tram " + std::to_string(++tram_count_);
                l.type = "tram";
                l.stops.assign(run.begin() + static_cast<long>(start), run.begin() + static_cast<long>(end) + 1);
                l.thickness = 3;
                l.standard = tram_color(tram_count_ - 1);
                add_line(std::move(l));
                start = end;
            }
        }
    }

    // Buses along every row, 4 to 7 stops a line.
    for (int row = 0; row < s_.rows; ++row) {
        for (const auto& run : runs(true, row)) {
            std::size_t start = 0;
            while (start + 1 < run.size()) {
                const std::size_t end =
                    std::min(run.size() - 1, start + static_cast<std::size_t>(random_.between(3, 6)));
                line_plan l;
                l.name = "Bus " + std::to_string(++bus_count_);
                l.type = "bus";
                l.stops.assign(run.begin() + static_cast<long>(start), run.begin() + static_cast<long>(end) + 1);
                l.thickness = 2;
                l.standard = bus_color(bus_count_ - 1);
                add_line(std::move(l));
                start = end;
            }
        }
    }
    connect_everything();

    // Metro lines (never a move) and footpaths. Footpaths run from north-west
    // to south-east, away from the names.
    for (int m = 0; m < s_.metro_lines; ++m) {
        const int row = std::min(s_.rows - 1, centre_row_ + 2 + m);
        std::vector<int> stops;
        for (int col = m % 3; col < s_.columns; col += 3) {
            if (land(col, row)) stops.push_back(id(col, row));
        }
        const rgb color = m < static_cast<int>(metro_colors.size())
                              ? metro_colors[static_cast<std::size_t>(m)]
                              : from_hsv(family_hue(m, 205, 250), 80, 70);
        add_line({"M" + std::to_string(m + 1), "metro", stops, 4, true, true, color, std::nullopt});
    }
    int footpaths = 0;
    for (int row = 0; row + 1 < s_.rows; ++row) {
        for (int col = 0; col + 1 < s_.columns; ++col) {
            if (land(col, row + 1) && land(col + 1, row) && random_.below(5) == 0) {
                add_line({"Footpath " + std::to_string(footpaths + 1), "walking", {id(col, row + 1), id(col + 1, row)},
                          1, true, false, walking_color(footpaths), std::nullopt});
                ++footpaths;
            }
        }
    }
}

// Joins every group of places that rail, tram and bus do not yet connect
// to the main station's group with a two-stop bus line to a neighbour.
void city_plan::connect_everything() {
    const int n = static_cast<int>(cells_.size());
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    for (const line_plan& l : lines_) {
        for (std::size_t i = 0; i + 1 < l.stops.size(); ++i) parent[find(l.stops[i])] = find(l.stops[i + 1]);
    }
    const int main = id(centre_col_, centre_row_);
    for (bool changed = true; changed;) {
        changed = false;
        for (int row = 0; row < s_.rows && !changed; ++row) {
            for (int col = 0; col < s_.columns && !changed; ++col) {
                if (!land(col, row) || find(id(col, row)) == find(main)) continue;
                const std::array<std::array<int, 2>, 4> around = {{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
                for (const auto& d : around) {
                    if (land(col + d[0], row + d[1]) && find(id(col + d[0], row + d[1])) == find(main)) {
                        line_plan l;
                        l.name = "Bus " + std::to_string(++bus_count_);
                        l.type = "bus";
                        l.stops = {id(col + d[0], row + d[1]), id(col, row)};
                        l.standard = bus_color(bus_count_ - 1);
                        parent[find(id(col, row))] = find(main);
                        add_line(std::move(l));
                        changed = true;
                        break;
                    }
                }
            }
        }
    }
}

// Stations are chosen among the places that have a link which is not
// horizontal on either side: two in three of them. The other places where
// two kinds of transport meet are drawn as interchanges.
void city_plan::choose_stations() {
    const std::size_t n = cells_.size();
    struct end_ref {
        std::size_t line, link;
        int end;
        bool diagonal;  // preferred: it reaches the corner without a kink
    };
    std::vector<std::optional<end_ref>> upper_left(n), lower_right(n);
    std::vector<std::set<std::string>> served_by(n);
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        line_plan& l = lines_[k];
        l.corner_ends.assign(l.stops.size() - 1, {false, false});
        for (std::size_t i = 0; i + 1 < l.stops.size(); ++i) {
            const auto a = static_cast<std::size_t>(l.stops[i]);
            const auto b = static_cast<std::size_t>(l.stops[i + 1]);
            const int dx = cells_[b].x - cells_[a].x;
            const int dy = cells_[b].y - cells_[a].y;
            if (std::abs(dy) * 4 > std::abs(dx)) {
                const bool a_to_east_or_south = dx - dy > 0;
                const bool diagonal = std::abs(dx) * 4 > std::abs(dy);
                auto& at_a = a_to_east_or_south ? lower_right[a] : upper_left[a];
                auto& at_b = a_to_east_or_south ? upper_left[b] : lower_right[b];
                if (!at_a || (diagonal && !at_a->diagonal)) at_a = end_ref{k, i, 0, diagonal};
                if (!at_b || (diagonal && !at_b->diagonal)) at_b = end_ref{k, i, 1, diagonal};
            }
            if (l.type != "walking") {
                served_by[a].insert(l.type);
                served_by[b].insert(l.type);
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        stop& c = cells_[i];
        if (!c.land || c.kind == stop_kind::main_station) continue;
        c.station = random_.below(3) != 0 && upper_left[i] && lower_right[i];
        if (c.station) {
            for (const auto& e : {*upper_left[i], *lower_right[i]}) {
                lines_[e.line].corner_ends[e.link][static_cast<std::size_t>(e.end)] = true;
            }
            continue;
        }
        if (served_by[i].size() >= 2) c.kind = stop_kind::interchange;
        if (random_.below(8) == 0) c.description = place_notes[random_.below(6)];
    }
}

void city_plan::plan_background() {
    const int w = width();
    const int h = height();
    background_.push_back({rgb{233, 228, 208}, {{0, 0}, {w, 0}, {w, h}, {0, h}}});

    // Woods and meadows beyond the town, in turn to the west, the east and
    // the north of it.
    const int woods = 4 + s_.columns * s_.rows / 20;
    const int east = w - far_margin_x;
    const int north = h - far_margin_y;
    for (int k = 0; k < woods; ++k) {
        int px = 0;
        int py = 0;
        switch (k % 3) {
            case 0:
                px = margin_x / 2;
                py = random_.between(margin_y, north);
                break;
            case 1:
                px = random_.between(east + margin_x / 2, w - 200);
                py = random_.between(margin_y, h - 200);
                break;
            default:
                px = random_.between(margin_x, east);
                py = random_.between(north + margin_y / 2, h - 200);
                break;
        }
        const int rx = random_.between(90, 150);
        const int ry = random_.between(60, 100);
        polygon wood{k % 2 == 0 ? rgb{200, 222, 182} : rgb{188, 216, 170}, {}};
        const std::array<std::array<int, 2>, 10> shape = {
            {{1000, 0}, {810, 590}, {310, 950}, {-310, 950}, {-810, 590}, {-1000, 0}, {-810, -590}, {-310, -950},
             {310, -950}, {810, -590}}};
        for (const auto& s : shape) {
            const int wobble = random_.between(85, 115);
            wood.corners.push_back({px + s[0] * rx / 1000 * wobble / 100, py + s[1] * ry / 1000 * wobble / 100});
        }
        background_.push_back(std::move(wood));
    }

    // Old town around the main station.
    const int cx = cells_[id(centre_col_, centre_row_)].x;
    const int cy = cells_[id(centre_col_, centre_row_)].y;
    background_.push_back({rgb{228, 214, 194},
                           {{cx - spacing_x * 3 / 2, cy - spacing_y / 2},
                            {cx - spacing_x / 2, cy - spacing_y * 3 / 2},
                            {cx + spacing_x / 2, cy - spacing_y * 3 / 2},
                            {cx + spacing_x * 3 / 2, cy - spacing_y / 2},
                            {cx + spacing_x * 3 / 2, cy + spacing_y / 2},
                            {cx + spacing_x / 2, cy + spacing_y * 3 / 2},
                            {cx - spacing_x / 2, cy + spacing_y * 3 / 2},
                            {cx - spacing_x * 3 / 2, cy + spacing_y / 2}}});

    // The sea along the lower edge, with a gently wavy shore.
    const rgb water_color{140, 185, 225};
    const int shore = margin_y - spacing_y;
    polygon sea{water_color, {{0, 0}, {w, 0}}};
    const int shore_steps = 24;
    for (int k = shore_steps; k >= 0; --k) sea.corners.push_back({w * k / shore_steps, shore + random_.between(-14, 14)});
    background_.push_back(std::move(sea));

    // The harbour basin, open to the sea.
    const int left = margin_x + basin_col0_ * spacing_x - spacing_x / 2;
    const int right = margin_x + (basin_col0_ + s_.basin_columns - 1) * spacing_x + spacing_x / 2;
    const int top = margin_y + (s_.basin_rows - 1) * spacing_y + spacing_y / 2;
    polygon water{water_color, {{left, shore - 30}, {left, top}}};
    const int steps = 8;
    for (int k = 1; k < steps; ++k) {
        water.corners.push_back({left + (right - left) * k / steps, top + random_.between(-12, 12)});
    }
    water.corners.push_back({right, top});
    water.corners.push_back({right, shore - 30});
    background_.push_back(std::move(water));

    // Parks between four places, as octagons.
    const int parks = std::max(2, s_.columns * s_.rows / 36);
    for (int p = 0, tries = 0; p < parks && tries < 1000; ++tries) {
        const int col = random_.below(s_.columns - 1);
        const int row = random_.below(s_.rows - 1);
        if (!(land(col, row) && land(col + 1, row) && land(col, row + 1) && land(col + 1, row + 1))) continue;
        if (std::abs(col - centre_col_) <= 1 && std::abs(row - centre_row_) <= 1) continue;
        const int px = (cells_[id(col, row)].x + cells_[id(col + 1, row)].x) / 2;
        const int py = (cells_[id(col, row)].y + cells_[id(col, row + 1)].y) / 2;
        const int rx = 40;
        const int ry = 24;
        background_.push_back({rgb{172, 210, 152},
                               {{px - rx, py - ry / 2},
                                {px - rx / 2, py - ry},
                                {px + rx / 2, py - ry},
                                {px + rx, py - ry / 2},
                                {px + rx, py + ry / 2},
                                {px + rx / 2, py + ry},
                                {px - rx / 2, py + ry},
                                {px - rx, py + ry / 2}}});
        ++p;
    }

    // A dark rim under every station: the station's light box is drawn
    // above the lines, the rim below them.
    const std::array<std::array<int, 2>, 7> half_circle = {
        {{1000, 0}, {866, 500}, {500, 866}, {0, 1000}, {-500, 866}, {-866, 500}, {-1000, 0}}};
    for (const stop& c : cells_) {
        if (!c.land || !c.station) continue;
        const int r = station_half_width + 3 + 3;
        const int straight = station_half_height - station_half_width;
        polygon rim{rgb{40, 44, 48}, {}};
        for (const auto& q : half_circle) rim.corners.push_back({c.x + q[0] * r / 1000, c.y + straight + q[1] * r / 1000});
        for (const auto& q : half_circle) rim.corners.push_back({c.x - q[0] * r / 1000, c.y - straight - q[1] * r / 1000});
        background_.push_back(std::move(rim));
    }
}

point city_plan::link_end(int at, int other, bool at_corner) const {
    const stop& a = cells_[static_cast<std::size_t>(at)];
    const stop& b = cells_[static_cast<std::size_t>(other)];
    if (!at_corner) return {a.x, a.y};
    const bool east_or_south = (b.x - a.x) - (b.y - a.y) > 0;
    return east_or_south ? point{a.x + station_half_width, a.y - station_half_height}
                         : point{a.x - station_half_width, a.y + station_half_height};
}

std::vector<point> city_plan::link_points(const line_plan& l, std::size_t link) const {
    const int from = l.stops[link];
    const int to = l.stops[link + 1];
    const point a = link_end(from, to, l.corner_ends[link][0]);
    const point b = link_end(to, from, l.corner_ends[link][1]);
    if (!l.beside_street) return {a, b};
    // Away from the street by `beside`, on the side below or left of it.
    const long long dx = b.x - a.x;
    const long long dy = b.y - a.y;
    const long long length = std::max(1, isqrt(dx * dx + dy * dy));
    long long side_x = dy;
    long long side_y = -dx;
    if (side_x + side_y > 0) {
        side_x = -side_x;
        side_y = -side_y;
    }
    const auto along = [&](long long d, long long s) { return static_cast<int>((d * ramp + s * beside) / length); };
    if (std::abs(dx) * 4 > std::abs(dy) && std::abs(dy) * 4 > std::abs(dx)) {
        // No street runs along a diagonal: one bend past the cell halfway.
        const int col = (from % s_.columns + to % s_.columns) / 2;
        const int row = (from / s_.columns + to / s_.columns) / 2;
        const stop& half = cells_[static_cast<std::size_t>(id(col, row))];
        return {a,
                {static_cast<int>(half.x + side_x * (beside - 2) / length),
                 static_cast<int>(half.y + side_y * (beside - 2) / length)},
                b};
    }
    return {a,
            {a.x + along(dx, side_x), a.y + along(dy, side_y)},
            {b.x - along(dx, -side_x), b.y - along(dy, -side_y)},
            b};
}

std::string color_element(const rgb& c, const char* indent, bool highlight) {
    return std::string(indent) + "<color red=\"" + std::to_string(c.red) + "\" green=\"" + std::to_string(c.green) +
           "\" blue=\"" + std::to_string(c.blue) + "\"" + (highlight ? " type=\"highlight\"" : "") + "/>\n";
}

std::string point_element(int x, int y, const char* indent) {
    return std::string(indent) + "<point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>\n";
}

const char* picture_of(stop_kind kind) {
    switch (kind) {
        case stop_kind::main_station: return main_station_picture;
        case stop_kind::interchange: return interchange_picture;
        default: return stop_picture;
    }
}

std::string city_plan::xml() const {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<!-- Made by tools/mapgen; regenerate instead of editing. -->\n";
    out += "<city name=\"" + escaped(s_.city_name) + "\">\n";
    out += "  <places>\n";
    for (const stop& c : cells_) {
        if (!c.land) continue;
        if (c.station) {
            out += "    <station name=\"" + escaped(c.name) + "\"/>\n";
            continue;
        }
        out += "    <place name=\"" + escaped(c.name) + "\">\n";
        if (!c.description.empty()) {
            out += "      <description>\n";
            std::size_t start = 0;
            while (start <= c.description.size()) {
                std::size_t end = c.description.find('\n', start);
                if (end == std::string::npos) end = c.description.size();
                out += "        " + escaped(c.description.substr(start, end - start)) + "\n";
                start = end + 1;
            }
            out += "      </description>\n";
        }
        out += "      <place_displayer file=\"" + std::string(picture_of(c.kind)) + "\">\n";
        out += point_element(c.x, c.y, "        ");
        out += "      </place_displayer>\n";
        out += "    </place>\n";
    }
    out += "  </places>\n";
    out += "  <lines>\n";
    for (const line_plan& l : lines_) {
        out += "    <line name=\"" + escaped(l.name) + "\" type=\"" + l.type + "\">\n";
        out += "      <line_displayer thickness=\"" + std::to_string(l.thickness) + "\"" +
               (l.dashed ? " dashed=\"dashed\"" : "") + ">\n";
        out += color_element(l.standard, "        ", false);
        if (l.highlight) out += color_element(*l.highlight, "        ", true);
        out += "      </line_displayer>\n";
        for (std::size_t i = 0; i + 1 < l.stops.size(); ++i) {
            const stop& a = cells_[static_cast<std::size_t>(l.stops[i])];
            const stop& b = cells_[static_cast<std::size_t>(l.stops[i + 1])];
            out += "      <link from=\"" + escaped(a.name) + "\" to=\"" + escaped(b.name) +
                   "\" direction=\"undirected\">\n";
            for (const point& p : link_points(l, i)) out += point_element(p.x, p.y, "        ");
            out += "      </link>\n";
        }
        out += "    </line>\n";
    }
    out += "  </lines>\n";
    out += "  <background>\n";
    for (const polygon& p : background_) {
        out += "    <polygon>\n";
        out += color_element(p.color, "      ", false);
        for (const point& c : p.corners) out += point_element(c.x, c.y, "      ");
        out += "    </polygon>\n";
    }
    out += "  </background>\n";
    out += "</city>\n";
    return out;
}

}  // namespace

map_settings little_map() {
    map_settings s;
    s.city_name = "Harbor (little)";
    s.columns = 8;
    s.rows = 7;
    s.basin_columns = 3;
    s.basin_rows = 2;
    s.metro_lines = 1;
    s.seed = 20261217;
    return s;
}

map_settings big_map() {
    map_settings s;
    s.city_name = "Harbor (big)";
    s.columns = 15;
    s.rows = 12;
    s.basin_columns = 5;
    s.basin_rows = 3;
    s.metro_lines = 2;
    s.seed = 17122026;
    return s;
}

map_settings grid_map(int columns, int rows) {
    map_settings s;
    s.city_name = "Harbor (" + std::to_string(columns) + " x " + std::to_string(rows) + ")";
    s.columns = columns;
    s.rows = rows;
    s.basin_columns = std::max(1, columns / 3);
    s.basin_rows = std::max(1, rows / 4);
    s.metro_lines = std::max(1, rows / 6);
    s.seed = 42;
    return s;
}

std::string generate_map(const map_settings& settings) {
    return city_plan(settings).xml();
}

}  // namespace mapgen
