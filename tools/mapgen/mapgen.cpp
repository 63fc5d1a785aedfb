#include "tools/mapgen/mapgen.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <vector>

namespace mapgen {

namespace {

constexpr int spacing_x = 150;
constexpr int spacing_y = 110;
constexpr int margin = 90;
constexpr int jitter_x = 22;
constexpr int jitter_y = 16;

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

struct stop {
    int x = 0;
    int y = 0;
    bool land = true;
    bool station = false;
    std::string name;
    std::string description;
};

struct line_plan {
    std::string name;
    std::string type;
    std::vector<int> stops;  // cell indexes in chain order
    int thickness = 2;
    bool dashed = false;
    bool bend = false;
    rgb standard{0, 0, 0};
    std::optional<rgb> highlight;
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
const std::array<rgb, 6> tram_colors = {
    rgb{200, 40, 40}, rgb{230, 120, 20}, rgb{170, 30, 120}, rgb{210, 70, 90}, rgb{150, 60, 30}, rgb{240, 90, 60}};
const std::array<rgb, 6> bus_colors = {
    rgb{30, 140, 60}, rgb{20, 110, 170}, rgb{110, 60, 170}, rgb{40, 150, 140}, rgb{90, 120, 30}, rgb{60, 90, 160}};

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
        plan_background();
    }

    std::string xml() const;

private:
    int id(int col, int row) const { return row * s_.columns + col; }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < s_.columns && row < s_.rows; }
    bool land(int col, int row) const { return inside(col, row) && cells_[id(col, row)].land; }

    void lay_out_places();
    void plan_lines();
    void plan_background();
    void add_line(line_plan l) {
        if (l.stops.size() >= 2) lines_.push_back(std::move(l));
    }
    // Runs of consecutive land cells along a row or a column.
    std::vector<std::vector<int>> runs(bool along_row, int index) const;
    void connect_everything();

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
    std::size_t next_name = 0;
    for (int row = 0; row < s_.rows; ++row) {
        for (int col = 0; col < s_.columns; ++col) {
            stop& c = cells_[id(col, row)];
            c.land = !(row < s_.basin_rows && col >= basin_col0_ && col < basin_col0_ + s_.basin_columns);
            c.x = margin + col * spacing_x + random_.between(-jitter_x, jitter_x);
            c.y = margin + row * spacing_y + random_.between(-jitter_y, jitter_y);
            if (!c.land) continue;
            const std::size_t k = next_name++;
            c.name = names[k % names.size()];
            if (k >= names.size()) c.name += " " + std::to_string(k / names.size() + 1);
            c.station = random_.below(3) == 0;
            if (!c.station && random_.below(8) == 0) c.description = place_notes[random_.below(6)];
        }
    }
    stop& main = cells_[id(centre_col_, centre_row_)];
    main.name = "Hauptbahnhof";
    main.station = false;
    main.x = margin + centre_col_ * spacing_x;
    main.y = margin + centre_row_ * spacing_y;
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
    // Rail through the main station: across, down, and on big maps along
    // the diagonal; stops every second cell.
    const rgb rail_red{170, 30, 40};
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
        line_plan l{"S" + std::to_string(++rail_count), "rail", stops, 5, false, true, rail_red, rail_yellow};
        add_line(std::move(l));
    };
    rail_along(1, 0);
    rail_along(0, 1);
    if (s_.columns >= 12) rail_along(1, 1);

    // Trams down every third column from the centre, 4 to 8 stops a line.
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
                l.standard = tram_colors[static_cast<std::size_t>(tram_count_) % tram_colors.size()];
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
                l.standard = bus_colors[static_cast<std::size_t>(bus_count_) % bus_colors.size()];
                add_line(std::move(l));
                start = end;
            }
        }
    }
    connect_everything();

    // Metro lines (never a move) and footpaths.
    for (int m = 0; m < s_.metro_lines; ++m) {
        const int row = std::min(s_.rows - 1, centre_row_ + 2 + m);
        std::vector<int> stops;
        for (int col = m % 3; col < s_.columns; col += 3) {
            if (land(col, row)) stops.push_back(id(col, row));
        }
        add_line({"M" + std::to_string(m + 1), "metro", stops, 4, true, true, rgb{30, 60, 170}, std::nullopt});
    }
    int footpaths = 0;
    for (int row = 0; row + 1 < s_.rows; ++row) {
        for (int col = 0; col + 1 < s_.columns; ++col) {
            if (land(col, row) && land(col + 1, row + 1) && random_.below(5) == 0) {
                add_line({"Footpath " + std::to_string(++footpaths), "walking", {id(col, row), id(col + 1, row + 1)},
                          1, true, false, rgb{110, 110, 110}, std::nullopt});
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
                        l.standard = bus_colors[static_cast<std::size_t>(bus_count_) % bus_colors.size()];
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

void city_plan::plan_background() {
    const int width = 2 * margin + (s_.columns - 1) * spacing_x;
    const int height = 2 * margin + (s_.rows - 1) * spacing_y;
    background_.push_back({rgb{233, 228, 208}, {{0, 0}, {width, 0}, {width, height}, {0, height}}});

    // Old town around the main station.
    const int cx = margin + centre_col_ * spacing_x;
    const int cy = margin + centre_row_ * spacing_y;
    background_.push_back({rgb{224, 208, 188},
                           {{cx - spacing_x, cy - spacing_y / 2},
                            {cx, cy - spacing_y},
                            {cx + spacing_x, cy - spacing_y / 2},
                            {cx + spacing_x, cy + spacing_y / 2},
                            {cx, cy + spacing_y},
                            {cx - spacing_x, cy + spacing_y / 2}}});

    // The harbour basin, open to the sea at the lower edge.
    const int left = margin + basin_col0_ * spacing_x - spacing_x / 2;
    const int right = margin + (basin_col0_ + s_.basin_columns - 1) * spacing_x + spacing_x / 2;
    const int top = margin + (s_.basin_rows - 1) * spacing_y + spacing_y / 2;
    polygon water{rgb{140, 185, 225}, {{left, 0}, {left, top}}};
    const int steps = 8;
    for (int k = 1; k < steps; ++k) {
        water.corners.push_back({left + (right - left) * k / steps, top + random_.between(-12, 12)});
    }
    water.corners.push_back({right, top});
    water.corners.push_back({right, 0});
    background_.push_back(std::move(water));

    // Parks between four places, as octagons.
    const int parks = std::max(2, s_.columns * s_.rows / 36);
    for (int p = 0, tries = 0; p < parks && tries < 1000; ++tries) {
        const int col = random_.below(s_.columns - 1);
        const int row = random_.below(s_.rows - 1);
        if (!(land(col, row) && land(col + 1, row) && land(col, row + 1) && land(col + 1, row + 1))) continue;
        if (std::abs(col - centre_col_) <= 1 && std::abs(row - centre_row_) <= 1) continue;
        const int px = margin + col * spacing_x + spacing_x / 2;
        const int py = margin + row * spacing_y + spacing_y / 2;
        const int rx = 34;
        const int ry = 26;
        background_.push_back({rgb{168, 208, 150},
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
}

std::string color_element(const rgb& c, const char* indent, bool highlight) {
    return std::string(indent) + "<color red=\"" + std::to_string(c.red) + "\" green=\"" + std::to_string(c.green) +
           "\" blue=\"" + std::to_string(c.blue) + "\"" + (highlight ? " type=\"highlight\"" : "") + "/>\n";
}

std::string point_element(int x, int y, const char* indent) {
    return std::string(indent) + "<point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>\n";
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
        out += "      <place_displayer>\n";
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
            out += point_element(a.x, a.y, "        ");
            if (l.bend) {
                const long long dx = b.x - a.x;
                const long long dy = b.y - a.y;
                const int length = std::max(1, isqrt(dx * dx + dy * dy));
                const int bend = 16;
                out += point_element(static_cast<int>((a.x + b.x) / 2 - dy * bend / length),
                                     static_cast<int>((a.y + b.y) / 2 + dx * bend / length), "        ");
            }
            out += point_element(b.x, b.y, "        ");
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
