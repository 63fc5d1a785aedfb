// The "Versus" mode: two controllers in this process play whole games by
// clicks through the nestlink_server program, also when either comes first
// to a server that has hosted a game before; the leaving and failure
// cases end the game with a message and leave the window usable; and one
// controller against a scripted other side shows what goes on the wire.
#include "client/controller/main_controller.hpp"
#include "client/message/versus_text.hpp"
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
#include "model/place.hpp"
#include "server/server_test_support.hpp"
#include "support/test_process.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <random>

namespace nestseek_test {
namespace {

using namespace nestseek;
using namespace std::chrono_literals;

// The nestlink_server program itself.
struct server_process : support::testing::relay_process {
    server_process() : relay_process(NESTLINK_SERVER_BINARY) {}
};

// Runs the event loop until `done` holds; the deadline only guards
// against a hang.
template <typename P>
bool spin_until(P done, std::chrono::seconds patience = 30s) {
    const auto end = std::chrono::steady_clock::now() + patience;
    QTimer beat;
    beat.start(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QPoint pixel_of(const MAIN_CONTROLLER& c, const PLACE& p) {
    const COORDINATE& at = *p.position();
    return c.main_window().canvas()->to_pixel(REAL_COORDINATE(static_cast<float>(at.x()), static_cast<float>(at.y())));
}

std::string game_text(const MAIN_CONTROLLER& c) {
    return c.main_window().game_stat_text()->toPlainText().toStdString();
}

bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// One Nestseek window, its dialogs answered by the test.
struct side {
    explicit side(bool is_agent) : agent(is_agent) {
        c.set_pauses(0, 0);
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
        (agent ? m->agent_button() : m->seeker_button())->setChecked(true);
        m->port()->setText(QString::number(port));
        m->start_button()->click();
        frozen = !m->start_button()->isEnabled() && m->port()->isReadOnly();
        if (while_waiting) std::exchange(while_waiting, nullptr)();
        if (cancel_while_waiting) {
            m->cancel_button()->click();
            return m->result();
        }
        // The dialog waits for "Halleluja", or is usable again after a failure.
        EXPECT_TRUE(spin_until([&] { return m->result() == QDialog::Accepted || m->start_button()->isEnabled(); }));
        return m->result();
    }

    MAIN_CONTROLLER c;
    bool agent;
    int port = 0;
    bool versus = true;
    bool big = false;
    int seekers = 3;
    bool frozen = false;
    bool cancel_while_waiting = false;
    std::function<void()> while_waiting;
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

class versus_pair {
public:
    explicit versus_pair(int a_port) {
        agent.port = a_port;
        seeker.port = a_port;
    }

    // The agent registers first; the Nestseeker joins while it waits.
    void connect() {
        agent.while_waiting = [this] { seeker.c.open_game_dialog(); };
        agent.c.open_game_dialog();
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

    // Clicks one of the current player's possible moves; false when no
    // click was taken.
    bool click_a_move(side& s, std::mt19937& random) {
        PLAYER* p = s.c.game().current_player();
        const std::vector<MOVE>& moves = *p->possible_moves();
        const std::size_t first = random() % moves.size();
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const PLACE& target = *moves[(first + i) % moves.size()].other_end(p->location());
            s.c.center_on_player(p);
            const QPoint at = pixel_of(s.c, target);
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
void play_in_step(versus_pair& pair, std::mt19937& random, int most, int& moves) {
    moves = 0;
    for (;;) {
        ASSERT_TRUE(spin_until([&] { return pair.settled(); })) << "after " << moves << " moves";
        ASSERT_EQ(snapshot(pair.agent.c.game()), snapshot(pair.seeker.c.game())) << "after " << moves << " moves";
        if (pair.over(pair.agent) || moves == most) break;
        side& mover = pair.agent.c.my_turn() ? pair.agent : pair.seeker;
        side& other = &mover == &pair.agent ? pair.seeker : pair.agent;
        ASSERT_TRUE(mover.c.main_window().windowTitle().contains("your turn"));
        ASSERT_TRUE(other.c.main_window().windowTitle().contains("waiting for"));
        // The one without the turn takes no click.
        PLAYER* p = other.c.game().current_player();
        const QPoint elsewhere = pixel_of(other.c, *p->possible_moves()->front().other_end(p->location()));
        other.c.process_click(elsewhere.x(), elsewhere.y(), 1);
        ASSERT_EQ(other.c.game().place(), nullptr);
        ASSERT_TRUE(pair.click_a_move(mover, random)) << "no possible move took a click";
        ++moves;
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
    EXPECT_EQ(pair.seeker.c.game().seeker_count(), k.seekers);
    EXPECT_EQ(pair.seeker.c.city()->name(), k.big ? "Harbor (big)" : "Harbor (little)");
    EXPECT_EQ(pair.seeker.c.game().game_mode(), GAME::versus_game);
    EXPECT_TRUE(pair.agent.c.main_window().windowTitle().contains("your turn"));
    EXPECT_TRUE(pair.seeker.c.main_window().windowTitle().contains("waiting for the Estate Agent"));

    std::mt19937 random(k.seed);
    int moves = 0;
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 1000, moves));
    ASSERT_TRUE(pair.over(pair.agent) && pair.over(pair.seeker));
    EXPECT_GT(moves, 0);
    RecordProperty("moves", moves);
    RecordProperty("end", pair.agent.c.game().info_text().substr(0, pair.agent.c.game().info_text().find('\n')));
    EXPECT_TRUE(pair.agent.c.game().is_game_over());
    EXPECT_EQ(pair.agent.c.game().info_text(), pair.seeker.c.game().info_text());
    EXPECT_TRUE(pair.agent.shown.empty()) << pair.agent.shown.front();
    EXPECT_TRUE(pair.seeker.shown.empty()) << pair.seeker.shown.front();
}

INSTANTIATE_TEST_SUITE_P(maps_seeds_and_counts, whole_versus_games,
                         ::testing::Values(game_case{false, 1, 11}, game_case{false, 3, 12}, game_case{false, 8, 13},
                                           game_case{true, 1, 21}, game_case{true, 3, 22}, game_case{true, 8, 23},
                                           game_case{false, 3, 31}, game_case{true, 3, 32}),
                         [](const ::testing::TestParamInfo<game_case>& i) {
                             return std::string(i.param.big ? "big" : "little") + "_" +
                                    std::to_string(i.param.seekers) + "_seekers_seed_" + std::to_string(i.param.seed);
                         });

// ------------------------------- a server that has hosted a game before

// The relay keeps its role flags for good: once both roles have been
// seen, every registration brings "Halleluja" at once, also to a side
// that is still alone.
void both_roles_seen(server_process& server) {
    nestlink_test::test_client agent(server.port());
    agent.send("Estate Agent", "Estate Agent");
    nestlink_test::test_client seeker(server.port());
    seeker.send("Nestseeker", "Nestseeker");
    agent.expect("", "Halleluja");
    seeker.expect("", "Halleluja");
    agent.leave();
    seeker.leave();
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

TEST_P(versus_on_a_used_server, the_game_starts_when_the_second_side_comes_and_stays_in_step) {
    const late_case& k = GetParam();
    server_process server;
    ASSERT_NO_FATAL_FAILURE(both_roles_seen(server));
    versus_pair pair(server.port());
    pair.agent.big = k.big;
    pair.agent.seekers = k.seekers;
    pair.seeker.big = !k.big;
    pair.seeker.seekers = 9 - k.seekers;
    side& first = k.agent_first ? pair.agent : pair.seeker;
    side& second = k.agent_first ? pair.seeker : pair.agent;

    // Alone on the server, the first side hears "Halleluja" at once and
    // waits; it takes no click meanwhile.
    first.c.open_game_dialog();
    ASSERT_NE(first.c.client(), nullptr);
    ASSERT_TRUE(spin_until([&] { return !first.c.idle_action_pending(); }));
    EXPECT_FALSE(first.c.versus_playing());
    EXPECT_FALSE(first.c.my_turn());
    EXPECT_TRUE(first.c.main_window().windowTitle().contains(k.agent_first ? "waiting for the Nestseekers to join"
                                                                           : "waiting for the Estate Agent"))
        << first.c.main_window().windowTitle().toStdString();
    if (k.agent_first) {
        EXPECT_NE(game_text(first.c).find("waiting for the Nestseekers to join"), std::string::npos);
        PLAYER* p = first.c.game().current_player();
        ASSERT_NE(p, nullptr);
        first.c.center_on_player(p);
        const QPoint at = pixel_of(first.c, *p->possible_moves()->front().other_end(p->location()));
        first.c.process_click(at.x(), at.y(), 1);
        EXPECT_EQ(first.c.game().place(), nullptr);
    }
    // Some time later the other side comes.
    QTimer later;
    later.setSingleShot(true);
    later.start(300);
    ASSERT_TRUE(spin_until([&] { return !later.isActive(); }));
    EXPECT_FALSE(first.c.versus_playing());

    second.c.open_game_dialog();
    ASSERT_TRUE(spin_until([&] { return pair.agent.c.versus_playing() && pair.seeker.c.versus_playing(); }));
    EXPECT_EQ(pair.seeker.c.game().seeker_count(), k.seekers);
    EXPECT_EQ(pair.seeker.c.city()->name(), k.big ? "Harbor (big)" : "Harbor (little)");
    std::mt19937 random(k.seekers);
    int moves = 0;
    ASSERT_NO_FATAL_FAILURE(play_in_step(pair, random, 6, moves));
    EXPECT_EQ(moves, 6);
    EXPECT_TRUE(pair.agent.shown.empty()) << pair.agent.shown.front();
    EXPECT_TRUE(pair.seeker.shown.empty()) << pair.seeker.shown.front();
}

INSTANTIATE_TEST_SUITE_P(cases, versus_on_a_used_server,
                         ::testing::Values(late_case{"the_agent_first", true, false, 2},
                                           late_case{"the_nestseeker_first", false, true, 3}),
                         [](const ::testing::TestParamInfo<late_case>& i) { return std::string(i.param.name); });

TEST(versus, an_agent_waiting_for_the_nestseekers_to_join_sees_the_server_go) {
    server_process server;
    ASSERT_NO_FATAL_FAILURE(both_roles_seen(server));
    side agent(true);
    agent.port = server.port();
    agent.c.open_game_dialog();
    ASSERT_TRUE(spin_until([&] { return !agent.c.idle_action_pending(); }));
    ASSERT_TRUE(agent.c.idle_action_registered());
    ASSERT_TRUE(agent.c.main_window().windowTitle().contains("to join"));
    EXPECT_EQ(server.stop(SIGTERM), 128 + SIGTERM);
    ASSERT_TRUE(spin_until([&] { return !agent.shown.empty(); }));
    EXPECT_NE(agent.shown[0].find("The game server has shut down"), std::string::npos) << agent.shown[0];
    EXPECT_EQ(agent.c.client(), nullptr);
    EXPECT_FALSE(agent.c.idle_action_registered());
    EXPECT_TRUE(agent.c.end_game_called_once());
    EXPECT_FALSE(agent.c.is_closed());
    EXPECT_TRUE(agent.c.main_window().windowTitle().contains("Versus ended"));
}

// ------------------------------------------- leaving and failures

struct failure_case {
    const char* name;
    std::function<void(server_process&, versus_pair&)> act;
    // What each side is told; empty when that side has gone itself.
    const char* agent_sees;
    const char* seeker_sees;
};

void PrintTo(const failure_case& k, std::ostream* os) { *os << k.name; }

class versus_failures : public ::testing::TestWithParam<failure_case> {};

TEST_P(versus_failures, end_the_game_with_a_message_and_the_window_goes_on) {
    const failure_case& k = GetParam();
    server_process server;
    versus_pair pair(server.port());
    ASSERT_NO_FATAL_FAILURE(pair.connect());
    ASSERT_TRUE(spin_until([&] { return pair.settled(); }));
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
        // Clicks do nothing now, and a game of one's own starts.
        s->c.process_click(10, 10, 1);
        s->versus = false;
        s->c.open_game_dialog();
        EXPECT_TRUE(s->c.idle_action_registered());
        EXPECT_EQ(s->c.game().game_mode(), GAME::seek_game);
    }
}

// A third client registers as a Nestseeker and sends `text` to the agent.
void inject(server_process& server, const std::string& text) {
    nestlink_test::test_client other(server.port());
    other.send("Nestseeker", "Nestseeker");
    other.expect("", "Halleluja");
    other.send("Nestseeker", text);
    other.leave();
}

INSTANTIATE_TEST_SUITE_P(
    cases, versus_failures,
    ::testing::Values(
        failure_case{"the_nestseeker_closes", [](server_process&, versus_pair& p) { p.seeker.c.close(); },
                     "The other player (Nestseekers) has left", ""},
        failure_case{"the_agent_closes", [](server_process&, versus_pair& p) { p.agent.c.close(); }, "",
                     "The other player (Estate Agent) has left"},
        failure_case{"the_server_stops_on_sigterm",
                     [](server_process& s, versus_pair&) { EXPECT_EQ(s.stop(SIGTERM), 128 + SIGTERM); },
                     "The game server has shut down", "The game server has shut down"},
        failure_case{"the_server_vanishes", [](server_process& s, versus_pair&) { s.stop(SIGKILL); },
                     "The connection to the game server is lost", "The connection to the game server is lost"},
        failure_case{"a_move_to_nowhere",
                     [](server_process& s, versus_pair& p) {
                         inject(s, versus::move_text("Nowhere"));
                         std::mt19937 random(1);
                         ASSERT_TRUE(p.click_a_move(p.agent, random));
                     },
                     "The games on the two computers differ", "The other player (Estate Agent) has left"},
        failure_case{"a_text_that_is_no_move",
                     [](server_process& s, versus_pair&) { inject(s, "Hello there"); },
                     "makes no sense here", "The other player (Estate Agent) has left"},
        failure_case{"another_versus_game",
                     [](server_process&, versus_pair& p) {
                         p.agent.cancel_while_waiting = true;
                         p.agent.c.open_game_dialog();
                     },
                     "", "The other player (Estate Agent) has left"},
        failure_case{"a_game_of_ones_own",
                     [](server_process&, versus_pair& p) {
                         p.seeker.versus = false;
                         p.seeker.c.open_game_dialog();
                         EXPECT_EQ(p.seeker.c.client(), nullptr);
                         EXPECT_EQ(p.seeker.c.game().game_mode(), GAME::seek_game);
                     },
                     "The other player (Nestseekers) has left", ""}),
    [](const ::testing::TestParamInfo<failure_case>& i) { return std::string(i.param.name); });

TEST(versus, no_server_is_told_and_the_dialog_can_be_used_again) {
    int port = 0;
    {
        auto probe = protocol::tcp_listener::listen_on(0);
        port = probe.port();
    }
    side agent(true);
    agent.port = port;
    testing::internal::CaptureStderr();
    agent.c.open_game_dialog();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(agent.shown.size(), 1u);
    EXPECT_NE(agent.shown[0].find("No game server answers at localhost port " + std::to_string(port)),
              std::string::npos)
        << agent.shown[0];
    EXPECT_EQ(agent.c.client(), nullptr);
    EXPECT_FALSE(agent.c.idle_action_registered());
    EXPECT_FALSE(agent.c.is_break());
    EXPECT_FALSE(agent.c.is_closed());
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
    agent.c.open_game_dialog();
    EXPECT_TRUE(agent.frozen);
    EXPECT_EQ(agent.c.client(), nullptr);
    EXPECT_FALSE(agent.c.is_break());
    EXPECT_TRUE(agent.shown.empty());
    // The server heard the registration and the goodbye.
    EXPECT_TRUE(spin_until([&] { return server.console() == "Estate Agent connected\nClient disconnected.\n"; }))
        << server.console();
}

// --------------------------------------------- against a scripted side

class versus_scripted : public ::testing::Test {
protected:
    nestlink_test::running_server server;
};

TEST_F(versus_scripted, the_agent_sends_its_game_and_its_moves_and_says_goodbye) {
    side agent(true);
    agent.port = server.port();
    agent.seekers = 2;
    std::unique_ptr<nestlink_test::test_client> seeker;
    agent.while_waiting = [&] {
        server.console(1);  // the agent's registration is in
        seeker = nestlink_test::join(server, "Nestseeker");
    };
    agent.c.open_game_dialog();
    ASSERT_NE(seeker, nullptr);
    seeker->expect("", "Halleluja");
    // The game goes out only when the Nestseekers ask for it.
    EXPECT_FALSE(agent.c.versus_playing());
    EXPECT_FALSE(agent.c.my_turn());
    seeker->send("Nestseeker", versus::join_text("Nestseeker"));
    ASSERT_TRUE(spin_until([&] { return agent.c.versus_playing(); }));
    const auto set_up = seeker->receive();
    EXPECT_EQ(text_of(set_up->client_name()), "Estate Agent");
    const std::optional<versus::setup> s =
        versus::read_setup(text_of(set_up->text()), {"harbor_little_city.xml", "harbor_big_city.xml"});
    ASSERT_TRUE(s) << text_of(set_up->text());
    EXPECT_EQ(s->map_file, "harbor_little_city.xml");
    EXPECT_EQ(s->seekers, 2);
    EXPECT_TRUE(set_up->over());

    // Beside every place, and on a place that is no possible move: nothing
    // is sent and the turn stays.
    ASSERT_TRUE(spin_until([&] { return !agent.c.idle_action_pending(); }));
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

    const PLACE& target = *p.possible_moves()->front().other_end(p.location());
    agent.c.center_on_player(&p);
    const QPoint at = pixel_of(agent.c, target);
    agent.c.process_click(at.x(), at.y(), 1);
    seeker->expect("Estate Agent", "Move: " + target.name());
    ASSERT_TRUE(spin_until([&] { return !agent.c.idle_action_pending(); }));
    EXPECT_EQ(p.location(), &target);
    EXPECT_FALSE(agent.c.my_turn());
    EXPECT_TRUE(agent.c.main_window().windowTitle().contains("waiting for the Nestseekers"));

    // The first Nestseeker's move comes by name and is made here.
    PLAYER& first = agent.c.game().player(2);
    ASSERT_EQ(agent.c.game().current_player(), &first);
    const PLACE& its_target = *first.possible_moves()->back().other_end(first.location());
    seeker->send("Nestseeker", versus::move_text(its_target.name()));
    ASSERT_TRUE(spin_until([&] { return first.location() == &its_target && !agent.c.idle_action_pending(); }));
    EXPECT_FALSE(agent.c.my_turn());

    // Leaving: first the text the other side sees, then `over`.
    const std::size_t lines = server.console_size();
    agent.c.close();
    seeker->expect("Estate Agent", "Leave: Estate Agent");
    const std::vector<std::string> console = server.console(lines + 1);
    ASSERT_GT(console.size(), lines);
    EXPECT_EQ(console[lines], "Client disconnected.");
    for (const std::string& n : server.notes()) EXPECT_EQ(n.find("dropped"), std::string::npos) << n;
}

TEST_F(versus_scripted, the_nestseeker_plays_the_game_it_is_sent) {
    side seeker(false);
    seeker.port = server.port();
    seeker.seekers = 1;  // not used: the agent decides
    auto agent = nestlink_test::join(server, "Estate Agent");
    seeker.c.open_game_dialog();
    agent->expect("", "Halleluja");
    agent->expect("Nestseeker", "Join: Nestseeker");
    EXPECT_FALSE(seeker.c.versus_playing());
    EXPECT_TRUE(seeker.c.main_window().windowTitle().contains("waiting for the Estate Agent"));
    // Each further "Halleluja" before the game brings the request again.
    auto another = nestlink_test::join(server, "Estate Agent");
    agent->expect("", "Halleluja");
    another->expect("", "Halleluja");
    ASSERT_TRUE(spin_until([&] { return another->socket().wait_readable(0ms); }));
    agent->expect("Nestseeker", "Join: Nestseeker");
    another->expect("Nestseeker", "Join: Nestseeker");
    another->leave();
    agent->send("Estate Agent", versus::setup_text({"harbor_big_city.xml", 4, 77}));
    ASSERT_TRUE(spin_until([&] { return seeker.c.versus_playing(); }));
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

    // With its game, a "Halleluja" brings no request and the same game
    // again changes nothing; another game means the games differ.
    auto late = nestlink_test::join(server, "Estate Agent");
    agent->expect("", "Halleluja");
    late->leave();
    agent->send("Estate Agent", versus::setup_text({"harbor_big_city.xml", 4, 77}));
    agent->send("Estate Agent", versus::setup_text({"harbor_big_city.xml", 4, 78}));
    ASSERT_TRUE(spin_until([&] { return !seeker.shown.empty(); }));
    ASSERT_EQ(seeker.shown.size(), 1u);
    EXPECT_NE(seeker.shown[0].find("The games on the two computers differ"), std::string::npos) << seeker.shown[0];
    EXPECT_EQ(seeker.c.client(), nullptr);
    EXPECT_FALSE(seeker.c.idle_action_registered());
    agent->expect("Nestseeker", "Leave: Nestseeker");
}

TEST_F(versus_scripted, a_join_request_that_comes_twice_gets_one_set_up) {
    side agent(true);
    agent.port = server.port();
    std::unique_ptr<nestlink_test::test_client> seeker;
    agent.while_waiting = [&] {
        server.console(1);
        seeker = nestlink_test::join(server, "Nestseeker");
    };
    agent.c.open_game_dialog();
    ASSERT_NE(seeker, nullptr);
    seeker->expect("", "Halleluja");
    seeker->send("Nestseeker", versus::join_text("Nestseeker"));
    seeker->send("Nestseeker", versus::join_text("Nestseeker"));
    ASSERT_TRUE(spin_until([&] { return agent.c.versus_playing() && !agent.c.idle_action_pending(); }));
    const auto set_up = seeker->receive();
    EXPECT_EQ(text_of(set_up->text()).rfind("Setup: harbor_little_city.xml 3 ", 0), 0u) << text_of(set_up->text());

    // A move each way; every message before the Nestseeker's move has been
    // read once that move is made.
    PLAYER& p = *agent.c.game().current_player();
    const PLACE& target = *p.possible_moves()->front().other_end(p.location());
    agent.c.center_on_player(&p);
    const QPoint at = pixel_of(agent.c, target);
    agent.c.process_click(at.x(), at.y(), 1);
    ASSERT_TRUE(spin_until([&] { return seeker->socket().wait_readable(0ms); }));
    seeker->expect("Estate Agent", "Move: " + target.name());
    ASSERT_TRUE(spin_until([&] { return !agent.c.idle_action_pending(); }));
    PLAYER& first = agent.c.game().player(2);
    ASSERT_EQ(agent.c.game().current_player(), &first);
    const PLACE& its_target = *first.possible_moves()->front().other_end(first.location());
    seeker->send("Nestseeker", versus::move_text(its_target.name()));
    ASSERT_TRUE(spin_until([&] { return first.location() == &its_target && !agent.c.idle_action_pending(); }));
    agent.c.close();
    // Nothing came between the move and the goodbye.
    seeker->expect("Estate Agent", "Leave: Estate Agent");
    EXPECT_TRUE(agent.shown.empty()) << agent.shown.front();
}

TEST(versus, a_set_up_that_makes_no_sense_ends_the_attempt) {
    for (const char* text : {"Setup: /etc/passwd 3 1", "Setup: harbor_little_city.xml 12 1", "Move: Hauptbahnhof"}) {
        nestlink_test::running_server server;
        side seeker(false);
        seeker.port = server.port();
        auto agent = nestlink_test::join(server, "Estate Agent");
        seeker.c.open_game_dialog();
        agent->expect("", "Halleluja");
        agent->expect("Nestseeker", "Join: Nestseeker");
        agent->send("Estate Agent", text);
        ASSERT_TRUE(spin_until([&] { return !seeker.shown.empty(); })) << text;
        EXPECT_NE(seeker.shown[0].find("makes no sense here"), std::string::npos) << seeker.shown[0];
        EXPECT_EQ(seeker.c.client(), nullptr);
        EXPECT_TRUE(seeker.c.game().players().empty());
        agent->expect("Nestseeker", "Leave: Nestseeker");
        agent->leave();
    }
}

}  // namespace
}  // namespace nestseek_test
