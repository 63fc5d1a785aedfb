/*
 * Keeps the grid in one flat vector indexed x + y * columns, with row 0 at the top, 0 for empty
 * and 1 or 2 for a player's stone. put_move drops a stone through free_cell, alternates the
 * player, redraws and calls check_game_end. check_game_end counts outward from the last stone in
 * four directions and ends the game through show_result on a run or a full board.
 */
#include "connect/board.hpp"

namespace rowfall {

// The pictures load through window_'s screen, so window_ must be declared before them. For 7 x 6
// the window is 7*50+140 by 6*50+50, i.e. 490 x 350.
BOARD::BOARD(MEDIA_KIT& kit, int columns, int rows, int stones_in_a_row)
    : window_(kit, columns * cell_pixels + 140, rows * cell_pixels + 50, false),
      stonered_(window_, stone_red_file),
      stoneblue_(window_, stone_blue_file),
      stonenone_(window_, stone_none_file),
      breite_(columns),
      hoehe_(rows),
      rowfall_(stones_in_a_row) {
    field_.assign(static_cast<std::size_t>(columns * rows + 1), 0);
    draw();
}

std::string BOARD::win_text(int player) { return "Spieler " + std::to_string(player) + " hat Gewonnen!"; }

int BOARD::free_cell(int column) const {
    int result = -1;
    // Scans the column top to bottom and keeps the last empty index. For an empty column 0 on 7 x
    // 6 it visits 0, 7, ..., 35 and returns 35.
    for (int index = column; index <= breite_ * hoehe_ - 1; index += breite_) {
        if (field_[static_cast<std::size_t>(index)] == 0) result = index;
    }
    return result;
}

void BOARD::put_move(const MOVE& move) {
    const int x = move.x;
    const int c = (x >= 0 && x < breite_) ? free_cell(x) : -1;
    if (c != -1) {
        // The player starts at 2, so the first stone is player 1's, and after that 1 and 2
        // alternate.
        aktueller_spieler_ = 3 - aktueller_spieler_;
        field_[static_cast<std::size_t>(c)] = aktueller_spieler_;
        ++stein_counter_;
        zuletzt_gesetzter_stein_x_ = x;
        // With c = 35 and x = 0 this gives row 5.
        zuletzt_gesetzter_stein_y_ = (c - x) / breite_;
    }
    // A rejected move still redraws and reruns the end check on the unchanged last stone.
    draw();
    check_game_end();
}

int BOARD::count_in_direction(int x, int y, int dx, int dy, int player, int count) const {
    // Iterative form of the recursive walk: each matching cell adds one.
    for (;;) {
        x += dx;
        y += dy;
        if (x < 0 || x >= breite_ || y < 0 || y >= hoehe_ || cell(x, y) != player) return count;
        ++count;
    }
}

void BOARD::check_game_end() {
    if (stein_counter_ == 0) return;  // no stone yet: nothing to check
    const int x = zuletzt_gesetzter_stein_x_;
    const int y = zuletzt_gesetzter_stein_y_;
    const int p = aktueller_spieler_;
    static constexpr int directions[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    bool won = false;
    for (const auto& d : directions) {
        // Both counts exclude the start cell, so the +1 adds the new stone.
        const int run = count_in_direction(x, y, -d[0], -d[1], p, 0) + count_in_direction(x, y, d[0], d[1], p, 0) + 1;
        if (run >= rowfall_) {
            won = true;
            break;
        }
    }
    // The win is tested before the full board, so a winning last stone counts as a win, not a
    // draw.
    if (won) {
        show_result(win_text(p));
    } else if (stein_counter_ == breite_ * hoehe_) {
        show_result(draw_text);
    }
}

void BOARD::show_result(const std::string& text) {
    draw();
    window_.draw_text(text, 50, 10);
    window_.flip();
    game_over_ = true;
}

void BOARD::draw() {
    const int w = stonenone_.width();
    const int h = stonenone_.height();
    window_.clear();
    for (int y = 0; y < hoehe_; ++y) {
        for (int x = 0; x < breite_; ++x) {
            const int value = cell(x, y);
            // The cell size comes from the picture, not from cell_pixels. Value 0 is empty, 2 is
            // blue and any other value is red.
            const GRAPHIC_OBJECT& picture = value == 0 ? stonenone_ : value == 2 ? stoneblue_ : stonered_;
            window_.draw_object(picture, x * w + 10, y * h + 50);
        }
    }
    window_.draw_text("Current", breite_ * w + 20, 50);
    window_.draw_object(aktueller_spieler_ == 2 ? stonered_ : stoneblue_, breite_ * w + 50, 75);
    for (int i = 1; i <= breite_; ++i) window_.draw_text(std::to_string(i), i * w - 30, 20);
    window_.flip();
}

}  // namespace rowfall
