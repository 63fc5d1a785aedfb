// BOARD: the grid into which stones drop, the two alternating players, the
// check for a row in four directions and the draw of a full grid. It owns
// the game window and the three cell pictures and draws itself.
#pragma once

#include "connect/displayer.hpp"
#include "connect/move.hpp"

#include <string>
#include <vector>

namespace rowfall {

class BOARD {
public:
    static constexpr const char* stone_red_file = "./data/stein1.jpg";
    static constexpr const char* stone_blue_file = "./data/stein2.jpg";
    static constexpr const char* stone_none_file = "./data/leer.jpg";
    static constexpr int cell_pixels = 50;

    // make: opens the window, loads the pictures and draws the empty board.
    BOARD(MEDIA_KIT& kit, int columns, int rows, int stones_in_a_row);

    // Drops a stone into the move's column for the next player (nothing
    // when the column is full or out of range), redraws, checks the end.
    void put_move(const MOVE& move);
    void draw();
    // Lowest empty cell of the column, -1 when it is full.
    int free_cell(int column) const;
    int count_in_direction(int x, int y, int dx, int dy, int player, int count) const;
    void check_game_end();

    bool game_over() const { return game_over_; }
    int breite() const { return breite_; }
    int hoehe() const { return hoehe_; }
    int rowfall() const { return rowfall_; }
    int stein_counter() const { return stein_counter_; }
    int aktueller_spieler() const { return aktueller_spieler_; }
    int zuletzt_gesetzter_stein_x() const { return zuletzt_gesetzter_stein_x_; }
    int zuletzt_gesetzter_stein_y() const { return zuletzt_gesetzter_stein_y_; }
    const std::vector<int>& field() const { return field_; }
    int cell(int x, int y) const { return field_[static_cast<std::size_t>(x + y * breite_)]; }
    const GRAPHIC_OBJECT& stoneblue() const { return stoneblue_; }

    // "Spieler 2 hat Gewonnen!"
    static std::string win_text(int player);
    static constexpr const char* draw_text = "Unentschieden!";

private:
    void show_result(const std::string& text);

    std::vector<int> field_;
    DISPLAYER window_;
    GRAPHIC_OBJECT stonered_;
    GRAPHIC_OBJECT stoneblue_;
    GRAPHIC_OBJECT stonenone_;
    bool game_over_ = false;
    int breite_;
    int hoehe_;
    int rowfall_;
    int stein_counter_ = 0;
    int zuletzt_gesetzter_stein_x_ = 0;
    int zuletzt_gesetzter_stein_y_ = 0;
    int aktueller_spieler_ = 2;
};

}  // namespace rowfall
