#include "connect/game.hpp"

#include "connect/net.hpp"

namespace rowfall {

void HUMAN::play(const MOVE* move) {
    if (move == nullptr) return;
    game_.board().put_move(*move);
    if (NET* net = game_.network_player()) net->send_move(*move);
}

GAME::GAME(MEDIA_KIT& kit, const GAME_SETTINGS& settings) : settings_(settings) {
    board_ = std::make_unique<BOARD>(kit, columns, rows, stones_in_a_row);
    in_ = std::make_unique<INPUT>(kit);
    player1_ = std::make_unique<HUMAN>(*this);
    board_->draw();
    try {
        if (settings_.network_game) {
            auto net = std::make_unique<NET>(*this, settings_.network_server, settings_.host, settings_.port,
                                             settings_.on_listening);
            net_ = net.get();
            player2_ = std::move(net);
        } else {
            player2_ = std::make_unique<HUMAN>(*this);
        }
        turn_loop();
    } catch (const WAIT_ENDED&) {
        // Esc, the close or a quit signal while waiting for the peer: as
        // during the wait for a local move, the game ends at once (the flag
        // is still set, so the final wait returns straight away).
    }
    wait_for_end();
}

GAME::~GAME() = default;

void GAME::turn_loop() {
    // The listening side moves first; the connecting side begins by waiting.
    if (net_ != nullptr && !settings_.network_server) player2_->play(nullptr);
    while (!board_->game_over() && !in_->esc_pressed() && !abort_condition_) {
        const std::optional<int> column = wait_for_column();
        if (!column) break;
        move_ = MOVE(*column);
        player1_->play(&move_);
        // Once the game is over the peer sends nothing more.
        if (net_ != nullptr && !board_->game_over()) player2_->play(nullptr);
    }
}

std::optional<int> GAME::wait_for_column() {
    const int w = board_->stoneblue().width();
    const int h = board_->stoneblue().height();
    for (;;) {
        in_->process();
        if (in_->esc_pressed()) return std::nullopt;
        int column = -1;
        if (in_->number_pressed() && in_->pressed_number() <= board_->breite()) {
            column = in_->pressed_number() - 1;
        } else {
            const int x = in_->mouse_click_x();
            const int y = in_->mouse_click_y();
            if (50 < y && y - 50 < board_->hoehe() * h && 10 < x && x - 10 < board_->breite() * w) {
                column = (x - 10) / w;
            }
        }
        if (column < 0) continue;
        // A full column is no move in the network mode: the peer would
        // take it as a stone and the colours would swap.
        if (net_ != nullptr && board_->free_cell(column) == -1) continue;
        return column;
    }
}

void GAME::wait_for_end() {
    while (!in_->esc_pressed()) in_->process();
}

ROWFALL::ROWFALL(MEDIA_KIT& kit) { GAME game(kit, GAME_SETTINGS::standard()); }

}  // namespace rowfall
