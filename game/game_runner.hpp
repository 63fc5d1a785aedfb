// Plays a game between computer players to its end, step by step as the
// client's idle action does, without any pause: prepare (after rebuilding
// the game's text), play, move, and the players' display steps.
#pragma once

#include <functional>

namespace nestseek {

class GAME;

// Upper bound of prepare steps in one game: every player's turn of 23
// rounds and the start of round 24, with room to spare.
inline constexpr int most_prepare_steps = 24 * 9 + 9;

// The game must be started and every player a computer player. on_prepare
// sees the game right after each rebuild of its text (before the prepare
// step); the end text is made at the end. Answers the number of prepare steps.
int play_to_end(GAME& game, const std::function<void(const GAME&)>& on_prepare = {});

}  // namespace nestseek
