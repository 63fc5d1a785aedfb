// VERSUS_SESSION: one "Versus" game with the other window, through the
// relay, from the connect to the end of the game. It owns the connection
// (OUR_CLIENT) and the notifiers that watch it, the phase, the game's
// number and set-up and the other side's moves that have come and wait
// for their turn. The window never waits on it: everything goes on from
// the notifiers and timers of the event loop.
//
// Phases: connecting (look-up and connect), registering (the role is
// sent, until the relay's "Halleluja"), waiting (the agent's window for a
// join, the Nestseekers' for the set-up answering theirs), starting (the
// game is being set up here; messages wait), playing, over (the relay is
// left; the object deletes itself once its last bytes are written).
//
// The other player: a "Leave" of this game ends it at once, with the
// reason the other window gives; the relay's "Gone" only names a role,
// and a stranger of that role may have gone, so the session asks the
// other player ("Here?") and ends the game when no answer comes in the
// probe patience. Moves that came before either are played out first.
// A session that ends its game before the game's own end tells the other
// window why with a "Leave" of its own; so does the agent's window that
// cannot start the game of the join it has taken, and the Nestseekers'
// window waiting for its set-up ends at a "Leave" for its join. Of the
// relay's words only its own "Down", and before the game its "Full" (both
// without `over`; every forwarded message has it), end a session.
#pragma once

#include "client/message/versus_text.hpp"
#include "client/network/our_client.hpp"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace nestseek {

class GAME;
class MESSAGE;

class VERSUS_SESSION : public QObject {
public:
    enum class phase { connecting, registering, waiting, starting, playing, over };

    // What the session asks of the window that plays.
    struct owner {
        // The game can be set up: the agent's window has been joined, the
        // Nestseekers' has its set-up (set_up).
        std::function<void()> ready;
        // A move of the other side has come.
        std::function<void()> move_came;
        // The session has ended and left the relay; the text tells the user
        // why. The session deletes itself afterwards.
        std::function<void(const std::string&)> ended;
        // The phase changed.
        std::function<void()> changed;
    };

    struct settings {
        // How long the other player has to answer "Here?".
        std::chrono::milliseconds probe_patience{2500};
        // How long a leaving session tries to write its last bytes.
        std::chrono::milliseconds farewell_patience{2000};
        // How the relay's host is looked up (the system's look-up when empty).
        OUR_CLIENT::resolver resolve;
    };

    // Messages handled in one go before the event loop gets its turn.
    static constexpr int batch = 32;

    // `known_maps`: the map files a set-up may name.
    VERSUS_SESSION(const GAME& a_game, bool an_estate_agent, std::vector<std::string> known_maps, owner an_owner,
                   settings a_settings, QObject* a_parent);
    ~VERSUS_SESSION() override;
    VERSUS_SESSION(const VERSUS_SESSION&) = delete;
    VERSUS_SESSION& operator=(const VERSUS_SESSION&) = delete;

    // Connects to the relay without waiting and registers the role.
    void begin(const std::string& a_host, int a_port);

    phase current_phase() const { return phase_; }
    bool is_estate_agent() const { return estate_agent_; }
    const char* role() const;
    const OUR_CLIENT* client() const { return client_.get(); }
    // The game of the session: the Nestseekers' window has it from the
    // set-up, the agent's from start_playing.
    const versus::setup& set_up() const { return set_up_; }
    // The agent's game for the join it answers: the map and number chosen
    // here, a new game number and a new seed.
    versus::setup agent_set_up(const std::string& a_map_file, int a_seekers) const;
    // The game has started here: the agent's window sends its set-up, and
    // what the other side sent meanwhile is read.
    void start_playing(const versus::setup& a_setup);

    // Sends this side's move of the current turn.
    void send_move(const std::string& a_place);
    // The other side's move for this turn (the place's name), when it has
    // come; none while it has not. A move waiting for another turn means
    // the games differ: the session ends.
    std::optional<std::string> remote_move();
    std::size_t moves_waiting() const { return moves_.size(); }
    // The games differ (a move that cannot be made here): the session ends,
    // `a_detail` (which turn, which player) on standard error.
    void differ(const std::string& a_detail);
    // Once the other side's last moves are made, a departure of the other
    // player that was heard ends the game.
    void settle();
    // Leaves the relay: first, when `why` is given, a "Leave" that tells the
    // other window why (for the game, or for the join of a Nestseekers'
    // window still waiting for its set-up; nothing when there is neither),
    // then `over`. No callback comes after.
    void leave(std::optional<versus::leave_reason> why);

    // The phase in words for the window's title, until the game plays.
    std::string title_line() const;
    // The same for the multiplayer dialog.
    std::string dialog_line() const;

private:
    struct waiting_move {
        long key;
        versus::move move;
    };

    void sync_watch();
    void drop_notifiers();
    void on_readable();
    void on_writable();
    void advance_connect();
    void read_messages();
    // What the relay or the other window said; one switch over the phase.
    void handle(const MESSAGE& a_message);
    void take_move(const versus::move& a_move);
    void heard_gone();
    // Whether a "Leave" is the other player's of this game.
    bool is_partners(const versus::leave& a_leave) const;
    // What the user is told when the other window has left for `a_reason`.
    std::string left_text(versus::leave_reason a_reason) const;
    // The game ends once the other side's moves are made: `a_text` for the
    // user, `why` for the other window.
    void other_player_left(const std::string& a_text, versus::leave_reason why);
    void send_text(const std::string& a_text);
    // The session ends here with `a_text` for the user; `why` goes to the
    // other window when given.
    void end_with(const std::string& a_text, std::optional<versus::leave_reason> why);
    void lost(const std::exception& a_failure);
    // The user is told why no connection could be made.
    void cannot_connect(const std::exception& a_failure);
    void go_over(std::optional<versus::leave_reason> why);
    void close_and_go();
    long turn_key(int a_round, int a_player) const;
    bool is_remote(int a_player) const;
    int remote_players() const;
    std::string other_side() const;

    const GAME& game_;
    bool estate_agent_;
    std::vector<std::string> known_maps_;
    owner owner_;
    settings settings_;
    phase phase_ = phase::connecting;
    std::string host_;
    int port_ = 0;
    std::unique_ptr<OUR_CLIENT> client_;
    std::shared_ptr<MESSAGE> message_;
    QSocketNotifier* read_notifier_ = nullptr;
    QSocketNotifier* write_notifier_ = nullptr;
    int watched_ = -1;
    OUR_CLIENT::stage watched_stage_ = OUR_CLIENT::stage::closed;
    QTimer connect_timer_;
    QTimer probe_timer_;
    QTimer farewell_timer_;
    bool reading_ = false;
    // The Nestseekers' window's join, answered by the agent's set-up.
    versus::number ticket_ = 0;
    versus::setup set_up_;
    std::deque<waiting_move> moves_;
    // The last turn the other side has moved in.
    long last_key_ = 0;
    versus::number probe_serial_ = 0;
    // The end heard while moves of the other side still wait: the text for
    // the user and the reason for the other window.
    std::optional<std::pair<std::string, versus::leave_reason>> pending_end_;
};

}  // namespace nestseek
