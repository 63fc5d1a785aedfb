// MAIN_CONTROLLER: the one controller of Nestseek. It makes and owns the
// main window and the game, wires every menu item, key, tool button and
// mouse event of the map to its handlers, advances a running game one
// step at a time from an idle timer, opens maps and starts games, and
// plays the "Versus" mode through the game server with a VERSUS_SESSION
// per game.
//
// The idle timer runs only while there is something to do: not while a
// break is taken, not while a human player has still to choose, not
// after the end of the game; so an idle client burns no processor time.
#pragma once

#include "client/constants/main_window_constants.hpp"
#include "client/controller/versus_session.hpp"
#include "display/displayer_accessor.hpp"
#include "drawing/real_coordinate.hpp"
#include "game/state_constants.hpp"

#include <QDialog>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QEventLoop;

namespace nestseek {

class CITY;
class DRAWABLE_LIST;
class GAME;
class GAME_DIALOG;
class MAIN_WINDOW;
class MESSAGE_PLACE;
class MULTIPLAYER_DIALOG;
class PLAYER;

class MAIN_CONTROLLER : public QObject,
                        public MAIN_WINDOW_CONSTANTS,
                        public DISPLAYER_ACCESSOR,
                        public MODE_CONSTANTS {
public:
    static constexpr int break_pause = 50;
    static constexpr int pause_after_play = 1800;
    static constexpr int pause_after_move = 1600;
    static constexpr const char* little_map_file = "harbor_little_city.xml";
    static constexpr const char* big_map_file = "harbor_big_city.xml";
    static constexpr const char* little_city_name = "Harbor (little)";
    static constexpr const char* big_city_name = "Harbor (big)";
    static constexpr const char* not_processable_text =
        "Could not process the xml-file. Check whether the root xml tag is correct.";
    static constexpr const char* map_not_found_text = "Map file not found! Could not load ";

    // controller_initialize: the window is built and shown, the handlers
    // connected, the game made; no game runs yet.
    MAIN_CONTROLLER();
    ~MAIN_CONTROLLER() override;
    MAIN_CONTROLLER(const MAIN_CONTROLLER&) = delete;
    MAIN_CONTROLLER& operator=(const MAIN_CONTROLLER&) = delete;

    // Hook at the end of the set-up; does nothing.
    virtual void start();

    MAIN_WINDOW& main_window() const { return *main_window_; }
    GAME& game() const { return *game_; }
    bool is_break() const { return break_; }
    CITY* city() const { return city_.get(); }
    int mouse_button() const { return mouse_button_; }
    const std::optional<REAL_COORDINATE>& last_cursor_position() const { return last_cursor_position_; }
    bool idle_action_registered() const { return idle_registered_; }
    // The idle timer is armed: the game advances at the next pass.
    bool idle_action_pending() const { return idle_timer_.isActive(); }
    bool end_game_called_once() const { return end_game_called_once_; }
    bool is_closed() const { return closed_; }
    bool is_estate_agent() const { return is_estate_agent_; }
    // Versus: a game runs with the other side and its current player is
    // one of this client's (the agent, or a Nestseeker).
    bool my_turn() const;
    // Versus: the connection is there and the game runs in step with the
    // other side's.
    bool versus_playing() const;
    // Moves of the other side that the local game has not made yet.
    std::size_t remote_moves_waiting() const;
    // The Versus session under way (connecting, waiting or playing).
    VERSUS_SESSION* versus_session() const { return session_; }
    const OUR_CLIENT* client() const;
    const std::shared_ptr<DRAWABLE_LIST>& display_list() const { return display_list_; }

    // Ends the program in order: a "Versus" client says goodbye to the
    // server, the loop stops, the window goes, the event loop ends.
    void close();

    // Game pacing.
    void idle_action();
    void prepare();
    void play();
    void move();
    void sleep_and_process(int milliseconds);
    void take_a_break(bool a_value);
    void toggle_break();
    void end_game();
    void clear_game();

    // Starting a game and opening a map.
    void open_game_dialog();
    void check_game_mode();
    void start_game_after_dialog();
    void start_game();
    void open_map(const std::string& a_name);
    void open_city(const std::string& a_path);

    // Versus mode.
    void open_multiplayer_dialog();
    // Starts to connect and register, without waiting; the multiplayer
    // dialog stays open (and its Cancel drops the attempt) until the game
    // runs. False when the port was not a TCP port or the host empty (the
    // user is told, the dialog can be used again).
    bool establish_connection();
    // Once the other window is there (the agent's has been joined, the
    // Nestseekers' has the set-up): the game both play starts here, the
    // agent's window sends its set-up, and the dialog closes.
    void start_game_in_versus_mode();

    // Map interaction; buttons 1 (left) and 3 (right).
    void process_click(int x, int y, int button);
    void process_motion(int x, int y);
    void process_release();
    void process_leave_window();
    void process_mouse_wheel(int delta);
    void resize_canvas();
    REAL_COORDINATE client_to_map_coordinates(int x, int y) const;
    void move_to_center();
    void center_on_player(const PLAYER* a_player);
    void center_on_current_player();
    void toggle_name_display();
    void add_player_info_boxes();
    void display_about_dialog();

    // For tests and tools: the pauses after a play and a move step.
    void set_pauses(int after_play, int after_move);
    // For tests: the waits and the host look-up of the Versus sessions to come.
    void set_versus_settings(VERSUS_SESSION::settings a_settings) { versus_settings_ = std::move(a_settings); }
    // How messages are shown (by default a modal information box).
    void set_inform(std::function<void(const std::string&)> an_inform);
    // How a modal dialog is run (by default exec); answers its result.
    void set_dialog_runner(std::function<int(QDialog&)> a_runner);
    // The dialogs while they are open.
    GAME_DIALOG* game_dialog() const { return game_dialog_.get(); }
    MULTIPLAYER_DIALOG* multiplayer_dialog() const { return multiplayer_dialog_.get(); }

private:
    void connect_handlers();
    void arm_idle();
    void register_idle();
    void unregister_idle();
    void inform(const std::string& a_text);
    int run_dialog(QDialog& a_dialog);
    void open_chosen_map();
    // Opens the chosen map and starts the game on it, or takes a break.
    void start_on_chosen_map();
    void versus_click(const REAL_COORDINATE& a_point);
    bool is_local(const PLAYER& a_player) const;
    // Starts the game both sides play; false when it cannot start here.
    bool start_versus_game(const versus::setup& a_setup);
    // The next move of the other side for its current player, through the
    // game's selection; false when the games differ (the game has ended).
    bool take_remote_move();
    // The session leaves the relay (telling the other window `why`, when
    // given) and is no longer this window's.
    void drop_session(std::optional<versus::leave_reason> why);
    // The Versus game or attempt ends here with `a_reason` shown to the user.
    void end_versus(const std::string& a_reason);
    // The session's phase in the dialog, the title and the panes.
    void show_versus_phase();
    // What the title says while a Versus game plays.
    std::string versus_turn_line() const;
    void show_versus_turn();
    // The title: the program's name, what the Versus mode waits for, and
    // whether the game is paused.
    void update_title();
    // The player panned or zoomed: the defeat circles leave the map.
    void view_moved_by_player();

    std::unique_ptr<MAIN_WINDOW> main_window_;
    bool break_ = false;
    std::unique_ptr<GAME_DIALOG> game_dialog_;
    std::unique_ptr<MULTIPLAYER_DIALOG> multiplayer_dialog_;
    std::shared_ptr<CITY> city_;
    int mouse_button_ = 0;
    std::unique_ptr<GAME> game_;
    // A child of the controller; it deletes itself once it has left the
    // relay, so the controller only lets go of it.
    VERSUS_SESSION* session_ = nullptr;
    VERSUS_SESSION::settings versus_settings_;
    std::shared_ptr<MESSAGE_PLACE> message_ex_;
    bool is_estate_agent_ = false;
    // What the title says of the last Versus game once its session is over.
    std::string versus_line_;
    std::string versus_note_;
    bool move_called_once_ = false;
    bool play_called_once_ = false;
    bool end_game_called_once_ = false;
    // The players of the game are on the map (not cleared by a new start).
    bool players_on_map_ = false;
    // A dialog has given the game its number of Nestseekers.
    bool seekers_chosen_ = false;
    QTimer idle_timer_;
    bool idle_registered_ = false;
    // An idle pass runs (the timer stays off until it is over).
    bool in_idle_ = false;
    // Something asked for the timer during the pass.
    bool idle_wanted_ = false;
    std::optional<REAL_COORDINATE> last_cursor_position_;

    bool closed_ = false;
    int pause_after_play_ = pause_after_play;
    int pause_after_move_ = pause_after_move;
    std::function<void(const std::string&)> inform_;
    // While set, what inform would show waits here (see start_versus_game).
    std::optional<std::vector<std::string>> held_informs_;
    std::function<int(QDialog&)> dialog_runner_;
    std::vector<QEventLoop*> pauses_;
    std::shared_ptr<DRAWABLE_LIST> display_list_;
    // Cities replaced while the players of the last game still stand on
    // them; dropped once a new game has its own players.
    std::vector<std::shared_ptr<CITY>> retired_cities_;
};

// The program's root object; adds nothing.
class START : public MAIN_CONTROLLER {
public:
    void start() override;
};

}  // namespace nestseek
