/*
 * Connects the main window, the game and an optional Versus network session, and drives the game
 * one step at a time from a zero-interval idle timer. Mouse, wheel, shortcut and menu signals feed
 * methods that select places, pan and zoom the map, take breaks, or open the game and multiplayer
 * dialogs. Each idle pass runs prepare, play and move in turn, may pause in a nested event loop,
 * and re-arms the timer only while the game can advance without a click. The flags in_idle_,
 * idle_wanted_, break_, closed_ and idle_registered_ decide together when the timer may run. In
 * Versus mode the session's callbacks start the game, wake the timer when a remote move arrives,
 * and end the game when the connection ends.
 */
#include "client/controller/main_controller.hpp"

#include "client/controller/versus_session.hpp"

#include "client/window/about_dialog.hpp"
#include "client/window/game_dialog.hpp"
#include "client/message/message_place.hpp"
#include "client/message/versus_text.hpp"
#include "client/network/our_client.hpp"
#include "protocol/printable.hpp"
#include "protocol/relay_texts.hpp"
#include "client/window/main_window.hpp"
#include "client/window/multiplayer_dialog.hpp"
#include "display/city_displayer.hpp"
#include "display/concrete_displayer_factory.hpp"
#include "drawing/drawable_list.hpp"
#include "drawing/map_canvas.hpp"
#include "game/brain.hpp"
#include "game/game.hpp"
#include "game/map/map_player_figures.hpp"
#include "game/player.hpp"
#include "game/player_displayer.hpp"
#include "maploader/displayer_map_settings.hpp"
#include "maploader/map_file.hpp"
#include "model/city.hpp"
#include "model/coordinate.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <utility>
#include <variant>

namespace nestseek {

namespace {

// Maps Qt buttons to the numbers the click and drag code tests: left 1, middle 2, right 3, any
// other 0.
int button_number(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::MiddleButton: return 2;
        case Qt::RightButton: return 3;
        default: return 0;
    }
}

// Halves away from zero, after the product was taken in single precision.
float round_half_away(double v) {
    // For example 2.5 becomes 3.0 and -2.5 becomes -3.0, while 2.4 becomes 2.0.
    const double a = std::floor(std::fabs(v) + 0.5);
    return static_cast<float>(v < 0 ? -a : a);
}

// A brain counts as a computer when its class name starts with "BOT"; substr is safe on names
// shorter than three characters.
bool is_computer_brain(const PLAYER& p) { return p.brain().class_name().substr(0, 3) == "BOT"; }

}  // namespace

// The window is shown and its signals connected before the game exists, so handlers must not run
// before game_ is set; the player figures factory draws into the shared display list and the
// window's canvas.
MAIN_CONTROLLER::MAIN_CONTROLLER() : display_list_(std::make_shared<DRAWABLE_LIST>()) {
    mouse_button_ = 0;
    main_window_ = std::make_unique<MAIN_WINDOW>();
    main_window_->show();
    connect_handlers();
    main_window_->selection_button()->click();
    // An interval of zero fires whenever the event loop has nothing else to do, which is what
    // paces the game.
    idle_timer_.setInterval(0);
    connect(&idle_timer_, &QTimer::timeout, this, [this] { idle_action(); });
    game_ = std::make_unique<GAME>();
    game_->set_player_figures_factory(
        std::make_shared<MAP_PLAYER_FIGURES_FACTORY>(display_list_, main_window_->canvas(),
                                                     MAIN_WINDOW_CONSTANTS::image_directory(),
                                                     MAIN_WINDOW_CONSTANTS::image_extension()));
    resize_canvas();
    start();
}

MAIN_CONTROLLER::~MAIN_CONTROLLER() {
    idle_timer_.stop();
    // session_ is a raw pointer deleted here; it is nulled first so nothing reached during
    // deletion sees a dangling session.
    delete std::exchange(session_, nullptr);
    multiplayer_dialog_.reset();
    game_dialog_.reset();
    // The players' figures go before the city they stand on.
    game_.reset();
}

void MAIN_CONTROLLER::start() {}

void START::start() {}

void MAIN_CONTROLLER::connect_handlers() {
    MAIN_WINDOW& w = *main_window_;
    connect(&w, &MAIN_WINDOW::close_requested, this, [this] { close(); });
    connect(w.file_close_item(), &QAction::triggered, this, [this] { close(); });
    connect(w.file_start_item(), &QAction::triggered, this, [this] { open_game_dialog(); });
    connect(w.file_break_item(), &QAction::triggered, this, [this] { toggle_break(); });
    // The shortcuts are children of the window, which owns and deletes them.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), &w);
    connect(enter, &QShortcut::activated, this, [this] { open_game_dialog(); });
    auto* keypad_enter = new QShortcut(QKeySequence(Qt::Key_Enter), &w);
    connect(keypad_enter, &QShortcut::activated, this, [this] { open_game_dialog(); });
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), &w);
    connect(space, &QShortcut::activated, this, [this] { toggle_break(); });
    // The window's zoom buttons zoom the map themselves.
    connect(w.zoom_in_button(), &QToolButton::clicked, this, [this] { view_moved_by_player(); });
    connect(w.zoom_out_button(), &QToolButton::clicked, this, [this] { view_moved_by_player(); });
    connect(w.center_button(), &QToolButton::clicked, this, [this] { center_on_current_player(); });
    connect(w.name_display_button(), &QToolButton::clicked, this, [this] { toggle_name_display(); });
    MAP_CANVAS* c = w.canvas();
    connect(c, &CANVAS::wheel_turned, this, [this](QWheelEvent* e) {
        // One wheel notch is usually 120 units: 240 gives 2 steps, and a fine-grained delta such
        // as 60 would give 0, so it becomes one step in its direction.
        int steps = e->angleDelta().y() / 120;
        if (steps == 0 && e->angleDelta().y() != 0) steps = e->angleDelta().y() > 0 ? 1 : -1;
        process_mouse_wheel(steps);
    });
    connect(c, &CANVAS::mouse_pressed, this, [this](QMouseEvent* e) {
        // Pixel positions are truncated to whole pixels before being turned into map coordinates.
        process_click(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()), button_number(e->button()));
    });
    connect(c, &CANVAS::mouse_moved, this, [this](QMouseEvent* e) {
        process_motion(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
    });
    connect(c, &CANVAS::mouse_released, this, [this](QMouseEvent*) { process_release(); });
    connect(&w, &MAIN_WINDOW::pointer_left, this, [this] { process_leave_window(); });
    connect(&w, &MAIN_WINDOW::viewport_resized, this, [this] { resize_canvas(); });
    connect(w.help_about_item(), &QAction::triggered, this, [this] { display_about_dialog(); });
}

void MAIN_CONTROLLER::close() {
    // closed_ makes repeated close requests (window, menu, nested loops) harmless.
    if (closed_) return;
    // The other side hears that this one leaves.
    if (session_ != nullptr) drop_session(versus::leave_reason::exit);
    take_a_break(true);
    unregister_idle();
    closed_ = true;
    // Every nested pause loop is stopped so that each sleep_and_process on the stack returns and
    // finds closed_ set.
    for (QEventLoop* pause : pauses_) pause->quit();
    main_window_->hide();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------- pacing

void MAIN_CONTROLLER::register_idle() {
    // Registration says a game wants pacing; arm_idle still keeps the timer off during a break or
    // after close.
    idle_registered_ = true;
    arm_idle();
}

void MAIN_CONTROLLER::unregister_idle() {
    idle_registered_ = false;
    idle_timer_.stop();
}

void MAIN_CONTROLLER::arm_idle() {
    // Inside an idle pass (in one of its pauses or dialogs) the timer stays
    // off: the pass arms it again when it is over.
    if (in_idle_) {
        // The request is only recorded; the running pass's guard or the enclosing
        // sleep_and_process starts the timer once the pass is over.
        idle_wanted_ = true;
        return;
    }
    // isActive avoids restarting a timer that is already due.
    if (idle_registered_ && !break_ && !closed_ && !idle_timer_.isActive()) idle_timer_.start();
}

void MAIN_CONTROLLER::idle_action() {
    // The timer is off while a pass runs; a pass found running (from a
    // nested loop) leaves it off too.
    idle_timer_.stop();
    if (closed_) return;
    if (in_idle_) {
        idle_wanted_ = true;
        return;
    }
    in_idle_ = true;
    idle_wanted_ = false;
    // Whether the game can go on without waiting for a click.
    bool again = false;
    // The guard runs on every return below, so in_idle_ is always cleared and the timer re-armed
    // if either this pass or something during it asked for another pass.
    struct leave {
        MAIN_CONTROLLER& c;
        bool& again;
        ~leave() {
            c.in_idle_ = false;
            if (again || c.idle_wanted_) c.arm_idle();
        }
    } guard{*this, again};
    GAME& g = *game_;
    // Nothing advances during a break: the timer sleeps until it ends.
    if (break_) return;
    // prepare can leave the state at prepare_state, in which case play and move are skipped and
    // another pass runs it again.
    if (g.state() == GAME::prepare_state) prepare();
    if (g.state() == GAME::play_state) {
        // The other side's move, as if its player had clicked here.
        if (!take_remote_move()) return;
        // For a human player with no selected place, play leaves the state at play_state, so the
        // final branch stops the timer until a click arms it again.
        play();
        if (g.current_player() != nullptr && is_computer_brain(*g.current_player())) {
            // The pause lets the user see a computer's choice; it can close the window, so closed_
            // is checked after.
            sleep_and_process(pause_after_play_);
            if (closed_) return;
        }
    }
    // break_ is checked again because a break may have been taken during the pause above.
    if (!break_ && g.state() == GAME::move_state) {
        move();
        if (g.last_player() != nullptr) {
            sleep_and_process(pause_after_move_);
            if (closed_) return;
        }
    }
    if (g.is_game_over()) {
        end_game();
    } else if (g.state() == GAME::play_state && g.current_player() != nullptr &&
               !is_computer_brain(*g.current_player())) {
        // A human has still to choose: wait for the next click (or, in
        // the Versus mode, for the other side's move).
        again = versus_playing() && session_->moves_waiting() > 0 && !is_local(*g.current_player());
    } else {
        again = true;
    }
    // The other player's departure, heard earlier, once its moves are made.
    if (session_ != nullptr) session_->settle();
    show_versus_turn();
}

void MAIN_CONTROLLER::prepare() {
    support::require(!break_, "no_break_taken");
    support::require(game_->state() == GAME::prepare_state, "game_state_prepare");
    GAME& g = *game_;
    g.display_before_prepare();
    main_window_->set_game_text(g.info_text());
    PLAYER* current = g.current_player();
    // The current player is centred and drawn unless it is the Estate Agent and the agent's
    // displayer is hidden.
    const bool shown = !current->is_estate_agent() || g.estate_agent()->agent_displayer().visible();
    if (shown) {
        center_on_player(current);
        current->displayer().display_before_prepare();
    }
    main_window_->update_player_info_box(*current);
    main_window_->canvas()->redraw();
    g.prepare();
    const int s = g.state();
    support::ensure(s == GAME::prepare_state || s == GAME::play_state || s == GAME::agent_stuck ||
                        s == GAME::agent_escapes,
                    "correct_game_state");
}

void MAIN_CONTROLLER::play() {
    support::require(!break_, "no_break_taken");
    support::require(game_->state() == GAME::play_state, "game_state_play");
    GAME& g = *game_;
    // play can run on many passes of one turn while a human chooses; the before-move display is
    // done only on the first of them.
    if (!play_called_once_) {
        play_called_once_ = true;
        g.current_player()->displayer().display_before_move();
        main_window_->update_player_info_box(*g.current_player());
        main_window_->canvas()->redraw();
    }
    g.play();
    // Reset here so the following move_state gets its one move.
    move_called_once_ = false;
    support::ensure(g.state() == GAME::play_state || g.state() == GAME::move_state, "correct_game_state");
}

void MAIN_CONTROLLER::move() {
    support::require(!break_, "no_break_taken");
    support::require(game_->state() == GAME::move_state, "move_state_set");
    GAME& g = *game_;
    // move_called_once_ stops a second g.move for the same turn if the state has not yet changed;
    // play_called_once_ is reset so the next turn's first play displays again.
    if (!move_called_once_) {
        move_called_once_ = true;
        g.move();
        g.last_player()->displayer().display_after_move();
        main_window_->canvas()->force_redraw();
        main_window_->update_player_info_box(*g.last_player());
        main_window_->set_game_text(g.info_text());
        play_called_once_ = false;
    }
    const int s = g.state();
    support::ensure(s == GAME::prepare_state || s == GAME::agent_caught || s == GAME::agent_escapes,
                    "correct_game_state");
}

void MAIN_CONTROLLER::sleep_and_process(int milliseconds) {
    // Zero or negative pauses and pauses after closing return at once.
    if (milliseconds <= 0 || closed_) return;
    // A nested loop that sleeps until an event or the end of the pause;
    // the idle timer rests meanwhile (whatever asks for it in the pause),
    // so the pause costs no processor time.
    const bool was_armed = idle_timer_.isActive();
    idle_timer_.stop();
    // Marking the pass as running makes any arm_idle in the nested loop only record idle_wanted_.
    const bool was_in_idle = std::exchange(in_idle_, true);
    QEventLoop pause;
    QTimer end;
    end.setSingleShot(true);
    connect(&end, &QTimer::timeout, &pause, &QEventLoop::quit);
    end.start(milliseconds);
    // pauses_ lets close() quit this loop.
    pauses_.push_back(&pause);
    pause.exec();
    pauses_.pop_back();
    in_idle_ = was_in_idle;
    // The timer is restarted if it was running before; outside an idle pass a request recorded
    // during the pause is served here, since no pass guard will do it.
    if (was_armed) arm_idle();
    if (!in_idle_ && std::exchange(idle_wanted_, false)) arm_idle();
}

void MAIN_CONTROLLER::take_a_break(bool a_value) {
    break_ = a_value;
    // Ending a break restarts pacing; starting one leaves the timer to stop at the next pass,
    // which returns early while break_ is set.
    if (!break_) arm_idle();
    update_title();
}

void MAIN_CONTROLLER::toggle_break() { take_a_break(!break_); }

void MAIN_CONTROLLER::end_game() {
    support::require(game_ != nullptr, "game_exists");
    // end_game can be reached from the idle pass, from end_versus and from establish_connection;
    // only the first call of a game acts.
    if (end_game_called_once_) return;
    end_game_called_once_ = true;
    unregister_idle();
    // A Versus game's connection ends with the game.
    if (versus_playing()) {
        // The pointer is cleared before leave so no callback during it sees the old session.
        std::exchange(session_, nullptr)->leave(std::nullopt);
        versus_line_ = "Versus: the game is over";
        update_title();
    }
    GAME& g = *game_;
    g.display_end_game();
    main_window_->set_game_text(g.info_text());
    for (const auto& p : g.players()) p->displayer().clear_markings();
    // The markings go at the next redraw; the defeat circles stay on the map
    // until the player moves the view or starts a new game.
    main_window_->canvas()->redraw();
    if (g.state() == GAME::agent_caught || g.state() == GAME::agent_stuck) {
        ESTATE_AGENT& agent = *g.estate_agent();
        agent.agent_displayer().show();
        main_window_->update_player_info_box(agent);
        center_on_player(&agent);
        agent.displayer().animate_defeat();
    } else if (g.state() == GAME::agent_escapes) {
        // Players from index 2 onward are animated; the loop stops early if a break is taken or
        // the game is no longer over.
        for (int i = 2; i <= g.player_count() && !break_ && g.is_game_over(); ++i) {
            g.player(i).displayer().animate_defeat();
        }
    }
}

void MAIN_CONTROLLER::clear_game() {
    // Each player's drawing is removed from the map before a new game or a Versus wait.
    if (!game_->players().empty()) {
        for (const auto& p : game_->players()) p->displayer().clear();
    }
    players_on_map_ = false;
    unregister_idle();
    end_game_called_once_ = false;
}

void MAIN_CONTROLLER::view_moved_by_player() {
    // Any view change removes the defeat circles drawn by end_game.
    for (const auto& p : game_->players()) p->displayer().clear_defeat();
    main_window_->canvas()->redraw();
}

// --------------------------------------------------- games and maps

int MAIN_CONTROLLER::run_dialog(QDialog& a_dialog) {
    // A runner set with set_dialog_runner replaces the modal exec for every dialog this controller
    // shows.
    if (dialog_runner_) return dialog_runner_(a_dialog);
    return a_dialog.exec();
}

void MAIN_CONTROLLER::inform(const std::string& a_text) {
    // While held_informs_ holds a vector, messages are queued there and shown later by
    // start_versus_game.
    if (held_informs_) {
        held_informs_->push_back(a_text);
        return;
    }
    if (inform_) {
        inform_(a_text);
        return;
    }
    QMessageBox::information(main_window_.get(), QString::fromUtf8(main_window_title), QString::fromStdString(a_text));
}

void MAIN_CONTROLLER::set_pauses(int after_play, int after_move) {
    pause_after_play_ = after_play;
    pause_after_move_ = after_move;
}

void MAIN_CONTROLLER::set_inform(std::function<void(const std::string&)> an_inform) { inform_ = std::move(an_inform); }

void MAIN_CONTROLLER::set_dialog_runner(std::function<int(QDialog&)> a_runner) { dialog_runner_ = std::move(a_runner); }

void MAIN_CONTROLLER::open_game_dialog() {
    // A second Enter while the dialog is open, or any request after closing, does nothing.
    if (closed_ || game_dialog_) return;
    // The game is paused while the dialog is up; every exit from this method or the dialogs it
    // opens lifts the break again or leaves a started game running.
    take_a_break(true);
    game_dialog_ = std::make_unique<GAME_DIALOG>(main_window_.get());
    GAME_DIALOG& d = *game_dialog_;
    switch (game_->game_mode()) {
        case seek_game: d.seek_mode()->setChecked(true); break;
        case escape_game: d.escape_mode()->setChecked(true); break;
        case versus_game: d.versus_mode()->setChecked(true); break;
        case demo_game: d.demo_mode()->setChecked(true); break;
        default: break;
    }
    // The game counts one Nestseeker until a dialog has set the number.
    if (seekers_chosen_ && game_->seeker_count() != 0) d.number_of_seekers()->setValue(game_->seeker_count());
    if (city_ != nullptr && city_->name() == big_city_name) d.big_map()->setChecked(true);
    const int answer = run_dialog(d);
    if (answer == QDialog::Accepted && !closed_) {
        check_game_mode();
    } else {
        // Cancelling or closing during the dialog toggles the break set above back off.
        toggle_break();
    }
    // The game dialog stays alive through check_game_mode, because the Versus start reads its map
    // and seeker choices.
    game_dialog_.reset();
}

void MAIN_CONTROLLER::check_game_mode() {
    // A Versus choice opens the multiplayer dialog on top of the game dialog; any other mode
    // starts a local game at once.
    if (game_dialog_->versus_mode()->isChecked()) {
        open_multiplayer_dialog();
    } else {
        // A game of one's own: a Versus game before it is left.
        if (session_ != nullptr) drop_session(versus::leave_reason::new_game);
        versus_line_.clear();
        start_game_after_dialog();
    }
}

void MAIN_CONTROLLER::open_chosen_map() {
    GAME_DIALOG& d = *game_dialog_;
    if (d.little_map()->isChecked()) {
        // A map is loaded only when the chosen city is not already the current one, so replaying
        // the same map skips file access.
        if (city_ == nullptr || city_->name() != little_city_name) open_map(little_map_file);
    } else if (city_ == nullptr || city_->name() != big_city_name) {
        open_map(big_map_file);
    }
}

void MAIN_CONTROLLER::start_game_after_dialog() {
    support::require(game_dialog_ != nullptr, "game_dialog_was_opened");
    GAME_DIALOG& d = *game_dialog_;
    if (d.seek_mode()->isChecked()) {
        game_->set_game_mode(seek_game);
    } else if (d.escape_mode()->isChecked()) {
        game_->set_game_mode(escape_game);
    } else if (d.versus_mode()->isChecked()) {
        game_->set_game_mode(versus_game);
    } else if (d.demo_mode()->isChecked()) {
        game_->set_game_mode(demo_game);
    }
    game_->set_number_of_seekers(d.number_of_seekers()->value());
    start_on_chosen_map();
}

void MAIN_CONTROLLER::start_on_chosen_map() {
    seekers_chosen_ = true;
    open_chosen_map();
    // open_map has already informed the user; the break from the dialog is lifted so the window
    // stays responsive.
    if (city_ == nullptr) {
        // No map could be opened: nothing to play on.
        take_a_break(false);
        return;
    }
    game_->set_city(city_.get());
    start_game();
}

void MAIN_CONTROLLER::start_game() {
    support::require(city_ != nullptr, "city_exists");
    // The game accepts from 1 to 8 seekers and modes from seek_game to demo_game in enum order.
    support::require(game_->seeker_count() > 0 && game_->seeker_count() < 9, "correct_number_of_seekers");
    support::require(game_->game_mode() >= seek_game && game_->game_mode() <= demo_game, "correct_game_mode");
    clear_game();
    end_game_called_once_ = false;
    set_city_displayer(city_.get());
    game_->set_city(city_.get());
    // A non-empty optional carries the reason the game refused to start; idle is not registered
    // then, so nothing runs.
    if (std::optional<std::string> refused = game_->start_game()) {
        // The last game has left the map: its texts and pages go with it.
        main_window_->clear_panels();
        inform(*refused);
        main_window_->canvas()->redraw();
        take_a_break(false);
        return;
    }
    players_on_map_ = true;
    // Cities replaced by open_city are held in retired_cities_ until a game has started on the new
    // one, and are released here.
    retired_cities_.clear();
    add_player_info_boxes();
    move_to_center();
    play_called_once_ = false;
    move_called_once_ = false;
    // Pacing is registered before the break is lifted, so take_a_break can arm the timer.
    register_idle();
    take_a_break(false);
}

void MAIN_CONTROLLER::open_map(const std::string& a_name) {
    namespace fs = std::filesystem;
    std::error_code e;
    // The name is tried as given (relative to the working directory) and then under data; the
    // error_code overloads report failures instead of throwing.
    fs::path p = fs::absolute(a_name, e);
    if (fs::is_regular_file(p, e)) {
        open_city(p.string());
        return;
    }
    p = fs::absolute(fs::path("data") / a_name, e);
    if (fs::is_regular_file(p, e)) {
        open_city(p.string());
        return;
    }
    // The message names the data path, the last one tried.
    inform(map_not_found_text + p.string());
}

void MAIN_CONTROLLER::open_city(const std::string& a_path) {
    support::require(!a_path.empty(), "a_filename_not_empty");
    support::require(std::filesystem::exists(a_path), "a_file_exists");
    main_window_->setCursor(Qt::BusyCursor);
    // load_map_city returns either the city or an error text; an empty error text is replaced by a
    // generic one.
    auto loaded = load_map_city(a_path, std::make_shared<CONCRETE_DISPLAYER_FACTORY>(display_list_),
                                std::make_shared<DISPLAYER_MAP_SETTINGS>(display_list_));
    main_window_->unsetCursor();
    if (const std::string* error = std::get_if<std::string>(&loaded)) {
        inform(error->empty() ? std::string(not_processable_text) : *error);
        main_window_->canvas()->clear();
        main_window_->canvas()->update();
        return;
    }
    // The old city is kept alive, since the current game may still refer to it.
    if (city_ != nullptr) retired_cities_.push_back(city_);
    city_ = std::get<std::shared_ptr<CITY>>(loaded);
    set_city_displayer(city_.get());
    city_displayer()->build();
    main_window_->canvas()->draw_all_items(display_list_);
    move_to_center();
    // Despite its name this applies the name button's current checked state to the new city; it
    // does not flip it.
    toggle_name_display();
    // Resizing after loading keeps the canvas matching the viewport.
    resize_canvas();
}

// ------------------------------------------------------ versus

bool MAIN_CONTROLLER::is_local(const PLAYER& a_player) const { return a_player.is_estate_agent() == is_estate_agent_; }

// A session also exists while connecting and waiting; only the playing phase counts as a Versus
// game in progress.
bool MAIN_CONTROLLER::versus_playing() const {
    return session_ != nullptr && session_->current_phase() == VERSUS_SESSION::phase::playing;
}

std::size_t MAIN_CONTROLLER::remote_moves_waiting() const {
    return session_ != nullptr ? session_->moves_waiting() : 0;
}

const OUR_CLIENT* MAIN_CONTROLLER::client() const { return session_ != nullptr ? session_->client() : nullptr; }

bool MAIN_CONTROLLER::my_turn() const {
    // Outside a running Versus game nothing is the local turn, so versus_click ignores clicks
    // then.
    if (!versus_playing() || game_->is_game_over() || end_game_called_once_) return false;
    const PLAYER* p = game_->current_player();
    return p != nullptr && is_local(*p);
}

void MAIN_CONTROLLER::open_multiplayer_dialog() {
    // Parented on the game dialog, which must stay alive until this dialog returns.
    multiplayer_dialog_ = std::make_unique<MULTIPLAYER_DIALOG>(game_dialog_.get());
    MULTIPLAYER_DIALOG& d = *multiplayer_dialog_;
    connect(d.start_button(), &QPushButton::clicked, &d, [this] { establish_connection(); });
    // The dialog is accepted once the game has started (see
    // establish_connection), so it does not wait on the other window.
    const int answer = run_dialog(d);
    multiplayer_dialog_.reset();
    // Accepted means the game started; every other result is treated as a cancel.
    if (answer != QDialog::Accepted) {
        // Cancelled, also while connecting or waiting: the attempt goes at
        // once. A game that was running before the dialog goes on.
        if (session_ != nullptr && session_->current_phase() != VERSUS_SESSION::phase::playing)
            drop_session(versus::leave_reason::cancel);
        if (session_ == nullptr) versus_line_.clear();
        // Lifts the break taken by open_game_dialog.
        toggle_break();
        update_title();
    }
}

bool MAIN_CONTROLLER::establish_connection() {
    MULTIPLAYER_DIALOG& d = *multiplayer_dialog_;
    const std::optional<int> port = d.port_number();
    // port_number yields nothing for text outside 1 to 65535; the dialog then stays open for
    // correction.
    if (!port) {
        inform("The port must be a whole number from 1 to 65535.");
        return false;
    }
    const std::string host = d.ip_address()->text().trimmed().toStdString();
    if (host.empty()) {
        inform("Please enter the game server's host.");
        return false;
    }
    // The dialog is frozen while the connection is tried; end_versus unfreezes it on failure.
    d.freeze();
    // A new Versus game: the old one ends here first.
    if (session_ != nullptr) {
        // Read before drop_session, which clears session_ and so would make versus_playing false.
        const bool was_running = versus_playing() && idle_registered_;
        drop_session(versus::leave_reason::new_game);
        // Runs after drop_session, so end_game finds no session and does not leave it a second
        // time.
        if (was_running) end_game();
    }
    is_estate_agent_ = d.agent_button()->isChecked();
    versus_line_.clear();
    versus_note_.clear();
    VERSUS_SESSION::owner o;
    o.ready = [this] {
        // The game starts at once, while the dialog is still there; it
        // closes when the game runs.
        start_game_in_versus_mode();
        if (multiplayer_dialog_ != nullptr && versus_playing()) multiplayer_dialog_->accept();
    };
    o.move_came = [this] { arm_idle(); };
    o.ended = [this](const std::string& a_reason) {
        // session_ is cleared before end_versus, so its drop_session finds nothing and the session
        // is not left twice.
        session_ = nullptr;
        end_versus(a_reason);
    };
    o.changed = [this] { show_versus_phase(); };
    session_ = new VERSUS_SESSION(*game_, is_estate_agent_, {little_map_file, big_map_file}, std::move(o),
                                  versus_settings_, this);
    // begin only starts the attempt; progress arrives later through the owner callbacks.
    session_->begin(host, *port);
    show_versus_phase();
    return true;
}

void MAIN_CONTROLLER::show_versus_phase() {
    if (session_ == nullptr) return;
    if (multiplayer_dialog_ != nullptr) multiplayer_dialog_->set_status(session_->dialog_line());
    // While this window waits for the other one, the last game's pages go
    // (a game of one's own still running stays until the new one starts).
    if (session_->current_phase() == VERSUS_SESSION::phase::waiting && !idle_registered_) {
        clear_game();
        main_window_->clear_panels();
        main_window_->canvas()->redraw();
    }
    update_title();
}

void MAIN_CONTROLLER::drop_session(std::optional<versus::leave_reason> why) {
    // Exchanging first makes drop_session safe to call again from callbacks fired inside leave.
    if (VERSUS_SESSION* s = std::exchange(session_, nullptr)) s->leave(why);
}

void MAIN_CONTROLLER::start_game_in_versus_mode() {
    support::require(game_dialog_ != nullptr, "game_dialog_was_opened");
    // ready may fire when the dialog or phase has moved on; only the starting phase sets up a
    // game.
    if (session_ == nullptr || session_->current_phase() != VERSUS_SESSION::phase::starting) return;
    versus::setup s;
    if (is_estate_agent_) {
        // The agent side decides the map and seeker count from the still-open game dialog.
        s = session_->agent_set_up(game_dialog_->little_map()->isChecked() ? little_map_file : big_map_file,
                                   game_dialog_->number_of_seekers()->value());
    } else {
        // The game comes from the agent; this side's choices are not used.
        s = session_->set_up();
        // Example: a setup naming the little map with 1 seeker reads "...: " followed by the
        // little city's name, ", 1 Nestseeker."
        versus_note_ = "The Estate Agent chose the game: " +
                       std::string(s.map_file == little_map_file ? little_city_name : big_city_name) + ", " +
                       std::to_string(s.seekers) + (s.seekers == 1 ? " Nestseeker." : " Nestseekers.");
    }
    // On failure start_versus_game has already dropped the session and told the user.
    if (!start_versus_game(s)) return;
    session_->start_playing(s);
    show_versus_turn();
}

bool MAIN_CONTROLLER::start_versus_game(const versus::setup& a_setup) {
    // Any map file other than the little one is treated as the big map.
    const char* wanted = a_setup.map_file == little_map_file ? little_city_name : big_city_name;
    game_->set_game_mode(versus_game);
    game_->set_number_of_seekers(a_setup.seekers);
    // What opening the map or starting the game would tell the user waits
    // until the other window has been told that the game cannot start: a
    // dialog shown first would keep that window waiting until it closes.
    held_informs_.emplace();
    // The guard drops held_informs_ on any exit, so later informs are shown directly.
    struct release {
        std::optional<std::vector<std::string>>& held;
        ~release() { held.reset(); }
    } guard{held_informs_};
    std::optional<std::string> failure;
    // The map is opened only when the wanted city is not already loaded; a failed open leaves
    // city_ unchanged, which the second test catches.
    if (city_ == nullptr || city_->name() != wanted) open_map(a_setup.map_file);
    if (city_ == nullptr || city_->name() != wanted) {
        failure = "The map " + a_setup.map_file + " cannot be opened here. The game ends.";
    } else {
        game_->set_city(city_.get());
        // Both sides start from the seed in the setup, which keeps their random choices equal.
        game_->set_random_seed(a_setup.seed);
        start_game();
        // Later games of one's own start from the clock again.
        game_->set_random_seed(std::nullopt);
        // The multiplayer dialog stays open after a failure, and with it the
        // break it took, until the user closes it.
        if (!idle_registered_) {
            take_a_break(true);
            failure = "The game cannot start on this map. The game ends.";
        }
    }
    // The other side hears of the failure before any queued message box can block this window.
    if (failure) drop_session(versus::leave_reason::unable);
    update_title();
    // Queued messages are released and shown in order after the session is gone.
    for (const std::string& text : std::exchange(held_informs_, std::nullopt).value_or(std::vector<std::string>{}))
        inform(text);
    if (failure) end_versus(*failure);
    return !failure;
}

bool MAIN_CONTROLLER::take_remote_move() {
    // true lets the pass call play; false ends the pass without playing.
    if (!versus_playing()) return true;
    GAME& g = *game_;
    PLAYER* p = g.current_player();
    // Nothing is fetched for a local player or when a place is already selected for this turn.
    if (p == nullptr || is_local(*p) || g.place() != nullptr) return true;
    const std::optional<std::string> name = session_->remote_move();
    // Fetching a move can end the session, for example when the other side left, so the phase is
    // checked again.
    if (!versus_playing()) return false;
    if (!name) return true;
    const PLACE* target = nullptr;
    if (p->possible_moves()) {
        // The received place name is matched against the far ends of the current player's possible
        // moves; if several match, the last one wins.
        for (const MOVE& m : *p->possible_moves()) {
            if (m.other_end(p->location())->name() == *name) target = m.other_end(p->location());
        }
    }
    if (target == nullptr) {
        // The name is passed through protocol::printable with a limit of 60 before it goes into
        // the text sent by differ.
        session_->differ(p->name() + " cannot go to " + protocol::printable(*name, 60) + " here");
        return false;
    }
    g.set_selected_place(target);
    return true;
}

void MAIN_CONTROLLER::end_versus(const std::string& a_reason) {
    // Called without a reason, for the case where the session has already ended.
    drop_session(std::nullopt);
    // running is true only while a Versus game is still paced and end_game has not run for it.
    const bool running = game_->game_mode() == versus_game && idle_registered_ && !end_game_called_once_;
    if (multiplayer_dialog_ != nullptr) {
        multiplayer_dialog_->unfreeze();
        multiplayer_dialog_->set_status("");
    }
    if (running) end_game();
    // The title keeps "Versus ended" over a finished game, and the line is cleared when no game
    // was running.
    versus_line_ = running ? "Versus ended" : "";
    update_title();
    if (running) {
        main_window_->set_game_text(game_->info_text() + "\n" + a_reason);
    } else if (!idle_registered_) {
        main_window_->set_game_text(a_reason);
    }
    inform(a_reason);
}

std::string MAIN_CONTROLLER::versus_turn_line() const {
    const PLAYER* p = game_->current_player();
    // Also shown once end_game has run, even before the game reports itself over.
    if (p == nullptr || game_->is_game_over() || end_game_called_once_) return "Versus: the game is over";
    if (is_local(*p)) return "Versus: your turn (" + p->name() + ")";
    return is_estate_agent_ ? "Versus: waiting for the Nestseekers..." : "Versus: waiting for the Estate Agent...";
}

void MAIN_CONTROLLER::show_versus_turn() {
    if (!versus_playing()) return;
    update_title();
    const GAME& g = *game_;
    if (g.current_player() == nullptr || g.is_game_over() || end_game_called_once_) return;
    std::string text = versus_turn_line() + "\n";
    if (!versus_note_.empty()) text += versus_note_ + "\n";
    main_window_->set_game_text(text + "\n" + g.info_text());
}

void MAIN_CONTROLLER::update_title() {
    std::string line = versus_line_;
    if (session_ != nullptr) {
        // A live session decides the title line over versus_line_: the turn line while playing,
        // the session's own line while connecting or waiting.
        line = session_->current_phase() == VERSUS_SESSION::phase::playing ? versus_turn_line() : session_->title_line();
    }
    std::string title = main_window_title;
    if (!line.empty()) title += " - " + line;
    // A break the player took while a game runs (not the one a dialog takes).
    if (break_ && idle_registered_ && game_dialog_ == nullptr) title += " - paused, Space goes on";
    main_window_->setWindowTitle(QString::fromStdString(title));
}

void MAIN_CONTROLLER::versus_click(const REAL_COORDINATE& a_point) {
    if (!my_turn()) return;
    GAME& g = *game_;
    PLAYER& p = *g.current_player();
    // Only a possible move of this turn, and only once.
    if (g.state() != GAME::play_state || g.place() != nullptr || !p.possible_moves()) return;
    // The displayer is set again from city_ before each hit-test here.
    set_city_displayer(city_.get());
    PLACE* q = city_displayer()->place_at_coordinate(a_point);
    if (q == nullptr) return;
    bool possible = false;
    // The clicked place must be the far end of one of the current player's possible moves.
    for (const MOVE& m : *p.possible_moves()) possible = possible || m.other_end(p.location()) == q;
    if (!possible) return;
    // message_ex_ records the chosen place under this side's role name; it is kept as a member.
    message_ex_ = std::make_shared<MESSAGE_PLACE>();
    message_ex_->set_client_name(make_text(is_estate_agent_ ? relay::agent_role : relay::seeker_role));
    message_ex_->set_place(q);
    // The move is sent before it is selected here; if sending ended the session, the move is not
    // played locally.
    session_->send_move(q->name());
    if (!versus_playing()) return;
    g.set_selected_place(q);
    arm_idle();
}

// ------------------------------------------------------ the map

REAL_COORDINATE MAIN_CONTROLLER::client_to_map_coordinates(int x, int y) const {
    // The viewport's size is used, which resize_canvas keeps equal to the canvas; sizes of at
    // least 1 keep the division defined.
    const QWidget* area = main_window_->viewport()->viewport();
    const double w = std::max(1, area->width());
    const double h = std::max(1, area->height());
    const double fx = x / w;
    // Pixel rows grow downward and map y grows upward, so y is flipped.
    const double fy = (h - y) / h;
    const REAL_RECTANGLE& v = main_window_->canvas()->visible_area();
    const REAL_COORDINATE l = v.lower_left();
    const float px = static_cast<float>(fx * v.width());
    const float py = static_cast<float>(fy * v.height());
    // Example: viewport 800 by 600, pixel (200, 150), visible area at (100, 50) with size 400 by
    // 300: fx 0.25 and fy 0.75 give (100 + 100, 50 + 225) = (200, 275).
    return {round_half_away(static_cast<double>(l.x()) + px), round_half_away(static_cast<double>(l.y()) + py)};
}

void MAIN_CONTROLLER::process_click(int x, int y, int button) {
    // The button is kept for dragging in process_motion, even when no city is loaded.
    mouse_button_ = button;
    if (city_ == nullptr) return;
    if (button == 1) {
        const REAL_COORDINATE p = client_to_map_coordinates(x, y);
        // With a session, clicks go through versus_click, which only accepts a valid move on the
        // local turn.
        if (main_window_->mode() == selection_mode && session_ != nullptr) {
            versus_click(p);
        } else if (main_window_->mode() == selection_mode) {
            set_city_displayer(city_.get());
            // A click beside every place selects nothing, and the pass waits again.
            game_->set_selected_place(city_displayer()->place_at_coordinate(p));
            arm_idle();
        } else if (main_window_->mode() == move_mode) {
            last_cursor_position_ = p;
        }
    } else if (button == 3) {
        // The right button drags the map in any mode, so it only sets the drag anchor.
        last_cursor_position_ = client_to_map_coordinates(x, y);
    }
}

void MAIN_CONTROLLER::process_motion(int x, int y) {
    if (city_ == nullptr) return;
    const REAL_COORDINATE p = client_to_map_coordinates(x, y);
    if (!last_cursor_position_) {
        last_cursor_position_ = p;
    } else if ((main_window_->mode() == move_mode && mouse_button_ == 1) || mouse_button_ == 3) {
        const double dx = static_cast<double>(last_cursor_position_->x()) - p.x();
        const double dy = static_cast<double>(last_cursor_position_->y()) - p.y();
        if (dx != 0 || dy != 0) {
            view_moved_by_player();
            // The view shifts by the difference between the anchor and the pointer, so the grabbed
            // map point stays under the pointer.
            main_window_->canvas()->go_down(static_cast<float>(dy));
            main_window_->canvas()->go_left(static_cast<float>(dx));
        }
    }
    // Recomputed after the pan, because the same pixel now shows another map point; keeping p
    // would count this pan again on the next motion.
    last_cursor_position_ = client_to_map_coordinates(x, y);
}

void MAIN_CONTROLLER::process_release() {
    if (city_ != nullptr) mouse_button_ = 0;
}

void MAIN_CONTROLLER::process_leave_window() { process_release(); }

void MAIN_CONTROLLER::process_mouse_wheel(int delta) {
    if (city_ == nullptr) return;
    if (delta != 0) view_moved_by_player();
    // Each wheel step zooms by zoom_step; three steps zoom by three times as much.
    if (delta > 0) main_window_->canvas()->zoom_in(static_cast<float>(delta) * zoom_step);
    if (delta < 0) main_window_->canvas()->zoom_out(static_cast<float>(-delta) * zoom_step);
}

void MAIN_CONTROLLER::resize_canvas() {
    const QWidget* area = main_window_->viewport()->viewport();
    const int w = std::max(1, area->width());
    const int h = std::max(1, area->height());
    MAP_CANVAS* c = main_window_->canvas();
    c->set_size(w, h);
    // The minimum size keeps the scroll area from shrinking the canvas below the viewport.
    c->setMinimumSize(w, h);
    c->resize(w, h);
}

void MAIN_CONTROLLER::move_to_center() {
    set_city_displayer(city_.get());
    MAP_CANVAS* c = main_window_->canvas();
    if (city_displayer() != nullptr) {
        // The middle of the places, wherever on the map they lie.
        const REAL_COORDINATE z = city_displayer()->middle_of_places().value_or(REAL_COORDINATE(0.0f, 0.0f));
        const float zx = z.x();
        const float zy = z.y();
        // The map point under the canvas's middle pixel is found, and the view is moved by its
        // distance to the target.
        const REAL_COORDINATE m = client_to_map_coordinates(static_cast<int>(std::floor(c->pixel_width() * 0.5)),
                                                            static_cast<int>(std::floor(c->pixel_height() * 0.5)));
        const double dx = static_cast<double>(zx) - m.x();
        const double dy = static_cast<double>(zy) - m.y();
        if (dx != 0 || dy != 0) {
            c->go_down(static_cast<float>(dy));
            c->go_left(static_cast<float>(dx));
        }
    } else {
        // Without a city displayer the view only gets a fixed shift.
        c->go_right(-100);
        c->go_down(200);
    }
}

void MAIN_CONTROLLER::center_on_player(const PLAYER* a_player) {
    // A missing player, or one not placed on the map, leaves the view as it is.
    if (a_player == nullptr || a_player->location() == nullptr) return;
    MAP_CANVAS* c = main_window_->canvas();
    const REAL_COORDINATE m = client_to_map_coordinates(static_cast<int>(std::floor(c->pixel_width() * 0.5)),
                                                        static_cast<int>(std::floor(c->pixel_height() * 0.5)));
    const COORDINATE& at = *a_player->location()->position();
    const double dx = static_cast<double>(at.x()) - m.x();
    const double dy = static_cast<double>(at.y()) - m.y();
    if (dx != 0 || dy != 0) {
        c->go_down(static_cast<float>(dy));
        c->go_left(static_cast<float>(dx));
    }
}

void MAIN_CONTROLLER::center_on_current_player() {
    // A cleared game's players are no longer on the map.
    if (!players_on_map_) return;
    view_moved_by_player();
    center_on_player(game_->current_player());
}

void MAIN_CONTROLLER::toggle_name_display() {
    if (city_ == nullptr) return;
    set_city_displayer(city_.get());
    if (city_displayer() == nullptr) return;
    if (main_window_->name_display_button()->isChecked()) {
        city_displayer()->show_names();
    } else {
        city_displayer()->hide_names();
    }
    main_window_->canvas()->refresh();
}

void MAIN_CONTROLLER::add_player_info_boxes() {
    // Old boxes are removed first, so a new game never shows the previous game's players.
    main_window_->remove_player_info_boxes();
    for (const auto& p : game_->players()) main_window_->add_player_info_box(*p);
}

void MAIN_CONTROLLER::display_about_dialog() {
    // The dialog lives on the stack and is run modally through run_dialog.
    ABOUT_DIALOG about(main_window_.get());
    run_dialog(about);
}

}  // namespace nestseek
