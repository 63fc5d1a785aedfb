// The "Versus" mode: a controller against a scripted other side, both
// through the real relay on an ephemeral port.
#include "client/controller/main_controller.hpp"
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
#include "model/coordinate.hpp"
#include "model/place.hpp"
#include "server/server_test_support.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace nestseek_test {
namespace {

using namespace nestseek;

class versus : public ::testing::Test {
protected:
    // This controller plays `role` through the relay.
    void start(bool agent) {
        c.set_pauses(0, 0);
        c.set_inform([this](const std::string& t) { shown.push_back(t); });
        c.set_dialog_runner([this, agent](QDialog& d) {
            if (auto* g = dynamic_cast<GAME_DIALOG*>(&d)) {
                g->versus_mode()->setChecked(true);
                return static_cast<int>(QDialog::Accepted);
            }
            auto& m = dynamic_cast<MULTIPLAYER_DIALOG&>(d);
            EXPECT_EQ(m.parent(), c.game_dialog());
            (agent ? m.agent_button() : m.seeker_button())->setChecked(true);
            m.port()->setText(port_text.empty() ? QString::number(server.port()) : QString::fromStdString(port_text));
            m.start_button()->click();
            frozen = !m.start_button()->isEnabled() && m.port()->isReadOnly();
            return m.result();
        });
        c.open_game_dialog();
    }
    void run_until_idle(int budget = 2000) {
        for (int i = 0; i < budget && c.idle_action_pending(); ++i) QApplication::processEvents();
    }
    QPoint pixel_of(const PLACE& p) const {
        const COORDINATE& at = *p.position();
        return c.main_window().canvas()->to_pixel(REAL_COORDINATE(static_cast<float>(at.x()), static_cast<float>(at.y())));
    }
    // A place the current (human) player may go to.
    QPoint a_possible_move() {
        run_until_idle();
        PLAYER* p = c.game().current_player();
        EXPECT_EQ(c.game().state(), GAME::play_state);
        c.center_on_player(p);
        return pixel_of(*p->possible_moves()->front().other_end(p->location()));
    }

    nestlink_test::running_server server;
    MAIN_CONTROLLER c;
    std::vector<std::string> shown;
    std::string port_text;
    bool frozen = false;
};

TEST_F(versus, the_agent_waits_for_the_seeker_then_plays_and_hands_over_the_turn) {
    nestlink_test::test_client seeker(server.port());
    seeker.send("Nestseeker", "Nestseeker");
    start(true);
    EXPECT_TRUE(frozen);
    seeker.expect("", "Halleluja");
    EXPECT_EQ(c.main_window().windowTitle(), "Halleluja");
    EXPECT_TRUE(c.is_estate_agent());
    EXPECT_TRUE(c.my_turn());
    EXPECT_EQ(c.game().game_mode(), GAME::versus_game);
    EXPECT_TRUE(c.idle_action_registered());
    ASSERT_NE(c.client(), nullptr);

    // A click beside every place sends nothing and keeps the turn.
    c.process_click(0, 0, 1);
    EXPECT_TRUE(c.my_turn());
    const QPoint target = a_possible_move();
    const PLACE* before = c.game().current_player()->location();
    c.process_click(target.x(), target.y(), 1);
    EXPECT_FALSE(c.my_turn());
    seeker.expect("Estate Agent", "");
    run_until_idle();
    EXPECT_NE(c.game().player(1).location(), before);

    // The Nestseeker's move is its registration again; the agent's next
    // click waits for the answer and then holds the turn.
    seeker.send("Nestseeker", "Nestseeker");
    c.main_window().setWindowTitle("waiting");
    c.process_click(0, 0, 1);
    EXPECT_TRUE(c.my_turn());
    EXPECT_EQ(c.main_window().windowTitle(), "Halleluja");
    seeker.expect("", "Halleluja");

    // Leaving: the server hears the goodbye and disconnects this client
    // only, with no failure noted.
    const std::size_t lines = server.console_size();
    c.close();
    EXPECT_FALSE(c.client()->is_open());
    const std::vector<std::string> console = server.console(lines + 1);
    ASSERT_GT(console.size(), lines);
    EXPECT_EQ(console[lines], "Client disconnected.");
    for (const std::string& n : server.notes()) EXPECT_EQ(n.find("dropped"), std::string::npos) << n;
}

TEST_F(versus, the_seeker_waits_for_the_agents_move_and_skips_its_own_answer) {
    nestlink_test::test_client agent(server.port());
    agent.send("Estate Agent", "Estate Agent");
    start(false);
    agent.expect("", "Halleluja");
    EXPECT_FALSE(c.is_estate_agent());
    EXPECT_FALSE(c.my_turn());
    EXPECT_EQ(c.main_window().windowTitle(), "Halleluja");

    agent.send("Estate Agent", "");
    c.process_click(0, 0, 1);  // without the turn: waits for the agent's move
    EXPECT_TRUE(c.my_turn());
    const QPoint target = a_possible_move();
    c.process_click(target.x(), target.y(), 1);
    EXPECT_FALSE(c.my_turn());
    agent.expect("", "Halleluja");  // the registration sent again as the move

    // The "Halleluja" that reached this client too does not give it the turn.
    agent.send("Estate Agent", "");
    c.process_click(0, 0, 1);
    EXPECT_TRUE(c.my_turn());

    // A long text from the other side becomes a short, one-line title.
    const QPoint next = a_possible_move();
    c.process_click(next.x(), next.y(), 1);
    ASSERT_FALSE(c.my_turn());
    agent.expect("", "Halleluja");
    agent.send("Estate Agent", std::string(500, 'x') + "\n");
    c.process_click(0, 0, 1);
    EXPECT_TRUE(c.my_turn());
    const QString title = c.main_window().windowTitle();
    EXPECT_TRUE(title.startsWith("xxx"));
    EXPECT_LE(title.size(), 100);
    EXPECT_FALSE(title.contains('\n'));
}

TEST_F(versus, a_port_that_is_no_number_is_refused_and_nothing_connects) {
    port_text = "12a";
    start(true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(c.client(), nullptr);
    EXPECT_FALSE(c.idle_action_registered());
    EXPECT_FALSE(c.is_break());
}

}  // namespace
}  // namespace nestseek_test
