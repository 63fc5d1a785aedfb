/*
 * Carries one Versus game over the relay server, from connecting to saying goodbye. The session
 * moves through connecting, registering, waiting, starting, playing and over, and over is final.
 * An OUR_CLIENT does the connecting, sending and reading without blocking; socket notifiers and
 * timers call back into the session, and sync_watch re-arms the notifiers after each step. The
 * owner's callbacks (changed, ready, move_came, ended) report progress to the controller. Any end
 * goes through go_over, which may send a "Leave" and the relay's goodbye, lets the last bytes
 * drain, and has the session delete itself.
 */
#include "client/controller/versus_session.hpp"

#include "client/network/our_client.hpp"
#include "game/game.hpp"
#include "protocol/message.hpp"
#include "protocol/printable.hpp"
#include "protocol/relay_texts.hpp"
#include "support/contracts.hpp"

#include <QSocketNotifier>

#include <iostream>
#include <random>

namespace nestseek {

namespace {

// Draws until the value is non-zero, because 0 means "no game known" for a game number (see
// is_partners and go_over).
versus::number random_number() {
    std::random_device device;
    versus::number n = 0;
    while (n == 0) n = device();
    return n;
}

}  // namespace

// All three timers are single-shot. The probe timer ends the game as "silent" if a probe goes
// unanswered for probe_patience. The farewell timer limits how long unsent bytes may drain after
// the end. Only the Nestseekers' window draws a ticket; the agent's window takes one from the
// first join it reads.
VERSUS_SESSION::VERSUS_SESSION(const GAME& a_game, bool an_estate_agent, std::vector<std::string> known_maps,
                               owner an_owner, settings a_settings, QObject* a_parent)
    : QObject(a_parent),
      game_(a_game),
      estate_agent_(an_estate_agent),
      known_maps_(std::move(known_maps)),
      owner_(std::move(an_owner)),
      settings_(std::move(a_settings)) {
    connect_timer_.setSingleShot(true);
    connect(&connect_timer_, &QTimer::timeout, this, [this] { advance_connect(); });
    probe_timer_.setSingleShot(true);
    probe_timer_.setInterval(settings_.probe_patience);
    connect(&probe_timer_, &QTimer::timeout, this, [this] {
        other_player_left("The other player (" + other_side() +
                              ") is gone: its window has closed or lost its connection. The game ends.",
                          versus::leave_reason::silent);
    });
    farewell_timer_.setSingleShot(true);
    farewell_timer_.setInterval(settings_.farewell_patience);
    connect(&farewell_timer_, &QTimer::timeout, this, [this] { close_and_go(); });
    if (!estate_agent_) ticket_ = random_number();
}

// client_ is a member, so it is destroyed after this body runs, and its descriptor closes only
// after the notifiers are gone.
VERSUS_SESSION::~VERSUS_SESSION() {
    // The notifiers go before the descriptor they watch.
    delete read_notifier_;
    delete write_notifier_;
}

const char* VERSUS_SESSION::role() const { return estate_agent_ ? relay::agent_role : relay::seeker_role; }

std::string VERSUS_SESSION::other_side() const { return estate_agent_ ? "Nestseekers" : "Estate Agent"; }

// May run once per session. If building the client throws, for example when the host look-up
// fails, the session ends at once with no "Leave", since no partner is known yet.
void VERSUS_SESSION::begin(const std::string& a_host, int a_port) {
    support::require(client_ == nullptr, "not_begun");
    host_ = a_host;
    port_ = a_port;
    try {
        client_ = std::make_unique<OUR_CLIENT>(a_host, a_port, OUR_CLIENT::connect_timeout, settings_.resolve);
    } catch (const std::exception& e) {
        cannot_connect(e);
        return;
    }
    sync_watch();
}

void VERSUS_SESSION::cannot_connect(const std::exception& a_failure) {
    // The client has said "IN RESCUE"; the details go with it.
    std::cerr << "Nestseek: " << a_failure.what() << '\n';
    // A look-up failure is told apart from a server that does not answer, so the user gets the
    // matching hint.
    if (const auto* lookup = dynamic_cast<const protocol::lookup_error*>(&a_failure)) {
        end_with("Cannot find the computer \"" + protocol::printable(host_, 80) + "\": " + lookup->reason() + ".",
                 std::nullopt);
        return;
    }
    end_with("No game server answers at " + host_ + " port " + std::to_string(port_) +
                 ".\nStart nestlink_server there, or check the host and port.",
             std::nullopt);
}

// ------------------------------------------------------ watching

void VERSUS_SESSION::drop_notifiers() {
    // Maybe from inside their own signal: they go later, off.
    for (QSocketNotifier** n : {&read_notifier_, &write_notifier_}) {
        // Either notifier may already be absent, for example before the first descriptor or after
        // an earlier drop.
        if (*n == nullptr) continue;
        (*n)->setEnabled(false);
        (*n)->deleteLater();
        *n = nullptr;
    }
    // -1 matches no real descriptor, so the next sync_watch makes the notifiers anew.
    watched_ = -1;
}

// Mirrors what the client waits for (read, write, a deadline) onto the notifiers and the connect
// timer. It is called after every step or send that may change that.
void VERSUS_SESSION::sync_watch() {
    const OUR_CLIENT::wait_for w = client_ != nullptr ? client_->waiting() : OUR_CLIENT::wait_for{};
    const auto stage = client_ != nullptr ? client_->current_stage() : OUR_CLIENT::stage::closed;
    // A new descriptor may have the number of one closed just before: the
    // notifiers are made anew whenever the stage changes too.
    if (w.descriptor != watched_ || stage != watched_stage_) {
        watched_stage_ = stage;
        drop_notifiers();
        // A negative descriptor leaves nothing to watch, for example once the client has closed.
        if (w.descriptor >= 0) {
            read_notifier_ = new QSocketNotifier(w.descriptor, QSocketNotifier::Read, this);
            connect(read_notifier_, &QSocketNotifier::activated, this, [this] { on_readable(); });
            write_notifier_ = new QSocketNotifier(w.descriptor, QSocketNotifier::Write, this);
            connect(write_notifier_, &QSocketNotifier::activated, this, [this] { on_writable(); });
            watched_ = w.descriptor;
        }
    }
    // While the game is set up here, and once over, nothing is read.
    const bool reading = phase_ != phase::starting && phase_ != phase::over;
    // The read notifier fires only when the client wants input and the phase allows reading.
    if (read_notifier_ != nullptr) read_notifier_->setEnabled(w.read && reading);
    if (write_notifier_ != nullptr) write_notifier_->setEnabled(w.write);
    const auto deadline = client_ != nullptr ? client_->deadline() : std::nullopt;
    // While connecting, the timer wakes the session at the client's deadline, so a silent socket
    // still times out. The added millisecond makes it fire just after the deadline: 250 ms left
    // gives 251 ms, and a deadline already past gives 1 ms.
    if (deadline && phase_ == phase::connecting) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - OUR_CLIENT::clock::now());
        connect_timer_.start(std::max<int>(0, static_cast<int>(left.count())) + 1);
    } else {
        connect_timer_.stop();
    }
}

// While connecting, readability can signal a failed connect, so it advances the connect instead of
// reading messages.
void VERSUS_SESSION::on_readable() {
    if (client_ == nullptr) return;
    if (phase_ == phase::connecting) {
        advance_connect();
    } else {
        read_messages();
    }
}

// step writes pending bytes. Once over, a failure or an emptied buffer finishes the farewell.
// During play, a failure counts as a lost connection.
void VERSUS_SESSION::on_writable() {
    if (client_ == nullptr) return;
    if (phase_ == phase::connecting) {
        advance_connect();
        return;
    }
    try {
        client_->step();
    } catch (const std::exception& e) {
        if (phase_ == phase::over) {
            close_and_go();
        } else {
            lost(e);
        }
        return;
    }
    if (phase_ == phase::over && client_->unsent() == 0) {
        close_and_go();
        return;
    }
    sync_watch();
}

// Reached from both the notifiers and the connect timer, so the phase is checked again. A step
// that throws (refused, timed out) ends the attempt through cannot_connect.
void VERSUS_SESSION::advance_connect() {
    if (phase_ != phase::connecting || client_ == nullptr) return;
    try {
        client_->step();
    } catch (const std::exception& e) {
        cannot_connect(e);
        return;
    }
    if (client_->is_connected()) {
        phase_ = phase::registering;
        send_text(role());
        // send_text or the owner's callback may have ended the session, which is then being
        // deleted; sync_watch must not run for it.
        if (phase_ == phase::over) return;
        owner_.changed();
        if (phase_ == phase::over) return;
    }
    sync_watch();
}

// ------------------------------------------------------ messages

void VERSUS_SESSION::read_messages() {
    // reading_ stops a nested pass when a handler's callback leads back here.
    if (reading_ || phase_ == phase::over || phase_ == phase::starting || client_ == nullptr) return;
    reading_ = true;
    // The guard clears the flag on every return, including the early return after a lost
    // connection.
    struct leave {
        bool& flag;
        ~leave() { flag = false; }
    } guard{reading_};
    // At most `batch` messages per pass, so one busy connection does not hold up the event loop.
    for (int i = 0; i < batch; ++i) {
        bool got = false;
        try {
            got = client_->scan_from_server();
        } catch (const std::exception& e) {
            lost(e);
            return;
        }
        if (!got) break;
        // A root that is no message is nobody's word: the relay sends none.
        if (const std::shared_ptr<MESSAGE> in = client_->message_in()) handle(*in);
        // In starting, reading waits for start_playing, which schedules the next pass. In over,
        // nothing more is read.
        if (phase_ == phase::over || phase_ == phase::starting) return;
    }
    // Messages already in wake no notifier: the next batch comes later.
    if (client_->has_whole_message()) QTimer::singleShot(0, this, [this] { read_messages(); });
    sync_watch();
}

void VERSUS_SESSION::handle(const MESSAGE& a_message) {
    const std::string text = text_of(a_message.text());
    const std::string sender = text_of(a_message.client_name());
    // The relay's own "Down" comes without `over`; what a client sends
    // comes forwarded, with `over`, and ends nothing.
    if (sender.empty() && text == relay::down && !a_message.over()) {
        end_with(std::string("The game server has shut down.") + (phase_ == phase::playing ? " The game ends." : ""),
                 std::nullopt);
        return;
    }
    // So does its "Full" to a newcomer it has no room for, which it closes
    // after that word.
    if (sender.empty() && text == relay::full && !a_message.over() && phase_ != phase::playing) {
        end_with("The game server at " + protocol::printable(host_, 80) + " port " + std::to_string(port_) +
                     " is full. Try again later.",
                 std::nullopt);
        return;
    }
    // Only the relay's own "Halleluja", with an empty sender, counts; a client cannot fake it.
    const bool halleluja = sender.empty() && text == relay::halleluja;
    switch (phase_) {
        case phase::registering:
            // Until the relay has both roles, nothing is for this window.
            if (!halleluja) return;
            // The relay has both roles. The Nestseekers' window asks for a game with its ticket,
            // and the agent's window waits for such a join.
            phase_ = phase::waiting;
            if (!estate_agent_) send_text(versus::join_text(ticket_));
            if (phase_ != phase::over) owner_.changed();
            return;
        case phase::waiting:
            if (estate_agent_) {
                // The first join gets the game; later ones are strangers'.
                if (const auto ticket = versus::read_join(text)) {
                    // Taking the ticket and moving to starting turns reading off through
                    // sync_watch. Further joins wait unread until play begins, then fall to the
                    // ignored cases.
                    ticket_ = *ticket;
                    phase_ = phase::starting;
                    sync_watch();
                    owner_.ready();
                }
            } else if (halleluja) {
                // Each registration may bring the agent: ask again.
                send_text(versus::join_text(ticket_));
            } else if (const auto l = versus::read_leave(text); l && l->ticket == ticket_) {
                // The agent that answered this join cannot start its game
                // (or leaves for another reason) before its set-up.
                end_with(left_text(l->reason), versus::leave_reason::told);
            } else if (const auto head = versus::read_setup_head(text); head && head->ticket == ticket_) {
                // The head is matched by ticket first, so a set-up meant for another window is
                // ignored. The full read also checks the map against known_maps_.
                const std::optional<versus::setup> s = versus::read_setup(text, known_maps_);
                if (!s) {
                    // The agent's window hears that its game cannot start here.
                    set_up_.game = head->game;
                    end_with("The Estate Agent's game makes no sense here: \"" + protocol::printable(text, 80) +
                                 "\". The game ends.",
                             versus::leave_reason::unable);
                    return;
                }
                set_up_ = *s;
                phase_ = phase::starting;
                sync_watch();
                owner_.ready();
            }
            return;
        case phase::playing:
            // A "Gone" from this window's own role cannot be the partner's, so only the other
            // role's triggers a probe.
            if (sender != role() && text == relay::gone) {
                heard_gone();
            } else if (const auto l = versus::read_leave(text)) {
                // Answered with a "Leave" of this window's own, so that the
                // other player learns that a stranger may have spoken in
                // its name.
                if (is_partners(*l)) other_player_left(left_text(l->reason), versus::leave_reason::told);
            } else if (const auto p = versus::read_probe(text)) {
                if (p->game == set_up_.game) send_text(versus::answer_text(*p));
            } else if (const auto p = versus::read_answer(text)) {
                // Only an answer to the current probe, in this game, stops the timer; an answer to
                // an older probe does not.
                if (p->game == set_up_.game && p->serial == probe_serial_) probe_timer_.stop();
            } else if (const auto m = versus::read_move(text)) {
                if (m->game == set_up_.game) take_move(*m);
            }
            // Anything else (a "Halleluja", a stranger's join, words of
            // another game) changes nothing here.
            return;
        case phase::connecting:
        case phase::starting:
        case phase::over: return;
    }
}

// Sends only one probe at a time, and none once an end is pending.
void VERSUS_SESSION::heard_gone() {
    // A stranger of the other role may have gone: ask the other player.
    if (probe_timer_.isActive() || pending_end_) return;
    ++probe_serial_;
    // When the serial wraps, it skips 0.
    if (probe_serial_ == 0) probe_serial_ = 1;
    send_text(versus::probe_text({set_up_.game, probe_serial_}));
    // send_text may have ended the session, so the timer starts only if the game still plays.
    if (phase_ == phase::playing) probe_timer_.start();
}

bool VERSUS_SESSION::is_partners(const versus::leave& a_leave) const {
    // A non-zero game in the "Leave" must be this game's.
    if (a_leave.game != 0) return a_leave.game == set_up_.game;
    // The Nestseekers' window left before its set-up came: the join that
    // this game answers.
    return estate_agent_ && a_leave.ticket == set_up_.ticket;
}

// Turns a leave reason into the text shown to the user. unknown and any unlisted reason fall
// through to the general sentence.
std::string VERSUS_SESSION::left_text(versus::leave_reason a_reason) const {
    const std::string who = "The other player (" + other_side() + ")";
    switch (a_reason) {
        case versus::leave_reason::differ: return "The other player's game no longer matches this one; the game ends.";
        case versus::leave_reason::new_game: return who + " has started a new game. The game ends.";
        case versus::leave_reason::exit: return who + " has closed Nestseek. The game ends.";
        case versus::leave_reason::cancel: return who + " has cancelled the game. The game ends.";
        case versus::leave_reason::lost: return who + " has lost its connection to the game server. The game ends.";
        case versus::leave_reason::told:
            return who + " has ended the game: it was told that this window had left, but it has not. Another client "
                         "on the game server may have spoken in this window's name.";
        case versus::leave_reason::silent: return who + " has heard nothing from this window for too long. The game ends.";
        case versus::leave_reason::unable: return "The game cannot start on the other player's computer. The game ends.";
        case versus::leave_reason::unknown: break;
    }
    return who + " has left. The game ends.";
}

void VERSUS_SESSION::other_player_left(const std::string& a_text, versus::leave_reason why) {
    probe_timer_.stop();
    // Acts once, and only during play. A later "Leave" or a probe timeout changes nothing while an
    // end is pending.
    if (phase_ != phase::playing || pending_end_) return;
    if (moves_.empty()) {
        end_with(a_text, why);
        return;
    }
    // Its last moves are made first.
    pending_end_.emplace(a_text, why);
    owner_.move_came();
}

// Carries out the end held back by other_player_left once no queued move remains.
void VERSUS_SESSION::settle() {
    if (phase_ == phase::playing && pending_end_ && moves_.empty()) end_with(pending_end_->first, pending_end_->second);
}

// ------------------------------------------------------ moves

long VERSUS_SESSION::turn_key(int a_round, int a_player) const {
    // Orders turns in one line, with players counted from 1. With 4 players, round 3, player 2
    // gives 2*4+2 = 10.
    return static_cast<long>(a_round - 1) * game_.player_count() + a_player;
}

bool VERSUS_SESSION::is_remote(int a_player) const {
    // Player 1 belongs to the agent. For the agent's window every other player is remote; for the
    // Nestseekers' window only player 1 is.
    return a_player >= 1 && a_player <= game_.player_count() && (a_player == 1) != estate_agent_;
}

// The most moves that can queue before this window's turn: all the Nestseekers' for the agent, and
// the agent's single move for the Nestseekers.
int VERSUS_SESSION::remote_players() const { return estate_agent_ ? game_.player_count() - 1 : 1; }

void VERSUS_SESSION::take_move(const versus::move& a_move) {
    const std::string turn = "round " + std::to_string(a_move.round) + ", player " + std::to_string(a_move.player);
    if (!is_remote(a_move.player)) {
        differ("a move came for " + turn + ", which the other side does not play");
        return;
    }
    const long key = turn_key(a_move.round, a_move.player);
    const long now = turn_key(game_.current_round_number(), game_.current_player_index());
    // Rejects a repeated or out-of-order move (after a move with key 10, another with key 10
    // fails) as well as a turn already passed here.
    if (key <= last_key_ || key < now) {
        differ("a move came for " + turn + ", a turn that has passed here");
        return;
    }
    // Caps the queue at what the other side can play before this window's turn.
    if (moves_.size() >= static_cast<std::size_t>(remote_players())) {
        differ("more moves came than the other side can have made before this side's turn");
        return;
    }
    moves_.push_back({key, a_move});
    last_key_ = key;
    owner_.move_came();
}

// Hands out only the front move, and only when its turn is the current one here. Any other front
// move ends the game as differing.
std::optional<std::string> VERSUS_SESSION::remote_move() {
    if (phase_ != phase::playing || moves_.empty()) return std::nullopt;
    const long now = turn_key(game_.current_round_number(), game_.current_player_index());
    const waiting_move next = moves_.front();
    if (next.key != now) {
        differ("the move for round " + std::to_string(next.move.round) + ", player " +
               std::to_string(next.move.player) + " came, but here it is round " +
               std::to_string(game_.current_round_number()) + ", player " +
               std::to_string(game_.current_player_index()));
        return std::nullopt;
    }
    moves_.pop_front();
    return next.move.place;
}

// Tags the place with the current round and player, which the other side's take_move checks
// against its own order.
void VERSUS_SESSION::send_move(const std::string& a_place) {
    support::require(phase_ == phase::playing, "playing");
    send_text(versus::move_text(
        {set_up_.game, game_.current_round_number(), game_.current_player_index(), a_place}));
}

void VERSUS_SESSION::differ(const std::string& a_detail) {
    // The details go to the console; the user sees only the general sentence.
    std::cerr << "Nestseek: the games on the two computers differ: " << a_detail << '\n';
    end_with("The games on the two computers differ; the game ends.", versus::leave_reason::differ);
}

// ------------------------------------------------------ the game

versus::setup VERSUS_SESSION::agent_set_up(const std::string& a_map_file, int a_seekers) const {
    versus::setup s;
    s.game = random_number();
    s.ticket = ticket_;
    s.map_file = a_map_file;
    s.seekers = a_seekers;
    s.seed = std::random_device{}();
    return s;
}

// Requires the starting phase. The agent's window sends the set-up here, and the Nestseekers'
// window already has it.
void VERSUS_SESSION::start_playing(const versus::setup& a_setup) {
    support::require(phase_ == phase::starting, "starting");
    set_up_ = a_setup;
    phase_ = phase::playing;
    if (estate_agent_) send_text(versus::setup_text(set_up_));
    // A failed send has ended the session already.
    if (phase_ != phase::playing) return;
    sync_watch();
    // Reading was off while starting, and messages that are already buffered wake no notifier, so
    // a pass is scheduled.
    QTimer::singleShot(0, this, [this] { read_messages(); });
}

// Ends without calling owner.ended: this window chose to end, so no message is shown.
void VERSUS_SESSION::leave(std::optional<versus::leave_reason> why) { go_over(why); }

// ------------------------------------------------------ ending

void VERSUS_SESSION::send_text(const std::string& a_text) {
    // Does nothing once over or before a client exists. go_over therefore writes its last words
    // through the client directly.
    if (client_ == nullptr || phase_ == phase::over) return;
    message_ = make_message(role(), a_text);
    try {
        client_->send(*message_);
    } catch (const std::exception& e) {
        lost(e);
        return;
    }
    sync_watch();
}

void VERSUS_SESSION::lost(const std::exception& a_failure) {
    std::cerr << "Nestseek: the connection to the game server was lost: " << a_failure.what() << '\n';
    // What is still written may reach the other window.
    end_with("The connection to the game server was lost.", versus::leave_reason::lost);
}

// Ends the session only once. The owner hears the text after the farewell has begun.
void VERSUS_SESSION::end_with(const std::string& a_text, std::optional<versus::leave_reason> why) {
    if (phase_ == phase::over) return;
    go_over(why);
    owner_.ended(a_text);
}

void VERSUS_SESSION::go_over(std::optional<versus::leave_reason> why) {
    if (phase_ == phase::over) return;
    // Whom a "Leave" would be for, named by the join (this window's own, or
    // the one the agent's window took) and the game (0 while none is
    // known): this game; the join whose game is being set up here; or the
    // agent that may have answered the join of a waiting Nestseekers'
    // window already.
    const bool in_game = set_up_.game != 0 && phase_ == phase::playing;
    const bool starting = phase_ == phase::starting;
    const bool joined = !estate_agent_ && phase_ == phase::waiting;
    std::optional<versus::leave> word;
    // Sends a "Leave" only when a reason is given and a partner may exist: the game in play, the
    // join being set up, or an agent that may have answered this window's join.
    if (why && (in_game || starting || joined)) word = versus::leave{set_up_.game, ticket_, *why};
    // The phase becomes over before the last sends, so the handlers ignore whatever arrives from
    // now on.
    phase_ = phase::over;
    probe_timer_.stop();
    connect_timer_.stop();
    moves_.clear();
    if (client_ != nullptr && client_->is_connected()) {
        try {
            if (word) client_->send(*make_message(role(), versus::leave_text(*word, role())));
            // The relay takes a message with `over` as this client leaving.
            MESSAGE bye;
            bye.set_over(true);
            client_->send(bye);
        } catch (const std::exception&) {
            // The relay is gone already.
        }
        // The bytes still unsent drain as the socket accepts them. on_writable closes the session
        // once they are out, or the farewell timer closes it after farewell_patience.
        if (client_->is_open() && client_->unsent() > 0) {
            // The last bytes are written as the socket takes them.
            sync_watch();
            farewell_timer_.start();
            return;
        }
    }
    close_and_go();
}

// deleteLater keeps the object alive until control returns to the event loop, even when called
// from its own timer or notifier.
void VERSUS_SESSION::close_and_go() {
    farewell_timer_.stop();
    drop_notifiers();
    if (client_ != nullptr) client_->cleanup();
    deleteLater();
}

// ------------------------------------------------------ words

std::string VERSUS_SESSION::title_line() const {
    // A line for the window title; it is empty while playing and once over.
    switch (phase_) {
        case phase::connecting: return "connecting to the game server...";
        case phase::registering: return "waiting for the other player...";
        case phase::waiting:
            return estate_agent_ ? "Versus: waiting for the Nestseekers to join..."
                                 : "Versus: waiting for the Estate Agent to start the game...";
        case phase::starting: return "Versus: the game starts...";
        case phase::playing:
        case phase::over: break;
    }
    return "";
}

// The dialog's line for the same phases; only it names the host and port.
std::string VERSUS_SESSION::dialog_line() const {
    switch (phase_) {
        case phase::connecting: return "Connecting to " + host_ + " port " + std::to_string(port_) + "...";
        case phase::registering: return "Connected; waiting for the other player...";
        case phase::waiting:
            return estate_agent_ ? "Waiting for the Nestseekers to join..."
                                 : "Waiting for the Estate Agent to start the game...";
        case phase::starting: return "The game starts...";
        case phase::playing:
        case phase::over: break;
    }
    return "";
}

}  // namespace nestseek
