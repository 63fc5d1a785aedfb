// GAME: sets up the board, the input and the two players and runs the
// whole game in its creation routine. PLAYER, HUMAN: the players.
// ROWFALL: the program's root.
#pragma once

#include "connect/board.hpp"
#include "connect/input.hpp"
#include "connect/media.hpp"
#include "connect/move.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The network settings come from the build (see connect/CMakeLists.txt).
#ifndef ROWFALL_NETWORK_GAME
#define ROWFALL_NETWORK_GAME 0
#endif
#ifndef ROWFALL_NETWORK_SERVER
#define ROWFALL_NETWORK_SERVER 0
#endif
#ifndef ROWFALL_NETWORK_HOST
#define ROWFALL_NETWORK_HOST "127.0.0.1"
#endif
#ifndef ROWFALL_NETWORK_PORT
#define ROWFALL_NETWORK_PORT 15000
#endif

namespace rowfall {

class GAME;
class NET;

class PLAYER {
public:
    explicit PLAYER(GAME& a_game) : game_(a_game) {}
    virtual ~PLAYER() = default;
    // The move may be void (the network player ignores it).
    virtual void play(const MOVE* move) = 0;

protected:
    GAME& game_;
};

class HUMAN : public PLAYER {
public:
    // make
    explicit HUMAN(GAME& a_game) : PLAYER(a_game) {}
    void play(const MOVE* move) override;
};

// How a game is played; the program uses standard(), tests choose.
struct GAME_SETTINGS {
    bool network_game = false;
    bool network_server = false;
    std::string host = "127.0.0.1";
    std::uint16_t port = 15000;
    // Called by the listening side once it listens, with its port (tests
    // listen on port 0 and hand the chosen port to the other side).
    std::function<void(std::uint16_t)> on_listening;

    // The settings the program was built with.
    static GAME_SETTINGS standard();
};

class GAME {
public:
    // Constant settings of the program, chosen when it is built.
    static constexpr bool network_game = ROWFALL_NETWORK_GAME != 0;
    static constexpr bool network_server = ROWFALL_NETWORK_SERVER != 0;
    static constexpr const char* network_host = ROWFALL_NETWORK_HOST;
    static constexpr std::uint16_t network_port = ROWFALL_NETWORK_PORT;
    static_assert(ROWFALL_NETWORK_PORT > 0 && ROWFALL_NETWORK_PORT <= 65535, "the port is 1 to 65535");

    static constexpr int columns = 7;
    static constexpr int rows = 6;
    static constexpr int stones_in_a_row = 4;

    // make: the whole game, up to Esc or the window's close.
    GAME(MEDIA_KIT& kit, const GAME_SETTINGS& settings);
    ~GAME();

    BOARD& board() { return *board_; }
    INPUT& in() { return *in_; }
    const MOVE& move() const { return move_; }
    bool is_network_game() const { return settings_.network_game; }
    // The network player, null without the network mode.
    NET* network_player() const { return net_; }

private:
    void turn_loop();
    // Polling passes until a column is chosen; none after Esc or close.
    std::optional<int> wait_for_column();
    void wait_for_end();

    GAME_SETTINGS settings_;
    std::unique_ptr<INPUT> in_;
    MOVE move_;
    std::unique_ptr<BOARD> board_;
    std::unique_ptr<PLAYER> player1_;
    std::unique_ptr<PLAYER> player2_;
    NET* net_ = nullptr;
    bool abort_condition_ = false;
};

inline GAME_SETTINGS GAME_SETTINGS::standard() {
    GAME_SETTINGS settings;
    settings.network_game = GAME::network_game;
    settings.network_server = GAME::network_server;
    settings.host = GAME::network_host;
    settings.port = GAME::network_port;
    return settings;
}

class ROWFALL {
public:
    // make: plays one game with the program's settings.
    explicit ROWFALL(MEDIA_KIT& kit);
};

}  // namespace rowfall
