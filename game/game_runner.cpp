/*
 * Drives a started game of computer players to its end, with no pause between steps. Each pass of
 * the loop checks the state and runs whichever of prepare, play and move applies, wrapped in the
 * game's and the players' display steps. One pass can run all three, since each step hands on the
 * state the next one needs.
 */
#include "game/game_runner.hpp"

#include "game/game.hpp"
#include "game/player.hpp"
#include "game/player_displayer.hpp"
#include "support/contracts.hpp"

namespace nestseek {

int play_to_end(GAME& game, const std::function<void(const GAME&)>& on_prepare) {
    support::require(!game.players().empty(), "game_started");
    for (const auto& p : game.players()) support::require(p->brain().is_computer(), "computer_players_only");
    int prepares = 0;
    while (!game.is_game_over()) {
        // The counter keeps a broken game from looping forever: going over most_prepare_steps
        // fails the check.
        support::check(prepares <= most_prepare_steps, "game_ends");
        if (game.state() == GAME::prepare_state) {
            game.display_before_prepare();
            if (on_prepare) on_prepare(game);
            game.current_player()->displayer().display_before_prepare();
            game.prepare();
            ++prepares;
        }
        if (game.state() == GAME::play_state) {
            game.current_player()->displayer().display_before_move();
            game.play();
            // A computer player always picks its move in play, so the state must now be
            // move_state.
            support::check(game.state() == GAME::move_state, "computer_chose");
        }
        if (game.state() == GAME::move_state) {
            game.move();
            // The player whose turn just ended, which after a catch is the catcher, gets the
            // after-move display, since move may already have handed the turn on.
            game.last_player()->displayer().display_after_move();
        }
    }
    game.display_end_game();
    for (const auto& p : game.players()) p->displayer().clear_markings();
    return prepares;
}

}  // namespace nestseek
