// The "Versus" mode with the nestlink_server program: two controllers in
// this process play whole games by clicks, game after game on one relay;
// a third window waits without disturbing them; leaving, a vanished
// player, a lost server, games that differ and an agent whose game cannot
// start end the game with a message and leave the window usable; a full
// relay is named as full; the window never waits on the network; and
// one controller against a scripted other side shows what goes on the wire.
#include "client/controller/main_controller.hpp"
#include "client/controller/scripted_controller.hpp"
#include "client/controller/versus_session.hpp"
#include "client/message/versus_text.hpp"
#include "client/network/deaf_listener.hpp"
#include "client/network/our_client.hpp"
#include "client/window/game_dialog.hpp"
#include "client/window/main_window.hpp"
#include "client/window/multiplayer_dialog.hpp"
#include "client/window/source_folder.hpp"
#include "display/city_displayer.hpp"
#include "drawing/map_canvas.hpp"
#include "game/game.hpp"
#include "game/move.hpp"
#include "game/player.hpp"
#include "model/city.hpp"
#include "model/coordinate.hpp"
#include "model/link.hpp"
#include "model/network.hpp"
#include "model/place.hpp"
#include "protocol/test_peer.hpp"
#include "support/test_process.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <sys/socket.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <random>

namespace nestseek_test {
namespace {

using namespace nestseek;
using namespace std::chrono_literals;
using peer = nestseek::protocol::testing::test_client;
using phase = VERSUS_SESSION::phase;

const std::string little_map = "harbor_little_city.xml";
const std::string big_map = "harbor_big_city.xml";

// The windows' waits in these tests: short, but long enough for the other
// window of this process to answer through the relay under load.
const VERSUS_SESSION::settings quick{800ms, 500ms, {}};

// The nestlink_server program itself.
struct server_process : support::testing::relay_process {
    server_process() : relay_process(NESTLINK_SERVER_BINARY) {}
    std::size_t lines() const {
        const std::string c = console();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), '\n'));
    }
};

// Runs the event loop until `done` holds; the deadline only guards
// against a hang.
template <typename P>
bool spin_until(P done, std::chrono::milliseconds patience = 30s) {
    const auto end = std::chrono::steady_clock::now() + patience;
    QTimer beat;
    beat.start(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for a while.
void spin_for(std::chrono::milliseconds a_while) {
    const auto end = std::chrono::steady_clock::now() + a_while;
    spin_until([&] { return std::chrono::steady_clock::now() >= end; }, a_while + 30s);
}

// The next message of a scripted peer, the event loop running until it is
// there (the windows of this process may have to send it first).
std::shared_ptr<MESSAGE> next_from(peer& p) {
    if (!spin_until([&] { return p.socket().wait_readable(0ms); })) {
        ADD_FAILURE() << "no message came";
        return make_message("", "(nothing)");
    }
    return p.receive();
}

std::string next_text(peer& p) { return text_of(next_from(p)->text()); }

// Whether `p` is sent `text` from `client_name` among what comes to it
// within a few seconds; what comes before is passed over.
bool hears(peer& p, const std::string& client_name, const std::string& text) {
    for (;;) {
        if (!spin_until([&] { return p.socket().wait_readable(0ms); }, 5s)) return false;
        const auto m = p.receive();
        if (text_of(m->client_name()) == client_name && text_of(m->text()) == text) return true;
    }
}

void expect_from(peer& p, const std::string& client_name, const std::string& text) {
    ASSERT_TRUE(spin_until([&] { return p.socket().wait_readable(0ms); })) << "waiting for " << text;
    p.expect(client_name, text);
}

// A scripted client registered with the relay.
std::unique_ptr<peer> join(server_process& server, const std::string& role) {
    const std::size_t before = server.lines();
    auto p = std::make_unique<peer>(server.port());
    p->send(role, role);
    EXPECT_TRUE(spin_until([&] { return server.lines() > before; })) << server.console();
    return p;
}

QPoint pixel_of(const MAIN_CONTROLLER& c, const PLACE& p) {
    const COORDINATE& at = *p.position();
    return c.main_window().canvas()->to_pixel(REAL_COORDINATE(static_cast<float>(at.x()), static_cast<float>(at.y())));
}

// Whether `a_player` could move if `taken` were occupied too.
bool could_move(const GAME& a_game, const PLAYER& a_player, const PLACE* taken) {
    PLACE* here = a_player.location();
    for (LINK* link : a_game.city()->transport_network().outgoing_links(here)) {
        const PLACE* to = link->other_end(here);
        if (!PLAYER::is_valid_type(link->type()) || !a_player.enough_tickets(link->type()) || to == taken) continue;
        bool free = true;
        for (int i = 2; i <= a_game.player_count(); ++i) free = free && a_game.player(i).location() != to;
        if (free) return true;
    }
    return false;
}

// A possible move of a Nestseeker that keeps the game going as far as it
// can (the start places are random): not onto the agent's place, and not
// onto the last free place of a Nestseeker still to move in this round.
// Null when the Nestseeker has no possible move: boxed in by the others
// at its start, it loses its turns.
const PLACE* a_move_going_on(const PLAYER& a_seeker, const GAME& a_game) {
    if (!a_seeker.possible_moves() || a_seeker.possible_moves()->empty()) return nullptr;
    const PLACE* any = a_seeker.possible_moves()->front().other_end(a_seeker.location());
    for (const MOVE& m : *a_seeker.possible_moves()) {
        const PLACE* to = m.other_end(a_seeker.location());
        if (to == a_game.estate_agent()->location()) continue;
        any = to;
        bool keeps = true;
        for (int i = a_game.current_player_index() + 1; i <= a_game.player_count(); ++i)
            keeps = keeps && could_move(a_game, a_game.player(i), to);
        if (keeps) return to;
    }
    return any;
}

// The agent's first possible move in its turn; null when it has none:
// boxed in by the Nestseekers' random start places, it has lost at once.
const PLACE* an_agent_move(const GAME& a_game) {
    const PLAYER* agent = a_game.estate_agent();
    if (agent == nullptr || !agent->possible_moves() || agent->possible_moves()->empty()) return nullptr;
    return agent->possible_moves()->front().other_end(agent->location());
}

// Why a row that needs the agent's first move cannot be played.
const char* const agent_boxed_in =
    "the Nestseekers' random start places box the agent in: the game ended before its first move";

std::string game_text(const MAIN_CONTROLLER& c) {
    return c.main_window().game_stat_text()->toPlainText().toStdString();
}

// Standard error while it lives; `text` gives it back (a test that ends
// early drops it).
class stderr_capture {
public:
    stderr_capture() { testing::internal::CaptureStderr(); }
    ~stderr_capture() {
        if (!taken_) testing::internal::GetCapturedStderr();
    }
    stderr_capture(const stderr_capture&) = delete;
    stderr_capture& operator=(const stderr_capture&) = delete;
    std::string text() {
        taken_ = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

std::string title(const MAIN_CONTROLLER& c) { return c.main_window().windowTitle().toStdString(); }

bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

std::optional<phase> phase_of(const MAIN_CONTROLLER& c) {
    if (c.versus_session() == nullptr) return std::nullopt;
    return c.versus_session()->current_phase();
}

// One Nestseek window, its dialogs answered by the test.
struct side {
    explicit side(bool is_agent) : agent(is_agent) {
        c.set_pauses(0, 0);
        c.set_versus_settings(quick);
        c.set_inform([this](const std::string& t) { shown.push_back(t); });
        c.set_dialog_runner([this](QDialog& d) { return answer(d); });
    }
    ~side() { c.close(); }

    int answer(QDialog& d) {
        if (auto* g = dynamic_cast<GAME_DIALOG*>(&d)) {
            (versus ? g->versus_mode() : g->seek_mode())->setChecked(true);
            (big ? g->big_map() : g->little_map())->setChecked(true);
            g->number_of_seekers()->setValue(seekers);
            return QDialog::Accepted;
        }
        auto* m = dynamic_cast<MULTIPLAYER_DIALOG*>(&d);
        if (m == nullptr) return QDialog::Rejected;
        EXPECT_EQ(m->parent(), c.game_dialog());
        bool finished = false;
        QObject::connect(m, &QDialog::finished, [&finished] { finished = true; });
        (agent ? m->agent_button() : m->seeker_button())->setChecked(true);
        m->ip_address()->setText(QString::fromStdString(host));
        m->port()->setText(QString::number(port));
        m->start_button()->click();
        frozen = !m->start_button()->isEnabled() && m->port()->isReadOnly();
        first_status = m->status_label()->text().toStdString();
        if (while_waiting) std::exchange(while_waiting, nullptr)(*m);
        if (cancel_while_waiting && !finished) {
            m->cancel_button()->click();
            return m->result();
        }
        // The dialog closes when the game runs, or is usable again after a
        // failure.
        EXPECT_TRUE(spin_until([&] { return finished || m->start_button()->isEnabled(); }));
        return m->result();
    }

    MAIN_CONTROLLER c;
    bool agent;
    std::string host = "localhost";
    int port = 0;
    bool versus = true;
    bool big = false;
    int seekers = 3;
    bool frozen = false;
    std::string first_status;
    bool cancel_while_waiting = false;
    std::function<void(MULTIPLAYER_DIALOG&)> while_waiting;
    std::vector<std::string> shown;
};

// What both games must agree on after every move.
std::string snapshot(const GAME& g) {
    std::string s = "round " + std::to_string(g.current_round_number()) + ", turn " +
                    std::to_string(g.current_player_index()) + ", state " + std::to_string(g.state()) + "\n";
    for (const auto& p : g.players()) {
        s += p->name() + " at " + (p->location() ? p->location()->name() : "-") + ", tickets " +
             std::to_string(p->bus_tickets()) + "/" + std::to_string(p->rail_tickets()) + "/" +
             std::to_string(p->tram_tickets()) + "\n";
    }
    return s;
}

// How the clicks choose among the possible moves.
enum class aim { any, hunt, flee };

double distance(const PLACE& a, const PLACE& b) {
    const double dx = a.position()->x() - b.position()->x();
    const double dy = a.position()->y() - b.position()->y();
    return std::sqrt(dx * dx + dy * dy);
}

// How near `at` lies to the other side: for the agent the nearest
// Nestseeker, for a Nestseeker the agent.
double nearness(const GAME& g, const PLAYER& mover, const PLACE& at) {
    if (!mover.is_estate_agent()) return distance(at, *g.estate_agent()->location());
    double best = 1e18;
    for (int i = 2; i <= g.player_count(); ++i) best = std::min(best, distance(at, *g.player(i).location()));
    return best;
}

class versus_pair {
public:
    explicit versus_pair(int a_port) {
        agent.port = a_port;
        seeker.port = a_port;
    }

    // The first window registers; the other comes while it waits, after
    // `meanwhile` has run.
    void connect(bool agent_first = true, std::function<void()> meanwhile = {}) {
        side& first = agent_first ? agent : seeker;
        side& second = agent_first ? seeker : agent;
        first.while_waiting = [&first, &second, meanwhile](MULTIPLAYER_DIALOG&) {
            ASSERT_TRUE(spin_until([&] {
                return phase_of(first.c) == phase::registering || phase_of(first.c) == phase::waiting;
            }));
            if (meanwhile) meanwhile();
            second.c.open_game_dialog();
        };
        first.c.open_game_dialog();
        ASSERT_TRUE(spin_until([this] { return agent.c.versus_playing() && seeker.c.versus_playing(); }));
    }

    bool quiet(const side& s) const {
        return !s.c.idle_action_pending() && s.c.remote_moves_waiting() == 0 && s.c.game().place() == nullptr;
    }
    bool over(const side& s) const { return s.c.end_game_called_once(); }

    // Both have done all they can: the game is over on both, or one side
    // holds the turn and the other waits at the same turn.
    bool settled() const {
        if (!quiet(agent) || !quiet(seeker)) return false;
        if (over(agent) && over(seeker)) return true;
        const GAME& a = agent.c.game();
        const GAME& b = seeker.c.game();
        if (a.current_round_number() != b.current_round_number() ||
            a.current_player_index() != b.current_player_index() || a.state() != GAME::play_state ||
            b.state() != GAME::play_state)
            return false;
        return agent.c.my_turn() != seeker.c.my_turn();
    }

    // Clicks one of the current player's possible moves, chosen by `how`;
    // false when no click was taken.
    bool click_a_move(side& s, std::mt19937& random, aim how = aim::any) {
        const GAME& g = s.c.game();
        PLAYER* p = g.current_player();
        std::vector<const PLACE*> targets;
        for (const MOVE& m : *p->possible_moves()) targets.push_back(m.other_end(p->location()));
        std::shuffle(targets.begin(), targets.end(), random);
        if (how != aim::any) {
            std::stable_sort(targets.begin(), targets.end(), [&](const PLACE* x, const PLACE* y) {
                const double nx = nearness(g, *p, *x);
                const double ny = nearness(g, *p, *y);
                return how == aim::hunt ? nx < ny : nx > ny;
            });
        }
        for (const PLACE* target : targets) {
            s.c.center_on_player(p);
            const QPoint at = pixel_of(s.c, *target);
            s.c.process_click(at.x(), at.y(), 1);
            if (s.c.game().place() != nullptr) return true;
        }
        return false;
    }

    side agent{true};
    side seeker{false};
};

// Plays up to `most` moves by clicks on the side with the turn; after
// every move both games must agree. Stops early at the end of the game.
void play_in_step(versus_pair& pair, std::mt19937& random, int most, int& moves, aim how = aim::any) {
    moves = 0;
    for (;;) {
        ASSERT_TRUE(spin_until([&] { return pair.settled(); })) << "after " << moves << " moves";
        ASSERT_EQ(snapshot(pair.agent.c.game()), snapshot(pair.seeker.c.game())) << "after " << moves << " moves";
        if (pair.over(pair.agent) || moves == most) break;
        side& mover = pair.agent.c.my_turn() ? pair.agent : pair.seeker;
        side& other = &mover == &pair.agent ? pair.seeker : pair.agent;
        ASSERT_NE(title(mover.c).find("your turn"), std::string::npos) << title(mover.c);
        ASSERT_NE(title(other.c).find("waiting for"), std::string::npos) << title(other.c);
        // The one without the turn takes no click.
        PLAYER* p = other.c.game().current_player();
        const QPoint elsewhere = pixel_of(other.c, *p->possible_moves()->front().other_end(p->location()));
        other.c.process_click(elsewhere.x(), elsewhere.y(), 1);
        ASSERT_EQ(other.c.game().place(), nullptr);
        ASSERT_TRUE(pair.click_a_move(mover, random, how)) << "no possible move took a click";
        ++moves;
    }
}

// Both windows show the same end; the connections are gone with the game.
void expect_same_end(versus_pair& pair) {
    ASSERT_TRUE(pair.over(pair.agent) && pair.over(pair.seeker));
    EXPECT_TRUE(pair.agent.c.game().is_game_over());
    EXPECT_EQ(pair.agent.c.game().info_text(), pair.seeker.c.game().info_text());
    for (side* s : {&pair.agent, &pair.seeker}) {
        EXPECT_TRUE(s->shown.empty()) << s->shown.front();
        EXPECT_EQ(s->c.client(), nullptr);
        EXPECT_EQ(title(s->c), "NESTSEEK - Versus: the game is over");
    }
}

// ------------------------------------------------------------ whole games

struct game_case {
    bool big;
    int seekers;
    std::uint32_t seed;
};

void PrintTo(const game_case& k, std::ostream* os) {
    *os << (k.big ? "big map, " : "little map, ") << k.seekers << " Nestseekers, seed " << k.seed;
}

class whole_versus_games : public ::testing::TestWithParam<game_case> {};

TEST_P(whole_versus_games, stay_in_step_move_by_move_and_end_alike) {
    const game_case k = GetParam();
    server_process server;
    versus_pair pair(server.port());
    pair.agent.big = k.big;
    pair.agent.seekers = k.seekers;
    // The Nestseeker's own choices are not used.
    pair.seeker.big = !k.big;
    pair.seeker.seekers = 9 - k.seekers;
    ASSERT_NO_FATAL_FAILURE(pair.connect());
    EXPECT_TRUE(pair.agent.frozen);
    EXPECT_EQ(pair.agent.first_status, "Connecting to localhost port " + std::to_string(server.port()) + "...");
    EXPECT_EQ(pair.seeker.c.game().seeker_count(), k.seekers);
    EXPECT_EQ(pair.seeker.c.city()->name(), k.big ? "Harbor (big)" : "Harbor (little)");
    EXPECT_EQ(pair.seeker.c.game().game_mode(), GAME::versus_game);
    EXPECT_NE(title(pair.agent.c).find("your turn"), std::string::npos);
    EXPECT_NE(title(pair.seeker.c).find("waiting for the Estate Agent"), std::string::npos);

    std::mt19937 random(k.seed);
    int moves = 0;
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves));
    EXPECT_GT(moves, 0);
    RecordProperty("moves", moves);
    ASSERT_NO_FATAL_FAILURE(expect_same_end(pair));
    // Both have left the relay.
    EXPECT_TRUE(spin_until([&] {
        const std::string c = server.console();
        return c.find("Client disconnected.\nClient disconnected.\n") != std::string::npos;
    })) << server.console();
}

INSTANTIATE_TEST_SUITE_P(maps_seeds_and_counts, whole_versus_games,
                         ::testing::Values(game_case{false, 1, 11}, game_case{false, 3, 12}, game_case{false, 8, 13},
                                           game_case{true, 1, 21}, game_case{true, 3, 22}, game_case{true, 8, 23},
                                           game_case{false, 3, 31}, game_case{true, 3, 32}),
                         [](const ::testing::TestParamInfo<game_case>& i) {
                             return std::string(i.param.big ? "big" : "little") + "_" +
                                    std::to_string(i.param.seekers) + "_seekers_seed_" + std::to_string(i.param.seed);
                         });

// Game after game on one relay, neither window restarted, each game on a
// connection of its own: the first ends by a catch, the second (the
// Nestseekers' window first) by an escape, the third by one window leaving
// for a game of its own; an attempt cancelled while waiting; a fourth
// played to its end. Nothing of one game reaches the next.
TEST(versus_rematches, game_after_game_on_one_relay_whoever_starts_first) {
    server_process server;
    versus_pair pair(server.port());
    std::mt19937 random(5);
    int moves = 0;

    // 1. The agent first; the Nestseekers hunt it down.
    pair.agent.seekers = 8;
    ASSERT_NO_FATAL_FAILURE(pair.connect(true));
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves, aim::hunt));
    ASSERT_NO_FATAL_FAILURE(expect_same_end(pair));
    const int first_end = pair.agent.c.game().state();
    EXPECT_TRUE(first_end == GAME::agent_caught || first_end == GAME::agent_stuck) << first_end;

    // 2. The Nestseekers' window first: it waits with empty panes; the agent
    // keeps away from one Nestseeker on the big map until it escapes.
    pair.agent.seekers = 1;
    pair.agent.big = true;
    ASSERT_NO_FATAL_FAILURE(pair.connect(false, [&] {
        ASSERT_TRUE(spin_until([&] { return phase_of(pair.seeker.c) == phase::waiting; }));
        EXPECT_EQ(title(pair.seeker.c), "NESTSEEK - Versus: waiting for the Estate Agent to start the game...");
        EXPECT_EQ(game_text(pair.seeker.c), "");
        EXPECT_EQ(pair.seeker.c.main_window().player_stat_notebook()->count(), 0);
    }));
    EXPECT_EQ(pair.seeker.c.city()->name(), "Harbor (big)");
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves, aim::flee));
    ASSERT_NO_FATAL_FAILURE(expect_same_end(pair));
    EXPECT_EQ(pair.agent.c.game().state(), GAME::agent_escapes);

    // 3. The agent first; after some moves the Nestseekers' window starts a
    // game of its own, and the agent's window hears that it has left.
    pair.agent.seekers = 3;
    pair.agent.big = false;
    ASSERT_NO_FATAL_FAILURE(pair.connect(true));
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 5, moves, aim::flee));
    pair.seeker.versus = false;
    pair.seeker.c.open_game_dialog();
    EXPECT_EQ(pair.seeker.c.game().game_mode(), GAME::seek_game);
    ASSERT_TRUE(spin_until([&] { return !pair.agent.shown.empty(); }));
    EXPECT_EQ(pair.agent.shown,
              std::vector<std::string>{"The other player (Nestseekers) has started a new game. The game ends."});
    EXPECT_EQ(title(pair.agent.c), "NESTSEEK - Versus ended");
    pair.agent.shown.clear();

    // The Nestseekers' window tries again and cancels while it waits: its
    // own game goes on, the title is the program's again.
    pair.seeker.versus = true;
    pair.seeker.cancel_while_waiting = true;
    pair.seeker.while_waiting = [&](MULTIPLAYER_DIALOG&) {
        ASSERT_TRUE(spin_until([&] { return phase_of(pair.seeker.c) == phase::waiting; }));
        // A game of its own still runs behind the dialog: its pages stay.
        EXPECT_GT(pair.seeker.c.main_window().player_stat_notebook()->count(), 0);
    };
    pair.seeker.c.open_game_dialog();
    pair.seeker.cancel_while_waiting = false;
    EXPECT_EQ(pair.seeker.c.versus_session(), nullptr);
    EXPECT_EQ(title(pair.seeker.c), "NESTSEEK");
    EXPECT_FALSE(pair.seeker.c.is_break());
    EXPECT_TRUE(pair.seeker.c.idle_action_registered());
    EXPECT_EQ(pair.seeker.c.game().game_mode(), GAME::seek_game);

    // 4. The Nestseekers' window first again; played to its end.
    ASSERT_NO_FATAL_FAILURE(pair.connect(false));
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves));
    ASSERT_NO_FATAL_FAILURE(expect_same_end(pair));
    EXPECT_TRUE(pair.seeker.shown.empty());
}

// ------------------------------- a server that has hosted a game before

// The relay keeps its role flags for good: once both roles have been
// seen, every registration brings "Halleluja" at once, also to a side
// that is still alone.
void both_roles_seen(server_process& server) {
    auto agent = join(server, "Estate Agent");
    auto seeker = join(server, "Nestseeker");
    expect_from(*agent, "", "Halleluja");
    expect_from(*seeker, "", "Halleluja");
    agent->leave();
    seeker->leave();
    const std::string gone = "Client disconnected.\nClient disconnected.\n";
    ASSERT_TRUE(spin_until([&] { return server.console().find(gone) != std::string::npos; })) << server.console();
}

struct late_case {
    const char* name;
    bool agent_first;
    bool big;
    int seekers;
};

void PrintTo(const late_case& k, std::ostream* os) { *os << k.name; }

class versus_on_a_used_server : public ::testing::TestWithParam<late_case> {};

TEST_P(versus_on_a_used_server, the_first_window_waits_in_its_dialog_until_the_second_comes) {
    const late_case& k = GetParam();
    server_process server;
    ASSERT_NO_FATAL_FAILURE(both_roles_seen(server));
    versus_pair pair(server.port());
    pair.agent.big = k.big;
    pair.agent.seekers = k.seekers;
    pair.seeker.big = !k.big;
    pair.seeker.seekers = 9 - k.seekers;
    side& first = k.agent_first ? pair.agent : pair.seeker;
    ASSERT_NO_FATAL_FAILURE(pair.connect(k.agent_first, [&] {
        // Alone on the server, the first side hears "Halleluja" at once and
        // waits, its dialog open; some time later the other side comes.
        ASSERT_TRUE(spin_until([&] { return phase_of(first.c) == phase::waiting; }));
        spin_for(300ms);
        EXPECT_EQ(phase_of(first.c), phase::waiting);
        EXPECT_FALSE(first.c.versus_playing());
        EXPECT_FALSE(first.c.my_turn());
        EXPECT_FALSE(first.c.idle_action_registered());
        const std::string waits = k.agent_first ? "Versus: waiting for the Nestseekers to join..."
                                                : "Versus: waiting for the Estate Agent to start the game...";
        EXPECT_EQ(title(first.c), "NESTSEEK - " + waits);
        EXPECT_EQ(first.c.multiplayer_dialog()->status_label()->text().toStdString(),
                  k.agent_first ? "Waiting for the Nestseekers to join..."
                                : "Waiting for the Estate Agent to start the game...");
    }));
    EXPECT_EQ(pair.seeker.c.game().seeker_count(), k.seekers);
    EXPECT_EQ(pair.seeker.c.city()->name(), k.big ? "Harbor (big)" : "Harbor (little)");
    EXPECT_NE(game_text(pair.seeker.c).find("The Estate Agent chose the game: " +
                                            std::string(k.big ? "Harbor (big)" : "Harbor (little)")),
              std::string::npos);
    std::mt19937 random(k.seekers);
    int moves = 0;
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 6, moves, aim::flee));
    EXPECT_EQ(moves, 6);
    EXPECT_TRUE(pair.agent.shown.empty()) << pair.agent.shown.front();
    EXPECT_TRUE(pair.seeker.shown.empty()) << pair.seeker.shown.front();
}

INSTANTIATE_TEST_SUITE_P(cases, versus_on_a_used_server,
                         ::testing::Values(late_case{"the_agent_first", true, false, 2},
                                           late_case{"the_nestseeker_first", false, true, 3}),
                         [](const ::testing::TestParamInfo<late_case>& i) { return std::string(i.param.name); });

TEST(versus, a_window_waiting_in_its_dialog_sees_the_server_go_and_can_cancel) {
    server_process server;
    ASSERT_NO_FATAL_FAILURE(both_roles_seen(server));
    side agent(true);
    agent.port = server.port();
    agent.while_waiting = [&](MULTIPLAYER_DIALOG& d) {
        ASSERT_TRUE(spin_until([&] { return phase_of(agent.c) == phase::waiting; }));
        EXPECT_EQ(server.stop(SIGTERM), 128 + SIGTERM);
        ASSERT_TRUE(spin_until([&] { return !agent.shown.empty(); }));
        EXPECT_EQ(agent.shown[0], "The game server has shut down.");
        // The dialog can be used again; the user cancels.
        EXPECT_TRUE(d.start_button()->isEnabled());
        EXPECT_EQ(agent.c.versus_session(), nullptr);
        d.cancel_button()->click();
    };
    agent.c.open_game_dialog();
    EXPECT_EQ(agent.shown.size(), 1u);
    EXPECT_EQ(agent.c.client(), nullptr);
    EXPECT_FALSE(agent.c.idle_action_registered());
    EXPECT_FALSE(agent.c.is_break());
    EXPECT_FALSE(agent.c.is_closed());
    EXPECT_EQ(title(agent.c), "NESTSEEK");
}

// ------------------------------------------- leaving and failures

struct failure_case {
    const char* name;
    std::function<void(server_process&, versus_pair&)> act;
    // What each side is told; empty when that side has gone itself.
    const char* agent_sees;
    const char* seeker_sees;
    // What standard error says besides (nothing looked for when empty).
    const char* error = "";
};

void PrintTo(const failure_case& k, std::ostream* os) { *os << k.name; }

class versus_failures : public ::testing::TestWithParam<failure_case> {};

TEST_P(versus_failures, end_the_game_with_a_message_and_the_window_goes_on) {
    const failure_case& k = GetParam();
    server_process server;
    versus_pair pair(server.port());
    ASSERT_NO_FATAL_FAILURE(pair.connect());
    ASSERT_TRUE(spin_until([&] { return pair.settled(); }));
    stderr_capture capture;
    k.act(server, pair);
    for (side* s : {&pair.agent, &pair.seeker}) {
        const std::string expected = s->agent ? k.agent_sees : k.seeker_sees;
        if (expected.empty()) continue;
        SCOPED_TRACE(s->agent ? "agent" : "seeker");
        ASSERT_TRUE(spin_until([&] { return contains(s->shown, expected); }))
            << (s->shown.empty() ? "nothing shown" : s->shown.back());
        EXPECT_EQ(s->shown.size(), 1u);
        EXPECT_FALSE(s->c.versus_playing());
        EXPECT_EQ(s->c.client(), nullptr);
        EXPECT_FALSE(s->c.idle_action_registered());
        EXPECT_FALSE(s->c.is_closed());
        EXPECT_NE(game_text(s->c).find(expected), std::string::npos);
        EXPECT_EQ(title(s->c), "NESTSEEK - Versus ended");
    }
    const std::string errors = capture.text();
    for (side* s : {&pair.agent, &pair.seeker}) {
        const std::string expected = s->agent ? k.agent_sees : k.seeker_sees;
        if (expected.empty()) continue;
        // Clicks do nothing now, and a game of one's own starts.
        s->c.process_click(10, 10, 1);
        s->versus = false;
        s->c.open_game_dialog();
        EXPECT_TRUE(s->c.idle_action_registered());
        EXPECT_EQ(s->c.game().game_mode(), GAME::seek_game);
        EXPECT_EQ(title(s->c), "NESTSEEK");
    }
    // The user reads a sentence; standard error has the details.
    EXPECT_NE(errors.find(k.error), std::string::npos) << errors;
}

// A third client that says `texts` on the relay, as `client_name`, after
// registering as `role` (not at all when empty), and leaves; back once the
// relay has read all of it (then every player hears what it forwarded
// before anything said later).
void inject(server_process& server, const std::string& role, const std::string& client_name,
            const std::vector<std::string>& texts) {
    const std::size_t before = server.lines();
    std::unique_ptr<peer> other;
    if (role.empty()) {
        other = std::make_unique<peer>(server.port());
    } else {
        other = join(server, role);
        expect_from(*other, "", "Halleluja");
    }
    for (const std::string& text : texts) other->send(client_name, text);
    other->leave();
    const std::size_t registered = role.empty() ? 0 : 1;
    EXPECT_TRUE(spin_until([&] { return server.lines() >= before + registered + 1; })) << server.console();
}

// A third client registers as a Nestseeker and sends `text` to the agent.
void inject(server_process& server, const std::string& text) { inject(server, "Nestseeker", "Nestseeker", {text}); }

versus::number game_number(const side& s) { return s.c.versus_session()->set_up().game; }
versus::number ticket_of(const side& s) { return s.c.versus_session()->set_up().ticket; }

INSTANTIATE_TEST_SUITE_P(
    cases, versus_failures,
    ::testing::Values(
        failure_case{"the_nestseeker_closes", [](server_process&, versus_pair& p) { p.seeker.c.close(); },
                     "The other player (Nestseekers) has closed Nestseek. The game ends.", ""},
        failure_case{"the_agent_closes", [](server_process&, versus_pair& p) { p.agent.c.close(); }, "",
                     "The other player (Estate Agent) has closed Nestseek. The game ends."},
        failure_case{"the_server_stops_on_sigterm",
                     [](server_process& s, versus_pair&) { EXPECT_EQ(s.stop(SIGTERM), 128 + SIGTERM); },
                     "The game server has shut down. The game ends.", "The game server has shut down. The game ends."},
        failure_case{"the_server_vanishes", [](server_process& s, versus_pair&) { s.stop(SIGKILL); },
                     "The connection to the game server was lost.", "The connection to the game server was lost.",
                     "Nestseek: the connection to the game server was lost: "},
        failure_case{"a_move_to_nowhere",
                     [](server_process& s, versus_pair& p) {
                         inject(s, versus::move_text({game_number(p.agent), 1, 2, "Nowhere"}));
                         std::mt19937 random(1);
                         ASSERT_TRUE(p.click_a_move(p.agent, random));
                     },
                     "The games on the two computers differ; the game ends.",
                     "The other player's game no longer matches this one; the game ends.",
                     "Nestseek: the games on the two computers differ: "},
        failure_case{"another_versus_game",
                     [](server_process&, versus_pair& p) {
                         p.agent.cancel_while_waiting = true;
                         p.agent.c.open_game_dialog();
                     },
                     "", "The other player (Estate Agent) has started a new game. The game ends."},
        failure_case{"a_game_of_ones_own",
                     [](server_process&, versus_pair& p) {
                         p.seeker.versus = false;
                         p.seeker.c.open_game_dialog();
                         EXPECT_EQ(p.seeker.c.client(), nullptr);
                         EXPECT_EQ(p.seeker.c.game().game_mode(), GAME::seek_game);
                     },
                     "The other player (Nestseekers) has started a new game. The game ends.", ""},
        // A stranger registered as the agent ends the Nestseekers' game in
        // the agent's name; the agent's window learns what happened.
        failure_case{"a_leave_in_the_agents_name",
                     [](server_process& s, versus_pair& p) {
                         inject(s, "Estate Agent", "Estate Agent",
                                {versus::leave_text({game_number(p.agent), ticket_of(p.agent), versus::leave_reason::exit},
                                                    "Estate Agent")});
                     },
                     "The other player (Nestseekers) has ended the game: it was told that this window had left, but it has not. "
                     "Another client on the game server may have spoken in this window's name.",
                     "The other player (Estate Agent) has closed Nestseek. The game ends."}),
    [](const ::testing::TestParamInfo<failure_case>& i) { return std::string(i.param.name); });

// The working folder for a while.
class in_folder {
public:
    explicit in_folder(const std::filesystem::path& a_folder) : back_(std::filesystem::current_path()) {
        std::filesystem::current_path(a_folder);
    }
    ~in_folder() { std::filesystem::current_path(back_); }
    in_folder(const in_folder&) = delete;
    in_folder& operator=(const in_folder&) = delete;

private:
    std::filesystem::path back_;
};

// The agent's window has taken the join of a waiting Nestseekers' window
// and cannot start its game there: it tells that window, which ends at
// once rather than wait for a set-up that never comes.
struct unable_case {
    const char* name;
    // Fills the folder the agent's window runs in.
    std::function<void(const std::filesystem::path&)> fill;
    const char* agent_sees;
};

void PrintTo(const unable_case& k, std::ostream* os) { *os << k.name; }

class an_agent_that_cannot_start : public ::testing::TestWithParam<unable_case> {};

TEST_P(an_agent_that_cannot_start, ends_the_joined_nestseekers_window_at_once) {
    const unable_case& k = GetParam();
    server_process server;
    versus_pair pair(server.port());
    support::testing::scratch_dir folder("versus_unable");
    k.fill(folder.path());
    // The agent's window tells the user only once the other window has been
    // told: a dialog shown first would keep that window waiting until the
    // user closes it.
    pair.agent.c.set_inform([&](const std::string& t) {
        pair.agent.shown.push_back(t);
        EXPECT_EQ(pair.agent.c.versus_session(), nullptr) << "shown while the game was still being set up: " << t;
    });
    pair.seeker.while_waiting = [&](MULTIPLAYER_DIALOG&) {
        ASSERT_TRUE(spin_until([&] { return server.lines() == 1; })) << server.console();
        // Both windows run in this process: the agent's comes, takes the
        // join and looks for its map in that folder.
        in_folder there(folder.path());
        pair.agent.c.open_game_dialog();
    };
    pair.seeker.c.open_game_dialog();
    EXPECT_TRUE(contains(pair.agent.shown, k.agent_sees)) << testing::PrintToString(pair.agent.shown);
    EXPECT_EQ(pair.seeker.shown,
              std::vector<std::string>{"The game cannot start on the other player's computer. The game ends."});
    for (side* s : {&pair.agent, &pair.seeker}) {
        EXPECT_EQ(s->c.versus_session(), nullptr);
        EXPECT_FALSE(s->c.idle_action_registered());
        EXPECT_FALSE(s->c.is_break());
        EXPECT_EQ(title(s->c), "NESTSEEK");
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, an_agent_that_cannot_start,
    ::testing::Values(unable_case{"no_data_folder", [](const std::filesystem::path&) {},
                                  "The map harbor_little_city.xml cannot be opened here. The game ends."},
                      unable_case{"a_map_without_its_main_station",
                                  [](const std::filesystem::path& dir) {
                                      std::filesystem::create_directory(dir / "data");
                                      std::filesystem::rename(write_map_without_main_station(dir / "data"),
                                                              dir / "data" / little_map);
                                  },
                                  "The game cannot start on this map. The game ends."}),
    [](const ::testing::TestParamInfo<unable_case>& i) { return std::string(i.param.name); });

// A window that comes to a relay with no room left is told so by the
// relay ("Full", then the close) and names the server as full. A close
// without that word, or a "Full" some client sent (forwarded with `over`),
// reads as a lost connection.
struct newcomer_case {
    const char* name;
    // What a relay of the test's own does with the window's connection once
    // the registration is in, before it closes it; none: the real relay,
    // every place of it taken by a registered client.
    std::function<void(protocol::tcp_socket&)> answer;
    bool told_full;
};

void PrintTo(const newcomer_case& k, std::ostream* os) { *os << k.name; }

class a_relay_without_room : public ::testing::TestWithParam<newcomer_case> {};

TEST_P(a_relay_without_room, is_named_as_full_and_nothing_else_is) {
    const newcomer_case& k = GetParam();
    side window(true);
    std::optional<server_process> server;
    std::vector<std::unique_ptr<peer>> players;
    std::optional<protocol::tcp_listener> own;
    if (k.answer) {
        own.emplace(protocol::tcp_listener::listen_on(0, 5, "127.0.0.1"));
        window.port = own->port();
        window.while_waiting = [&](MULTIPLAYER_DIALOG&) {
            std::optional<protocol::tcp_socket> connection;
            ASSERT_TRUE(spin_until([&] { return (connection = own->accept_one()).has_value(); }));
            ASSERT_TRUE(spin_until([&] { return connection->wait_readable(0ms); }));
            EXPECT_EQ(text_of(protocol::retrieve_from(*connection).message->text()), "Estate Agent");
            k.answer(*connection);
            connection->close();
        };
    } else {
        server.emplace();
        for (int i = 0; i < 16; ++i) players.push_back(join(*server, i % 2 == 0 ? "Estate Agent" : "Nestseeker"));
        window.port = server->port();
    }
    stderr_capture capture;
    window.c.open_game_dialog();
    const std::string errors = capture.text();
    const std::string expected = k.told_full ? "The game server at localhost port " + std::to_string(window.port) +
                                                   " is full. Try again later."
                                             : "The connection to the game server was lost.";
    EXPECT_EQ(window.shown, std::vector<std::string>{expected});
    // Only a lost connection has a reason on standard error.
    EXPECT_EQ(errors.find("Nestseek: the connection to the game server was lost: ") != std::string::npos,
              !k.told_full)
        << errors;
    EXPECT_EQ(window.c.versus_session(), nullptr);
    EXPECT_FALSE(window.c.is_break());
    EXPECT_EQ(title(window.c), "NESTSEEK");
}

void say(protocol::tcp_socket& a_connection, const std::string& client_name, const std::string& text, bool over) {
    protocol::independent_store(*make_message(client_name, text, over), a_connection);
}

INSTANTIATE_TEST_SUITE_P(
    cases, a_relay_without_room,
    ::testing::Values(newcomer_case{"sixteen_registered_players", {}, true},
                      newcomer_case{"its_word_then_the_close",
                                    [](protocol::tcp_socket& c) { say(c, "", "Full", false); }, true},
                      newcomer_case{"a_close_without_a_word", [](protocol::tcp_socket&) {}, false},
                      newcomer_case{"a_clients_full_forwarded", [](protocol::tcp_socket& c) { say(c, "", "Full", true); },
                                    false},
                      newcomer_case{"a_full_with_a_name",
                                    [](protocol::tcp_socket& c) { say(c, "Nestseeker", "Full", false); }, false}),
    [](const ::testing::TestParamInfo<newcomer_case>& i) { return std::string(i.param.name); });

// What strangers on the relay say changes nothing: the two players finish
// their game in step and alike. Nothing that a client says before it
// registers reaches anyone, whatever it claims; what a registered client
// says reaches the other role, where only words of this game by the other
// player would count.
struct stranger_case {
    const char* name;
    // The role it registers as ("" when it does not) and the name it gives.
    const char* role;
    const char* client_name;
    // What it says, once the agent has made its first move.
    std::function<std::vector<std::string>(const versus_pair&)> texts;
    // The Nestseekers' window asks whether its agent is still there, and
    // the agent's window answers.
    bool asked = false;
};

void PrintTo(const stranger_case& k, std::ostream* os) { *os << k.name; }

class strangers_on_the_relay : public ::testing::TestWithParam<stranger_case> {};

TEST_P(strangers_on_the_relay, change_nothing_in_a_running_game) {
    const stranger_case& k = GetParam();
    server_process server;
    versus_pair pair(server.port());
    ASSERT_NO_FATAL_FAILURE(pair.connect());
    std::mt19937 random(4);
    int moves = 0;
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1, moves, aim::flee));
    // Listeners of either role hear what each window says from now on.
    std::unique_ptr<peer> hears_seekers;
    std::unique_ptr<peer> hears_agent;
    if (k.asked) {
        hears_seekers = join(server, "Estate Agent");
        hears_agent = join(server, "Nestseeker");
    }
    inject(server, k.role, k.client_name, k.texts(pair));
    if (k.asked) {
        const versus::probe first{game_number(pair.agent), 1};
        EXPECT_TRUE(hears(*hears_seekers, "Nestseeker", versus::probe_text(first)));
        EXPECT_TRUE(hears(*hears_agent, "Estate Agent", versus::answer_text(first)));
    }
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves));
    ASSERT_NO_FATAL_FAILURE(expect_same_end(pair));
    if (std::string(k.role).empty()) {
        EXPECT_NE(server.diagnostics().find("ignored a message before it registered"), std::string::npos);
    }
}

versus::number another(versus::number game) { return game + 1 == 0 ? 1 : game + 1; }

// The Nestseekers' move of this turn, to a place the Nestseeker may go.
std::string a_move_of_this_turn(const versus_pair& p) {
    const GAME& g = p.agent.c.game();
    const PLACE* to = a_move_going_on(*g.current_player(), g);
    return versus::move_text({game_number(p.agent), g.current_round_number(), g.current_player_index(),
                              to != nullptr ? to->name() : "Hauptbahnhof"});
}

std::string a_leave_of_this_game(const versus_pair& p, const char* role) {
    return versus::leave_text({game_number(p.agent), ticket_of(p.agent), versus::leave_reason::exit}, role);
}

INSTANTIATE_TEST_SUITE_P(
    cases, strangers_on_the_relay,
    ::testing::Values(
        stranger_case{"unregistered_down", "", "", [](const versus_pair&) { return std::vector<std::string>{"Down"}; }},
        stranger_case{"unregistered_move_of_this_turn", "", "Nestseeker",
                      [](const versus_pair& p) { return std::vector<std::string>{a_move_of_this_turn(p)}; }},
        stranger_case{"unregistered_leave_of_this_game_as_either_role", "", "Estate Agent",
                      [](const versus_pair& p) {
                          return std::vector<std::string>{a_leave_of_this_game(p, "Estate Agent"),
                                                          a_leave_of_this_game(p, "Nestseeker")};
                      }},
        stranger_case{"registered_agent_down", "Estate Agent", "",
                      [](const versus_pair&) { return std::vector<std::string>{"Down"}; }},
        stranger_case{"registered_nestseeker_down", "Nestseeker", "",
                      [](const versus_pair&) { return std::vector<std::string>{"Down"}; }},
        stranger_case{"registered_nestseeker_words_of_other_games", "Nestseeker", "Nestseeker",
                      [](const versus_pair& p) {
                          const versus::number other = another(game_number(p.agent));
                          return std::vector<std::string>{
                              "Hello there",
                              versus::move_text({other, 1, 2, "Nowhere"}),
                              versus::leave_text({other, 0, versus::leave_reason::exit}, "Nestseeker"),
                              versus::leave_text({0, another(ticket_of(p.agent)), versus::leave_reason::cancel},
                                                 "Nestseeker"),
                              versus::answer_text({other, 1}),
                              versus::join_text(5),
                              versus::setup_text({other, 5, little_map, 3, 1}),
                              versus::probe_text({other, 1})};
                      }},
        stranger_case{"registered_agent_words_of_other_games", "Estate Agent", "Estate Agent",
                      [](const versus_pair& p) {
                          const versus::number game = game_number(p.agent);
                          return std::vector<std::string>{
                              versus::setup_text({another(game), 5, little_map, 3, 1}),
                              versus::setup_text({game, another(ticket_of(p.agent)), big_map, 2, 1}),
                              versus::answer_text({game, 1}),
                              versus::leave_text({0, ticket_of(p.agent), versus::leave_reason::cancel},
                                                 "Estate Agent")};
                      }},
        // The Nestseekers' window asks whether its agent is still there, and
        // it is.
        stranger_case{"registered_agent_gone", "Estate Agent", "Estate Agent",
                      [](const versus_pair&) { return std::vector<std::string>{"Gone"}; }, true}),
    [](const ::testing::TestParamInfo<stranger_case>& i) { return std::string(i.param.name); });

// A third window registers as a Nestseeker while a game runs: it waits and
// says so, and the two players finish their game, whether the stranger
// stays to the end or leaves in the middle (the relay then tells the agent
// that a Nestseeker has gone, and its own answers).
class a_stranger : public ::testing::TestWithParam<bool> {};

TEST_P(a_stranger, neither_disturbs_nor_ends_the_running_game) {
    const bool leaves_early = GetParam();
    server_process server;
    versus_pair pair(server.port());
    ASSERT_NO_FATAL_FAILURE(pair.connect());
    std::mt19937 random(8);
    int moves = 0;
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 4, moves, aim::flee));

    side stranger(false);
    stranger.port = server.port();
    stranger.cancel_while_waiting = true;
    stranger.while_waiting = [&](MULTIPLAYER_DIALOG& d) {
        ASSERT_TRUE(spin_until([&] { return phase_of(stranger.c) == phase::waiting; }));
        EXPECT_EQ(title(stranger.c), "NESTSEEK - Versus: waiting for the Estate Agent to start the game...");
        EXPECT_EQ(d.status_label()->text(), "Waiting for the Estate Agent to start the game...");
        if (leaves_early) return;
        ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves));
        EXPECT_EQ(phase_of(stranger.c), phase::waiting);
    };
    stranger.c.open_game_dialog();
    EXPECT_EQ(stranger.c.versus_session(), nullptr);
    EXPECT_EQ(title(stranger.c), "NESTSEEK");
    EXPECT_TRUE(stranger.shown.empty()) << stranger.shown.front();
    if (leaves_early) {
        // The agent asks its Nestseekers whether they are still there.
        spin_for(quick.probe_patience + 500ms);
        EXPECT_TRUE(pair.agent.c.versus_playing());
        ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves));
    }
    ASSERT_NO_FATAL_FAILURE(expect_same_end(pair));
}

INSTANTIATE_TEST_SUITE_P(cases, a_stranger, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "leaving_in_the_middle" : "waiting_to_the_end");
                         });

TEST(versus, space_pauses_one_window_and_its_title_says_so) {
    server_process server;
    versus_pair pair(server.port());
    ASSERT_NO_FATAL_FAILURE(pair.connect());
    ASSERT_TRUE(spin_until([&] { return pair.settled(); }));
    pair.seeker.c.toggle_break();
    EXPECT_EQ(title(pair.seeker.c), "NESTSEEK - Versus: waiting for the Estate Agent... - paused, Space goes on");
    // The agent's move waits until the break ends.
    std::mt19937 random(2);
    ASSERT_TRUE(pair.click_a_move(pair.agent, random));
    ASSERT_TRUE(spin_until([&] { return pair.seeker.c.remote_moves_waiting() == 1; }));
    spin_for(100ms);
    EXPECT_EQ(pair.seeker.c.game().current_player_index(), 1);
    pair.seeker.c.toggle_break();
    EXPECT_EQ(title(pair.seeker.c).find("paused"), std::string::npos);
    ASSERT_TRUE(spin_until([&] { return pair.settled(); }));
    EXPECT_EQ(snapshot(pair.agent.c.game()), snapshot(pair.seeker.c.game()));
}

// A host that cannot be found is named, with the look-up's reason (here a
// look-up that fails at once, so no query leaves the machine).
TEST(versus, a_host_that_cannot_be_found_is_named_with_the_reason) {
    side agent(true);
    agent.host = "nohost.invalid";
    agent.port = 6000;
    VERSUS_SESSION::settings settings = quick;
    settings.resolve = [](const std::string& host, int) -> std::vector<protocol::socket_address> {
        throw protocol::lookup_error(host, "Name or service not known");
    };
    agent.c.set_versus_settings(settings);
    testing::internal::CaptureStderr();
    agent.c.open_game_dialog();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(agent.shown.size(), 1u);
    EXPECT_EQ(agent.shown[0], "Cannot find the computer \"nohost.invalid\": Name or service not known.");
    EXPECT_NE(errors.find("IN RESCUE\n"), std::string::npos) << errors;
    EXPECT_EQ(agent.c.client(), nullptr);
    EXPECT_FALSE(agent.c.is_break());
    EXPECT_EQ(title(agent.c), "NESTSEEK");
}

TEST(versus, no_server_is_told_and_the_dialog_can_be_used_again) {
    int port = 0;
    {
        auto probe = protocol::tcp_listener::listen_on(0, 5, "127.0.0.1");
        port = probe.port();
    }
    side agent(true);
    agent.port = port;
    testing::internal::CaptureStderr();
    agent.c.open_game_dialog();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(agent.shown.size(), 1u);
    EXPECT_EQ(agent.shown[0], "No game server answers at localhost port " + std::to_string(port) +
                                  ".\nStart nestlink_server there, or check the host and port.");
    EXPECT_NE(errors.find("IN RESCUE\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Connection refused"), std::string::npos) << errors;
    EXPECT_EQ(agent.c.client(), nullptr);
    EXPECT_FALSE(agent.c.idle_action_registered());
    EXPECT_FALSE(agent.c.is_break());
    EXPECT_FALSE(agent.c.is_closed());
    EXPECT_EQ(title(agent.c), "NESTSEEK");
}

TEST(versus, ports_outside_the_tcp_range_are_refused) {
    for (const char* text : {"0", "70000", "12a", ""}) {
        side agent(true);
        agent.c.set_dialog_runner([&](QDialog& d) {
            if (auto* g = dynamic_cast<GAME_DIALOG*>(&d)) {
                g->versus_mode()->setChecked(true);
                return static_cast<int>(QDialog::Accepted);
            }
            auto& m = dynamic_cast<MULTIPLAYER_DIALOG&>(d);
            EXPECT_EQ(m.port()->text(), "6000");
            m.port()->setText(text);
            m.start_button()->click();
            EXPECT_TRUE(m.start_button()->isEnabled());
            return m.result();
        });
        agent.c.open_game_dialog();
        ASSERT_EQ(agent.shown.size(), 1u) << text;
        EXPECT_EQ(agent.shown[0], "The port must be a whole number from 1 to 65535.");
        EXPECT_EQ(agent.c.client(), nullptr);
        EXPECT_FALSE(agent.c.is_break());
    }
}

TEST(versus, cancel_while_waiting_for_the_other_side_drops_the_attempt) {
    server_process server;
    side agent(true);
    agent.port = server.port();
    agent.cancel_while_waiting = true;
    agent.while_waiting = [&](MULTIPLAYER_DIALOG& d) {
        ASSERT_TRUE(spin_until([&] { return server.console() == "Estate Agent connected\n"; })) << server.console();
        EXPECT_EQ(title(agent.c), "NESTSEEK - waiting for the other player...");
        EXPECT_EQ(d.status_label()->text(), "Connected; waiting for the other player...");
    };
    agent.c.open_game_dialog();
    EXPECT_TRUE(agent.frozen);
    EXPECT_EQ(agent.c.client(), nullptr);
    EXPECT_FALSE(agent.c.is_break());
    EXPECT_TRUE(agent.shown.empty());
    EXPECT_EQ(title(agent.c), "NESTSEEK");
    // The server heard the registration and the goodbye.
    EXPECT_TRUE(spin_until([&] { return server.console() == "Estate Agent connected\nClient disconnected.\n"; }))
        << server.console();
}

// An address that never answers: the window goes on (a timer keeps
// firing) while it connects, and Cancel ends the attempt at once.
TEST(versus, a_connect_that_never_answers_keeps_the_window_going_and_cancel_ends_it) {
    network_testing::deaf_listener deaf;
    side agent(true);
    agent.port = deaf.port();
    agent.cancel_while_waiting = true;
    int beats = 0;
    agent.while_waiting = [&](MULTIPLAYER_DIALOG& d) {
        EXPECT_EQ(d.status_label()->text().toStdString(),
                  "Connecting to localhost port " + std::to_string(deaf.port()) + "...");
        EXPECT_EQ(title(agent.c), "NESTSEEK - connecting to the game server...");
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
        beat.start(10);
        spin_for(500ms);
        EXPECT_EQ(phase_of(agent.c), phase::connecting);
    };
    testing::internal::CaptureStderr();
    const auto before_cancel = std::chrono::steady_clock::now();
    agent.c.open_game_dialog();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_LT(std::chrono::steady_clock::now() - before_cancel, 4s);
    EXPECT_GT(beats, 10);
    EXPECT_EQ(agent.c.versus_session(), nullptr);
    EXPECT_EQ(title(agent.c), "NESTSEEK");
    EXPECT_TRUE(agent.shown.empty());
    EXPECT_FALSE(agent.c.is_break());
    // Cancelled, not failed.
    EXPECT_EQ(errors, "");
}

// --------------------------------------------- against a scripted side

// The agent's window against a scripted Nestseekers' side that joins with
// ticket 99 while the window waits.
struct agent_against_a_script {
    explicit agent_against_a_script(int seekers = 2) {
        agent.port = server.port();
        agent.seekers = seekers;
        agent.while_waiting = [this](MULTIPLAYER_DIALOG&) {
            ASSERT_TRUE(spin_until([&] { return server.lines() == 1; })) << server.console();
            seeker = join(server, "Nestseeker");
            expect_from(*seeker, "", "Halleluja");
            EXPECT_FALSE(agent.c.versus_playing());
            seeker->send("Nestseeker", versus::join_text(99));
        };
        agent.c.open_game_dialog();
        EXPECT_TRUE(agent.c.versus_playing());
        if (seeker == nullptr) return;
        const auto m = next_from(*seeker);
        EXPECT_EQ(text_of(m->client_name()), "Estate Agent");
        EXPECT_TRUE(m->over());
        set_up = versus::read_setup(text_of(m->text()), {little_map, big_map}).value_or(versus::setup{});
    }

    // The agent's click on a possible move; the place clicked, or null
    // when the agent has none (see agent_boxed_in).
    const PLACE* click() {
        EXPECT_TRUE(spin_until([&] {
            return !agent.c.idle_action_pending() &&
                   (agent.c.game().is_game_over() ||
                    (agent.c.my_turn() && agent.c.game().state() == GAME::play_state));
        }));
        if (!agent.c.my_turn()) return nullptr;
        PLAYER& p = *agent.c.game().current_player();
        const PLACE* target = an_agent_move(agent.c.game());
        if (target == nullptr) return nullptr;
        agent.c.center_on_player(&p);
        const QPoint at = pixel_of(agent.c, *target);
        agent.c.process_click(at.x(), at.y(), 1);
        return target;
    }

    server_process server;
    side agent{true};
    std::unique_ptr<peer> seeker;
    versus::setup set_up;
};

TEST(versus_scripted, the_agent_sends_its_game_and_its_moves_and_says_goodbye) {
    agent_against_a_script s;
    ASSERT_NE(s.seeker, nullptr);
    EXPECT_EQ(s.set_up.ticket, 99u);
    EXPECT_NE(s.set_up.game, 0u);
    EXPECT_EQ(s.set_up.map_file, little_map);
    EXPECT_EQ(s.set_up.seekers, 2);
    side& agent = s.agent;

    // Beside every place, and on a place that is no possible move: nothing
    // is sent and the turn stays.
    ASSERT_TRUE(spin_until([&] { return !agent.c.idle_action_pending(); }));
    if (an_agent_move(agent.c.game()) == nullptr) GTEST_SKIP() << agent_boxed_in;
    ASSERT_TRUE(agent.c.my_turn());
    agent.c.process_click(0, 0, 1);
    PLAYER& p = *agent.c.game().current_player();
    const PLACE* far = nullptr;
    for (const auto& [name, q] : agent.c.city()->places()) {
        bool possible = q == p.location();
        for (const MOVE& m : *p.possible_moves()) possible = possible || m.other_end(p.location()) == q;
        if (!possible) far = q;
    }
    ASSERT_NE(far, nullptr);
    const QPoint far_pixel = pixel_of(agent.c, *far);
    agent.c.process_click(far_pixel.x(), far_pixel.y(), 1);
    EXPECT_TRUE(agent.c.my_turn());
    EXPECT_EQ(agent.c.game().place(), nullptr);

    const PLACE* target = s.click();
    ASSERT_NE(target, nullptr) << agent_boxed_in;
    expect_from(*s.seeker, "Estate Agent", versus::move_text({s.set_up.game, 1, 1, target->name()}));
    ASSERT_TRUE(spin_until([&] { return !agent.c.idle_action_pending(); }));
    EXPECT_EQ(p.location(), target);
    EXPECT_FALSE(agent.c.my_turn());
    EXPECT_EQ(title(agent.c), "NESTSEEK - Versus: waiting for the Nestseekers...");

    // The next Nestseeker's move comes by name and is made here (one boxed
    // in by the other at its random start has lost its turn already); then
    // the turn goes on.
    const GAME& game = agent.c.game();
    PLAYER& next = *game.current_player();
    ASSERT_FALSE(next.is_estate_agent());
    const int index = game.current_player_index();
    const PLACE* its_target = a_move_going_on(next, game);
    ASSERT_NE(its_target, nullptr);
    s.seeker->send("Nestseeker", versus::move_text({s.set_up.game, 1, index, its_target->name()}));
    ASSERT_TRUE(spin_until([&] { return next.location() == its_target && !agent.c.idle_action_pending(); }));
    ASSERT_NE(game.current_player(), &next);
    const bool agents_turn = game.current_player()->is_estate_agent();
    EXPECT_EQ(agent.c.my_turn(), agents_turn);
    EXPECT_EQ(title(agent.c), agents_turn ? "NESTSEEK - Versus: your turn (Agent)"
                                          : "NESTSEEK - Versus: waiting for the Nestseekers...");

    // Asked whether it is there, the window answers at once.
    s.seeker->send("Nestseeker", versus::probe_text({s.set_up.game, 4}));
    expect_from(*s.seeker, "Estate Agent", versus::answer_text({s.set_up.game, 4}));

    // Leaving: first the word the other side sees, then `over`; the relay
    // tells the Nestseekers that the agent has gone.
    agent.c.close();
    expect_from(*s.seeker, "Estate Agent",
                versus::leave_text({s.set_up.game, 99, versus::leave_reason::exit}, "Estate Agent"));
    expect_from(*s.seeker, "Estate Agent", "Gone");
    EXPECT_TRUE(agent.shown.empty()) << agent.shown.front();
}

TEST(versus_scripted, a_join_that_comes_twice_gets_one_set_up) {
    server_process server;
    side agent(true);
    agent.port = server.port();
    std::unique_ptr<peer> seeker;
    agent.while_waiting = [&](MULTIPLAYER_DIALOG&) {
        ASSERT_TRUE(spin_until([&] { return server.lines() == 1; }));
        seeker = join(server, "Nestseeker");
        expect_from(*seeker, "", "Halleluja");
        seeker->send("Nestseeker", versus::join_text(5));
        seeker->send("Nestseeker", versus::join_text(6));
    };
    agent.c.open_game_dialog();
    ASSERT_NE(seeker, nullptr);
    // At rest: the agent's turn, or the end of a game whose agent was
    // boxed in at its start.
    ASSERT_TRUE(spin_until([&] {
        return !agent.c.idle_action_pending() && (agent.c.my_turn() || agent.c.game().is_game_over());
    }));
    const auto set_up = versus::read_setup(next_text(*seeker), {little_map, big_map});
    ASSERT_TRUE(set_up);
    EXPECT_EQ(set_up->ticket, 5u);
    EXPECT_EQ(set_up->seekers, 3);

    // A move each way; nothing else came between the set-up and the move.
    if (an_agent_move(agent.c.game()) == nullptr) GTEST_SKIP() << agent_boxed_in;
    const PLACE& target = *an_agent_move(agent.c.game());
    agent.c.center_on_player(agent.c.game().current_player());
    const QPoint at = pixel_of(agent.c, target);
    agent.c.process_click(at.x(), at.y(), 1);
    expect_from(*seeker, "Estate Agent", versus::move_text({set_up->game, 1, 1, target.name()}));
    ASSERT_TRUE(spin_until([&] { return !agent.c.idle_action_pending(); }));
    // The Nestseeker whose turn it is: the first may be boxed in at its
    // random start and have lost its turn.
    const GAME& game = agent.c.game();
    PLAYER& next = *game.current_player();
    ASSERT_FALSE(next.is_estate_agent());
    const PLACE* its_target = a_move_going_on(next, game);
    ASSERT_NE(its_target, nullptr);
    seeker->send("Nestseeker", versus::move_text({set_up->game, 1, game.current_player_index(), its_target->name()}));
    ASSERT_TRUE(spin_until([&] { return next.location() == its_target && !agent.c.idle_action_pending(); }));
    agent.c.close();
    expect_from(*seeker, "Estate Agent", versus::leave_text({set_up->game, 5, versus::leave_reason::exit}, "Estate Agent"));
    EXPECT_TRUE(agent.shown.empty()) << agent.shown.front();
}

// What the other player sent before it left is played out first: its
// last move is made here, then the game ends.
TEST(versus_scripted, a_leaving_players_last_move_is_made_before_the_game_ends) {
    agent_against_a_script s(1);
    ASSERT_NE(s.seeker, nullptr);
    if (s.click() == nullptr) GTEST_SKIP() << agent_boxed_in;
    next_from(*s.seeker);  // the agent's move
    ASSERT_TRUE(spin_until([&] { return !s.agent.c.idle_action_pending(); }));
    // Paused, the window keeps the move waiting while the leave comes too.
    s.agent.c.toggle_break();
    // With one Nestseeker, nobody boxes it in.
    PLAYER& first = s.agent.c.game().player(2);
    const PLACE* target = a_move_going_on(first, s.agent.c.game());
    ASSERT_NE(target, nullptr);
    s.seeker->send("Nestseeker", versus::move_text({s.set_up.game, 1, 2, target->name()}));
    s.seeker->send("Nestseeker", versus::leave_text({s.set_up.game, 99, versus::leave_reason::exit}, "Nestseeker"));
    s.seeker->leave();
    ASSERT_TRUE(spin_until([&] { return s.agent.c.remote_moves_waiting() == 1; }));
    spin_for(quick.probe_patience + 500ms);
    EXPECT_TRUE(s.agent.shown.empty()) << s.agent.shown.front();
    EXPECT_TRUE(s.agent.c.versus_playing());
    s.agent.c.toggle_break();
    ASSERT_TRUE(spin_until([&] { return !s.agent.shown.empty(); }));
    EXPECT_EQ(first.location(), target);
    EXPECT_EQ(s.agent.shown,
              std::vector<std::string>{"The other player (Nestseekers) has closed Nestseek. The game ends."});
}

// A leave names why the other window left, and the window says so.
struct reason_case {
    versus::leave_reason reason;
    const char* shown;
};

void PrintTo(const reason_case& k, std::ostream* os) { *os << versus::reason_word(k.reason); }

class a_leave_of_the_other_player : public ::testing::TestWithParam<reason_case> {};

TEST_P(a_leave_of_the_other_player, ends_the_game_with_its_reason) {
    const reason_case& k = GetParam();
    agent_against_a_script s(1);
    ASSERT_NE(s.seeker, nullptr);
    // A Nestseekers' window that cancels before its set-up came names its
    // join; any other names the game.
    const bool before_set_up = k.reason == versus::leave_reason::cancel;
    s.seeker->send("Nestseeker", versus::leave_text({before_set_up ? 0 : s.set_up.game, 99, k.reason}, "Nestseeker"));
    ASSERT_TRUE(spin_until([&] { return !s.agent.shown.empty(); }));
    EXPECT_EQ(s.agent.shown, std::vector<std::string>{k.shown});
    EXPECT_EQ(s.agent.c.client(), nullptr);
    EXPECT_EQ(title(s.agent.c), "NESTSEEK - Versus ended");
    // Told, the window answers that it was told.
    expect_from(*s.seeker, "Estate Agent",
                versus::leave_text({s.set_up.game, 99, versus::leave_reason::told}, "Estate Agent"));
}

INSTANTIATE_TEST_SUITE_P(
    cases, a_leave_of_the_other_player,
    ::testing::Values(
        reason_case{versus::leave_reason::differ, "The other player's game no longer matches this one; the game ends."},
        reason_case{versus::leave_reason::new_game,
                    "The other player (Nestseekers) has started a new game. The game ends."},
        reason_case{versus::leave_reason::exit, "The other player (Nestseekers) has closed Nestseek. The game ends."},
        reason_case{versus::leave_reason::cancel,
                    "The other player (Nestseekers) has cancelled the game. The game ends."},
        reason_case{versus::leave_reason::lost,
                    "The other player (Nestseekers) has lost its connection to the game server. The game ends."},
        reason_case{versus::leave_reason::told,
                    "The other player (Nestseekers) has ended the game: it was told that this window had left, but it "
                    "has not. Another client on the game server may have spoken in this window's name."},
        reason_case{versus::leave_reason::silent,
                    "The other player (Nestseekers) has heard nothing from this window for too long. The game ends."},
        reason_case{versus::leave_reason::unable,
                    "The game cannot start on the other player's computer. The game ends."},
        reason_case{versus::leave_reason::unknown, "The other player (Nestseekers) has left. The game ends."}),
    [](const ::testing::TestParamInfo<reason_case>& i) { return versus::reason_word(i.param.reason); });

// The Nestseekers' window that has joined and cancels before its set-up
// comes tells the agent, naming its join: the agent may have answered it.
TEST(versus_scripted, a_nestseeker_that_cancels_after_joining_says_so) {
    server_process server;
    side seeker(false);
    seeker.port = server.port();
    seeker.cancel_while_waiting = true;
    auto agent = join(server, "Estate Agent");
    versus::number ticket = 0;
    seeker.while_waiting = [&](MULTIPLAYER_DIALOG&) {
        expect_from(*agent, "", "Halleluja");
        ticket = versus::read_join(next_text(*agent)).value_or(0);
    };
    seeker.c.open_game_dialog();
    ASSERT_NE(ticket, 0u);
    EXPECT_EQ(seeker.c.versus_session(), nullptr);
    expect_from(*agent, "Nestseeker", versus::leave_text({0, ticket, versus::leave_reason::cancel}, "Nestseeker"));
    expect_from(*agent, "Nestseeker", "Gone");
    EXPECT_TRUE(seeker.shown.empty()) << seeker.shown.front();
}

// Moves that do not fit the turn end the game as one whose two copies
// differ; so does a burst of more moves than the other side can make.
struct differ_case {
    const char* name;
    // The scripted Nestseekers' moves after the agent's first move.
    std::function<std::vector<versus::move>(versus::number game, const GAME&)> moves;
    bool paused;
    const char* detail;
};

void PrintTo(const differ_case& k, std::ostream* os) { *os << k.name; }

std::string a_possible_place(const GAME& g, int player) {
    const PLAYER& p = g.player(player);
    const PLACE* to = a_move_going_on(p, g);
    return to != nullptr ? to->name() : "Hauptbahnhof";
}

class games_that_differ : public ::testing::TestWithParam<differ_case> {};

TEST_P(games_that_differ, end_with_a_message_on_both_sides) {
    const differ_case& k = GetParam();
    agent_against_a_script s(1);
    ASSERT_NE(s.seeker, nullptr);
    if (s.click() == nullptr) GTEST_SKIP() << agent_boxed_in;
    next_from(*s.seeker);  // the agent's move
    ASSERT_TRUE(spin_until([&] { return !s.agent.c.idle_action_pending(); }));
    if (k.paused) s.agent.c.toggle_break();
    stderr_capture capture;
    for (const versus::move& m : k.moves(s.set_up.game, s.agent.c.game()))
        s.seeker->send("Nestseeker", versus::move_text(m));
    ASSERT_TRUE(spin_until([&] { return !s.agent.shown.empty(); }));
    const std::string errors = capture.text();
    // The player reads what happened; the round and the player are on
    // standard error.
    EXPECT_EQ(s.agent.shown, std::vector<std::string>{"The games on the two computers differ; the game ends."});
    const std::size_t at = errors.find("Nestseek: the games on the two computers differ: ");
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_NE(errors.find(k.detail, at), std::string::npos) << errors;
    EXPECT_EQ(s.agent.c.client(), nullptr);
    EXPECT_FALSE(s.agent.c.idle_action_registered());
    // The other side hears that this one has left the game, and why.
    expect_from(*s.seeker, "Estate Agent",
                versus::leave_text({s.set_up.game, 99, versus::leave_reason::differ}, "Estate Agent"));
}

INSTANTIATE_TEST_SUITE_P(
    cases, games_that_differ,
    ::testing::Values(
        differ_case{"a_move_for_the_next_round",
                    [](versus::number g, const GAME& game) {
                        return std::vector<versus::move>{{g, 2, 2, a_possible_place(game, 2)}};
                    },
                    false, "but here it is round 1, player 2"},
        differ_case{"a_move_for_the_agent",
                    [](versus::number g, const GAME&) { return std::vector<versus::move>{{g, 1, 1, "Hauptbahnhof"}}; },
                    false, "which the other side does not play"},
        differ_case{"a_move_for_a_player_not_in_the_game",
                    [](versus::number g, const GAME&) { return std::vector<versus::move>{{g, 1, 3, "Hauptbahnhof"}}; },
                    false, "which the other side does not play"},
        differ_case{"the_same_turn_twice",
                    [](versus::number g, const GAME& game) {
                        const std::string place = a_possible_place(game, 2);
                        return std::vector<versus::move>{{g, 1, 2, place}, {g, 1, 2, place}};
                    },
                    true, "a turn that has passed here"},
        differ_case{"a_burst_of_moves",
                    [](versus::number g, const GAME& game) {
                        return std::vector<versus::move>{{g, 1, 2, a_possible_place(game, 2)},
                                                         {g, 2, 2, a_possible_place(game, 2)}};
                    },
                    true, "more moves came than the other side can have made"},
        differ_case{"a_place_out_of_reach",
                    [](versus::number g, const GAME&) { return std::vector<versus::move>{{g, 1, 2, "Nowhere"}}; },
                    false, "cannot go to Nowhere here"}),
    [](const ::testing::TestParamInfo<differ_case>& i) { return std::string(i.param.name); });

// The Nestseekers' window against a scripted agent.
TEST(versus_scripted, the_nestseeker_plays_the_game_it_is_sent) {
    server_process server;
    side seeker(false);
    seeker.port = server.port();
    seeker.seekers = 1;  // not used: the agent decides
    auto agent = join(server, "Estate Agent");
    versus::number ticket = 0;
    const versus::number game = 7;
    seeker.while_waiting = [&](MULTIPLAYER_DIALOG&) {
        expect_from(*agent, "", "Halleluja");
        const auto join_message = next_from(*agent);
        EXPECT_EQ(text_of(join_message->client_name()), "Nestseeker");
        ticket = versus::read_join(text_of(join_message->text())).value_or(0);
        ASSERT_NE(ticket, 0u);
        EXPECT_FALSE(seeker.c.versus_playing());
        EXPECT_EQ(title(seeker.c), "NESTSEEK - Versus: waiting for the Estate Agent to start the game...");
        // Each further "Halleluja" before the game brings the join again.
        auto another = join(server, "Estate Agent");
        expect_from(*agent, "", "Halleluja");
        expect_from(*another, "", "Halleluja");
        expect_from(*agent, "Nestseeker", versus::join_text(ticket));
        expect_from(*another, "Nestseeker", versus::join_text(ticket));
        // That agent leaves again: nothing changes for a window that waits;
        // nor does a set-up or a leave for another join.
        another->leave();
        agent->send("Estate Agent", versus::setup_text({game + 1, ticket + 1, little_map, 2, 5}));
        agent->send("Estate Agent", versus::leave_text({0, ticket + 1, versus::leave_reason::unable}, "Estate Agent"));
        spin_for(100ms);
        EXPECT_EQ(phase_of(seeker.c), phase::waiting);
        agent->send("Estate Agent", versus::setup_text({game, ticket, big_map, 4, 77}));
    };
    seeker.c.open_game_dialog();
    ASSERT_TRUE(seeker.c.versus_playing());
    EXPECT_EQ(seeker.c.city()->name(), "Harbor (big)");
    ASSERT_EQ(seeker.c.game().seeker_count(), 4);
    EXPECT_NE(game_text(seeker.c).find("The Estate Agent chose the game: Harbor (big), 4 Nestseekers."),
              std::string::npos);

    // The same seed gives the same start places as a game of its own.
    GAME own;
    own.set_city(seeker.c.city());
    own.set_game_mode(GAME::versus_game);
    own.set_number_of_seekers(4);
    own.set_random_seed(77);
    ASSERT_EQ(own.start_game(), std::nullopt);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(own.player(i).location(), seeker.c.game().player(i).location());
    EXPECT_FALSE(seeker.c.my_turn());

    // Another agent comes and goes while the game runs: the relay's "Gone"
    // names only the role, so the window asks; the agent answers and the
    // game goes on.
    auto stranger = join(server, "Estate Agent");
    expect_from(*agent, "", "Halleluja");
    stranger->leave();
    expect_from(*agent, "Nestseeker", versus::probe_text({game, 1}));
    agent->send("Estate Agent", versus::answer_text({game, 1}));
    spin_for(quick.probe_patience + 500ms);
    EXPECT_TRUE(seeker.c.versus_playing());
    EXPECT_TRUE(seeker.shown.empty()) << seeker.shown.front();

    // The agent's move is made here; then it leaves the game.
    PLAYER& a = seeker.c.game().player(1);
    ASSERT_NE(an_agent_move(seeker.c.game()), nullptr) << "with seed 77, " << agent_boxed_in;
    const PLACE& target = *an_agent_move(seeker.c.game());
    agent->send("Estate Agent", versus::move_text({game, 1, 1, target.name()}));
    ASSERT_TRUE(spin_until([&] { return a.location() == &target && seeker.c.my_turn(); }));
    EXPECT_EQ(title(seeker.c), "NESTSEEK - Versus: your turn (" + seeker.c.game().player(2).name() + ")");
    agent->send("Estate Agent", versus::leave_text({game, ticket, versus::leave_reason::exit}, "Estate Agent"));
    ASSERT_TRUE(spin_until([&] { return !seeker.shown.empty(); }));
    EXPECT_EQ(seeker.shown,
              std::vector<std::string>{"The other player (Estate Agent) has closed Nestseek. The game ends."});
    EXPECT_EQ(seeker.c.client(), nullptr);
    // The window answers with a leave of its own: had the leave been a
    // stranger's, the agent's window would learn of it.
    expect_from(*agent, "Nestseeker", versus::leave_text({game, ticket, versus::leave_reason::told}, "Nestseeker"));
}

TEST(versus_scripted, a_set_up_that_makes_no_sense_ends_the_attempt) {
    for (const char* rest : {"/etc/passwd 3 1", "harbor_little_city.xml 12 1", "harbor_little_city.xml 3"}) {
        server_process server;
        side seeker(false);
        seeker.port = server.port();
        auto agent = join(server, "Estate Agent");
        seeker.while_waiting = [&](MULTIPLAYER_DIALOG& d) {
            expect_from(*agent, "", "Halleluja");
            const versus::number ticket = versus::read_join(next_text(*agent)).value_or(0);
            agent->send("Estate Agent", "Setup: 3 " + std::to_string(ticket) + " " + rest);
            ASSERT_TRUE(spin_until([&] { return !seeker.shown.empty(); })) << rest;
            EXPECT_NE(seeker.shown[0].find("makes no sense here"), std::string::npos) << seeker.shown[0];
            EXPECT_TRUE(d.start_button()->isEnabled());
            d.cancel_button()->click();
        };
        seeker.c.open_game_dialog();
        EXPECT_EQ(seeker.c.client(), nullptr);
        EXPECT_TRUE(seeker.c.game().players().empty());
        EXPECT_EQ(title(seeker.c), "NESTSEEK");
    }
}

// The other player's connection ends without a word of its own: the relay
// says a client of that role has gone, and the window, asking in vain,
// tells its player within five seconds.
struct gone_case {
    const char* name;
    bool window_is_agent;
    std::function<void(peer&)> vanish;
};

void PrintTo(const gone_case& k, std::ostream* os) { *os << k.name; }

class a_vanished_player : public ::testing::TestWithParam<gone_case> {};

TEST_P(a_vanished_player, is_announced_within_five_seconds) {
    const gone_case& k = GetParam();
    server_process server;
    side window(k.window_is_agent);
    window.port = server.port();
    std::unique_ptr<peer> other;
    versus::number game = 9;
    if (k.window_is_agent) {
        window.while_waiting = [&](MULTIPLAYER_DIALOG&) {
            ASSERT_TRUE(spin_until([&] { return server.lines() == 1; }));
            other = join(server, "Nestseeker");
            expect_from(*other, "", "Halleluja");
            other->send("Nestseeker", versus::join_text(1));
        };
        window.c.open_game_dialog();
        ASSERT_NE(other, nullptr);
        game = versus::read_setup(next_text(*other), {little_map, big_map}).value_or(versus::setup{}).game;
    } else {
        other = join(server, "Estate Agent");
        window.while_waiting = [&](MULTIPLAYER_DIALOG&) {
            expect_from(*other, "", "Halleluja");
            const versus::number ticket = versus::read_join(next_text(*other)).value_or(0);
            other->send("Estate Agent", versus::setup_text({game, ticket, little_map, 2, 3}));
        };
        window.c.open_game_dialog();
    }
    ASSERT_TRUE(window.c.versus_playing());
    const auto at = std::chrono::steady_clock::now();
    k.vanish(*other);
    ASSERT_TRUE(spin_until([&] { return !window.shown.empty(); }, 10s));
    const auto took = std::chrono::steady_clock::now() - at;
    EXPECT_LT(took, 5s);
    RecordProperty("ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    const std::string who = k.window_is_agent ? "Nestseekers" : "Estate Agent";
    EXPECT_EQ(window.shown, std::vector<std::string>{"The other player (" + who +
                                                     ") is gone: its window has closed or lost its connection. "
                                                     "The game ends."});
    EXPECT_EQ(window.c.client(), nullptr);
    EXPECT_FALSE(window.c.idle_action_registered());
    EXPECT_EQ(title(window.c), "NESTSEEK - Versus ended");
}

void reset(peer& p) {
    linger l{1, 0};
    ::setsockopt(p.socket().descriptor(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    p.close();
}

INSTANTIATE_TEST_SUITE_P(
    cases, a_vanished_player,
    ::testing::Values(gone_case{"closed_without_over", true, [](peer& p) { p.close(); }},
                      gone_case{"reset", true, reset},
                      gone_case{"only_over", true, [](peer& p) { p.leave(); }},
                      gone_case{"the_agent_closed_without_over", false, [](peer& p) { p.close(); }},
                      gone_case{"the_agent_reset", false, reset},
                      gone_case{"the_agent_only_over", false, [](peer& p) { p.leave(); }}),
    [](const ::testing::TestParamInfo<gone_case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace nestseek_test
