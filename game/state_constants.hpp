// STATE_CONSTANTS and MODE_CONSTANTS: the states of a game and the four
// game modes, with the attribute each one names. Used only as parents.
#pragma once

namespace nestseek {

class STATE_CONSTANTS {
public:
    static constexpr int agent_stuck = 1;
    static constexpr int agent_caught = 2;
    static constexpr int agent_escapes = 3;
    static constexpr int prepare_state = 4;
    static constexpr int play_state = 5;
    static constexpr int move_state = 6;

    // 0 until the first game is started.
    int state() const { return state_; }
    bool is_game_over() const {
        return state_ == agent_stuck || state_ == agent_caught || state_ == agent_escapes;
    }

protected:
    int state_ = 0;
};

class MODE_CONSTANTS {
public:
    static constexpr int seek_game = 1;    // computer agent, human Nestseekers
    static constexpr int escape_game = 2;  // human agent, computer Nestseekers
    static constexpr int versus_game = 3;  // human against human
    static constexpr int demo_game = 4;    // computer against computer

    int game_mode() const { return game_mode_; }

protected:
    int game_mode_ = 0;
};

}  // namespace nestseek
