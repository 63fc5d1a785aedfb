#include "tools/mapgen/mapgen.hpp"

#include <algorithm>
#include <array>
#include <map>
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
// Land and sea reach this far beyond the outermost places on every side:
// the main window centred on any place shows about 1024 x 560 map units at
// zoom 1.0, and twice as much at zoom 2.0, the farthest the buttons go.
constexpr int margin_x = 1060;
constexpr int margin_y = 600;
constexpr int far_margin_x = margin_x;
constexpr int far_margin_y = margin_y;
// Whole columns and rows are shifted a little, never single places.
constexpr int shift_x = 10;
constexpr int shift_y = 8;
// Rail and metro run beside the streets, on the side away from the names,
// far enough from the places they pass without stopping that they do not
// seem to stop there.
constexpr int beside = 28;
constexpr int ramp = 40;
// Lines that come this close to each other get colours that the eye tells
// apart.
constexpr int near_lines = 150;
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

// Colours by kind of line: rail deep, tram warm, bus green to blue, and
// light ones for the lines that are never moves. Every two colours of the
// table lie at least 24 apart in CIELAB (CIE76), so lines near each other
// only need different entries.
const std::array<rgb, 3> rail_colors = {rgb{190, 20, 50}, rgb{110, 40, 140}, rgb{120, 50, 10}};
const std::array<rgb, 5> tram_colors = {rgb{240, 130, 0}, rgb{210, 40, 150}, rgb{170, 110, 50}, rgb{225, 190, 0},
                                        rgb{255, 90, 60}};
const std::array<rgb, 6> bus_colors = {rgb{40, 150, 50}, rgb{0, 95, 70},   rgb{0, 150, 160},
                                       rgb{40, 100, 210}, rgb{140, 190, 40}, rgb{30, 40, 120}};
const std::array<rgb, 4> quiet_colors = {rgb{176, 176, 176}, rgb{230, 160, 160}, rgb{210, 180, 140},
                                         rgb{200, 160, 215}};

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

// Whether point p lies within d of the segment from a to b; integers only.
bool point_near_segment(point p, point a, point b, long long d) {
    const long long dx = b.x - a.x;
    const long long dy = b.y - a.y;
    const long long px = p.x - a.x;
    const long long py = p.y - a.y;
    const long long length2 = dx * dx + dy * dy;
    const long long dot = px * dx + py * dy;
    if (length2 == 0 || dot <= 0) return px * px + py * py <= d * d;
    if (dot >= length2) {
        const long long qx = p.x - b.x;
        const long long qy = p.y - b.y;
        return qx * qx + qy * qy <= d * d;
    }
    const long long c = px * dy - py * dx;
    return c * c <= d * d * length2;
}

int turn(point o, point a, point b) {
    const long long c = static_cast<long long>(a.x - o.x) * (b.y - o.y) - static_cast<long long>(a.y - o.y) * (b.x - o.x);
    return (c > 0) - (c < 0);
}

bool segments_near(point a, point b, point c, point d, long long distance) {
    const bool cross = turn(a, b, c) * turn(a, b, d) < 0 && turn(c, d, a) * turn(c, d, b) < 0;
    return cross || point_near_segment(a, c, d, distance) || point_near_segment(b, c, d, distance) ||
           point_near_segment(c, a, b, distance) || point_near_segment(d, a, b, distance);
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
        choose_colors();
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
    // Gives every line a colour of its kind that differs from the colours
    // of the lines near it; a footpath for which none is left is dropped.
    void choose_colors();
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
    // Rail through the main station, across and up, stopping at every
    // second place.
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
        add_line({"S" + std::to_string(++rail_count), "rail", stops, 5, false, true, {}, rail_yellow});
    };
    rail_along(1, 0);
    rail_along(0, 1);

    // Trams up every column, so that they reach every place; 4 to 8 stops
    // a line, the next line of the column starting where one ends.
    for (int col = 0; col < s_.columns; ++col) {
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
                add_line(std::move(l));
                start = end;
            }
        }
    }

    // Buses along two rows in three, the main station's among them, 3 to 5
    // stops a line. Now and then one or two places of a row are left to the
    // trams (never the main station): the next bus line starts past them.
    const int main = id(centre_col_, centre_row_);
    for (int row = 0; row < s_.rows; ++row) {
        if (row != centre_row_ && (row - centre_row_ + 3 * s_.rows) % 3 == 2) continue;
        for (const auto& run : runs(true, row)) {
            std::size_t start = 0;
            while (start + 1 < run.size()) {
                const std::size_t end =
                    std::min(run.size() - 1, start + static_cast<std::size_t>(random_.between(2, 4)));
                line_plan l;
                l.name = "Bus " + std::to_string(++bus_count_);
                l.type = "bus";
                l.stops.assign(run.begin() + static_cast<long>(start), run.begin() + static_cast<long>(end) + 1);
                add_line(std::move(l));
                start = end;
                const std::size_t next = end + 1 + static_cast<std::size_t>(random_.between(1, 2));
                bool main_left_out = false;
                for (std::size_t k = end + 1; k < next && k < run.size(); ++k) main_left_out |= run[k] == main;
                if (next + 1 < run.size() && !main_left_out && random_.below(2) == 0) start = next;
            }
        }
    }
    connect_everything();

    // Metro lines and footpaths, which are never moves: thin and light.
    // Footpaths run from north-west to south-east, away from the names.
    for (int m = 0; m < s_.metro_lines; ++m) {
        const int row = std::min(s_.rows - 1, centre_row_ + 2 + m);
        std::vector<int> stops;
        for (int col = m % 3; col < s_.columns; col += 3) {
            if (land(col, row)) stops.push_back(id(col, row));
        }
        add_line({"M" + std::to_string(m + 1), "metro", stops, 1, true, true, {}, std::nullopt});
    }
    int footpaths = 0;
    for (int row = 0; row + 1 < s_.rows; ++row) {
        for (int col = 0; col + 1 < s_.columns; ++col) {
            if (land(col, row + 1) && land(col + 1, row) && random_.below(5) == 0) {
                add_line({"Footpath " + std::to_string(++footpaths), "walking", {id(col, row + 1), id(col + 1, row)},
                          1, true, false, {}, std::nullopt});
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

// The places where rail stops are stations, drawn as boxes between the
// ends of two links that are not horizontal, one on either side. The
// other places where three kinds of transport meet are drawn as
// interchanges.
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
            if (l.type != "walking" && std::abs(dy) * 4 > std::abs(dx)) {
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
            if (l.type == "rail") {
                cells_[a].station = true;
                cells_[b].station = true;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        stop& c = cells_[i];
        if (!c.land) continue;
        c.station = c.station && c.kind != stop_kind::main_station && upper_left[i] && lower_right[i];
        if (c.kind == stop_kind::main_station) continue;
        if (c.station) {
            for (const auto& e : {*upper_left[i], *lower_right[i]}) {
                lines_[e.line].corner_ends[e.link][static_cast<std::size_t>(e.end)] = true;
            }
            continue;
        }
        if (served_by[i].size() >= 3) c.kind = stop_kind::interchange;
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

void city_plan::choose_colors() {
    // The segments of every line, found through square buckets of the
    // nearness distance: lines near each other share a bucket or touch
    // neighbouring ones.
    struct segment {
        std::size_t line;
        point a, b;
    };
    std::vector<segment> segments;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        for (std::size_t i = 0; i + 1 < lines_[k].stops.size(); ++i) {
            const std::vector<point> p = link_points(lines_[k], i);
            for (std::size_t j = 0; j + 1 < p.size(); ++j) segments.push_back({k, p[j], p[j + 1]});
        }
    }
    const auto bucket = [](int v) { return v / near_lines; };
    std::map<std::pair<int, int>, std::vector<std::size_t>> buckets;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const segment& g = segments[i];
        for (int bx = bucket(std::min(g.a.x, g.b.x)); bx <= bucket(std::max(g.a.x, g.b.x)); ++bx) {
            for (int by = bucket(std::min(g.a.y, g.b.y)); by <= bucket(std::max(g.a.y, g.b.y)); ++by) {
                buckets[{bx, by}].push_back(i);
            }
        }
    }
    std::vector<std::set<std::size_t>> near(lines_.size());
    for (const segment& g : segments) {
        for (int bx = bucket(std::min(g.a.x, g.b.x)) - 1; bx <= bucket(std::max(g.a.x, g.b.x)) + 1; ++bx) {
            for (int by = bucket(std::min(g.a.y, g.b.y)) - 1; by <= bucket(std::max(g.a.y, g.b.y)) + 1; ++by) {
                const auto found = buckets.find({bx, by});
                if (found == buckets.end()) continue;
                for (std::size_t other : found->second) {
                    const segment& h = segments[other];
                    if (h.line != g.line && !near[g.line].count(h.line) &&
                        segments_near(g.a, g.b, h.a, h.b, near_lines)) {
                        near[g.line].insert(h.line);
                        near[h.line].insert(g.line);
                    }
                }
            }
        }
    }

    // In line order, each kind taking its colours in turn; a colour that a
    // near line has is passed over.
    std::map<std::string, int> of_kind;
    std::vector<bool> colored(lines_.size(), false);
    std::vector<bool> dropped(lines_.size(), false);
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        line_plan& l = lines_[k];
        const rgb* table = quiet_colors.data();
        std::size_t size = quiet_colors.size();
        if (l.type == "rail") {
            table = rail_colors.data();
            size = rail_colors.size();
        } else if (l.type == "tram") {
            table = tram_colors.data();
            size = tram_colors.size();
        } else if (l.type == "bus") {
            table = bus_colors.data();
            size = bus_colors.size();
        }
        const auto first = static_cast<std::size_t>(of_kind[l.type]++);
        std::optional<std::size_t> best;
        std::size_t fewest = lines_.size() + 1;
        for (std::size_t t = 0; t < size && fewest > 0; ++t) {
            const rgb& c = table[(first + t) % size];
            std::size_t clashes = 0;
            for (std::size_t other : near[k]) {
                const rgb& o = lines_[other].standard;
                if (colored[other] && o.red == c.red && o.green == c.green && o.blue == c.blue) ++clashes;
            }
            if (clashes < fewest) {
                fewest = clashes;
                best = (first + t) % size;
            }
        }
        if (fewest > 0 && l.type == "walking") {
            dropped[k] = true;
            continue;
        }
        l.standard = table[*best];
        colored[k] = true;
    }
    std::vector<line_plan> kept;
    int footpaths = 0;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        if (dropped[k]) continue;
        kept.push_back(std::move(lines_[k]));
        if (kept.back().type == "walking") kept.back().name = "Footpath " + std::to_string(++footpaths);
    }
    lines_ = std::move(kept);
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
