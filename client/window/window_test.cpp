// The main window, the information pages and the dialogs, offscreen.
#include "client/window/about_dialog.hpp"
#include "client/window/game_dialog.hpp"
#include "client/window/main_window.hpp"
#include "client/window/multiplayer_dialog.hpp"
#include "client/window/player_info_box.hpp"
#include "client/window/source_folder.hpp"
#include "drawing/map_canvas.hpp"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocument>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace nestseek_test {
namespace {

using namespace nestseek;

// Turns a menu into its entry texts, writing each separator as "-", so a whole menu can be
// compared with one list.
QStringList item_texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

// A fresh window is in mode 0 with neither mode button checked and name display on. The zoom
// limits checked here are the same ones the zoom test below runs into.
TEST(main_window, is_built_with_its_size_title_and_menus) {
    MAIN_WINDOW w;
    EXPECT_TRUE(w.is_in_default_state());
    EXPECT_EQ(w.windowTitle(), "NESTSEEK");
    EXPECT_EQ(w.file_menu()->title(), "&File");
    EXPECT_EQ(item_texts(w.file_menu()),
              QStringList({"&Start...\t[Enter]", "-", "&Break...\t[Space]", "-", "E&xit"}));
    EXPECT_EQ(w.help_menu()->title(), "&Help");
    EXPECT_EQ(item_texts(w.help_menu()), QStringList({"&About..."}));
    EXPECT_EQ(w.mode(), 0);
    EXPECT_FALSE(w.selection_button()->isChecked());
    EXPECT_FALSE(w.move_button()->isChecked());
    EXPECT_TRUE(w.name_display_button()->isChecked());
    EXPECT_TRUE(w.agent_moves_text()->isReadOnly());
    EXPECT_TRUE(w.game_stat_text()->isReadOnly());
    EXPECT_EQ(w.player_stat_notebook()->minimumWidth(), 200);
    EXPECT_FLOAT_EQ(w.canvas()->zoom_minimum(), 0.2f);
    EXPECT_FLOAT_EQ(w.canvas()->zoom_maximum(), 2.0f);
}

// The tool buttons must come in the order of button_image(1) to button_image(6), with the
// separators left out of the count. Each icon is drawn at 24 x 24 and compared pixel for pixel
// with its file.
TEST(main_window, tool_buttons_take_the_pictures_in_order_past_the_separators) {
    MAIN_WINDOW w;
    const std::vector<std::pair<QToolButton*, QString>> expected{
        {w.zoom_in_button(), "Zoom in"},
        {w.zoom_out_button(), "Zoom out"},
        {w.selection_button(), "Tool to select places"},
        {w.move_button(), "Tool to move the map"},
        {w.center_button(), "Tool to center on current player"},
        {w.name_display_button(), "Display names on/off"}};
    ASSERT_EQ(w.tool_buttons().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(w.tool_buttons()[i], expected[i].first);
        EXPECT_EQ(expected[i].first->toolTip(), expected[i].second);
        EXPECT_FALSE(expected[i].first->icon().isNull()) << i;
        const QImage shown = expected[i].first->icon().pixmap(24, 24).toImage();
        const QImage file(QString::fromStdString(MAIN_WINDOW_CONSTANTS::image_path(
            MAIN_WINDOW_CONSTANTS::button_image(static_cast<int>(i) + 1))));
        // Both images are converted to ARGB32 so that a format difference between the icon's
        // pixmap and the loaded file cannot fail the comparison.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), file.convertToFormat(QImage::Format_ARGB32)) << i;
    }
}

// The mode buttons must behave as a pair, each click also setting the canvas cursor. The move
// cursor is recognised by its hot spot at 16, 16 and the selection cursor by the plain arrow
// shape.
TEST(main_window, mode_buttons_act_as_a_pair) {
    MAIN_WINDOW w;
    w.move_button()->click();
    EXPECT_EQ(w.mode(), MAIN_WINDOW_CONSTANTS::move_mode);
    EXPECT_TRUE(w.move_button()->isChecked());
    EXPECT_FALSE(w.selection_button()->isChecked());
    EXPECT_EQ(w.canvas()->cursor().hotSpot(), QPoint(16, 16));
    w.move_button()->click();  // pressing the pressed button keeps the mode
    EXPECT_EQ(w.mode(), MAIN_WINDOW_CONSTANTS::move_mode);
    EXPECT_TRUE(w.move_button()->isChecked());
    w.selection_button()->click();
    EXPECT_EQ(w.mode(), MAIN_WINDOW_CONSTANTS::selection_mode);
    EXPECT_TRUE(w.selection_button()->isChecked());
    EXPECT_FALSE(w.move_button()->isChecked());
    EXPECT_EQ(w.canvas()->cursor().shape(), Qt::ArrowCursor);
}

// The test does not assume which button raises the factor. It takes the larger and smaller of the
// two ends reached after 100 clicks each way, expects both within the limits up to 1e-5, and
// expects them to land on 2.0 and 0.2 within 1e-4.
TEST(main_window, zoom_buttons_step_by_a_twentieth_within_the_limits) {
    MAIN_WINDOW w;
    w.canvas()->set_size(400, 300);
    const float start = w.canvas()->zoom_factor();
    w.zoom_in_button()->click();
    EXPECT_NE(w.canvas()->zoom_factor(), start);
    for (int i = 0; i < 100; ++i) w.zoom_in_button()->click();
    const float one_end = w.canvas()->zoom_factor();
    for (int i = 0; i < 100; ++i) w.zoom_out_button()->click();
    const float other_end = w.canvas()->zoom_factor();
    EXPECT_GE(std::min(one_end, other_end), 0.2f - 1e-5f);
    EXPECT_LE(std::max(one_end, other_end), 2.0f + 1e-5f);
    EXPECT_NEAR(std::max(one_end, other_end), 2.0f, 1e-4f);
    EXPECT_NEAR(std::min(one_end, other_end), 0.2f, 1e-4f);
}

// The band below the map: the move log and the pages share what the game
// text leaves; the game text keeps its size.
class band_below_the_map : public ::testing::Test {
protected:
    // The window is shown and events are processed so that the layouts hand out real geometry
    // before any size is measured.
    band_below_the_map() {
        w.show();
        settle();
    }
    // A fixed number of event rounds gives posted layout and resize requests the chance to run.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Adds one agent page and a_seekers seeker pages, all with the same 32 x 32 picture, so the
    // tab count is seekers + 1.
    void add_pages(int seekers) {
        QPixmap picture(32, 32);
        picture.fill(Qt::blue);
        w.player_stat_notebook()->addTab(new PLAYER_INFO_BOX(picture), "Agent");
        for (int i = 1; i <= seekers; ++i) {
            w.player_stat_notebook()->addTab(new PLAYER_INFO_BOX(picture), QString("Seeker %1").arg(i));
        }
        settle();
    }
    // Counts as scrolling any of three signs: a visible arrow button among the tab bar's child
    // tool buttons, a tab rectangle reaching past the bar, or a bar smaller than its size hint.
    bool tabs_scroll() const {
        const QTabBar* bar = w.player_stat_notebook()->tabBar();
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>()) {
            if (arrow->isVisible()) return true;
        }
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->rect().contains(bar->tabRect(i))) return true;
        }
        return bar->width() < bar->sizeHint().width() || bar->height() < bar->sizeHint().height();
    }
    // Tabs narrower than their names, as tabs written upwards are.
    QStringList names_not_across() const {
        const QTabBar* bar = w.player_stat_notebook()->tabBar();
        QStringList out;
        for (int i = 0; i < bar->count(); ++i) {
            // A tab no wider than the advance of its own text cannot have that text written across
            // it.
            if (bar->tabRect(i).width() <= bar->fontMetrics().horizontalAdvance(bar->tabText(i))) out << bar->tabText(i);
        }
        return out;
    }

    MAIN_WINDOW w;
};

// The game text must be at least 10 average characters wide and exactly 130 high at minimum.
// Widening the window to 1400 must leave its width unchanged while the move log and the pages both
// grow, and the map must keep at least 400 pixels of height.
TEST_F(band_below_the_map, the_game_text_does_not_grow_with_the_window) {
    QPlainTextEdit& text = *w.game_stat_text();
    EXPECT_GE(text.minimumWidth(), 10 * text.fontMetrics().averageCharWidth());
    EXPECT_EQ(text.minimumHeight(), 130);
    EXPECT_GE(text.height(), 130);
    const int text_width = text.width();
    const int log_width = w.agent_moves_text()->width();
    const int pages_width = w.player_stat_notebook()->width();
    EXPECT_GE(pages_width, 200);
    w.resize(1400, 768);
    settle();
    EXPECT_EQ(text.width(), text_width);
    EXPECT_GT(w.agent_moves_text()->width(), log_width);
    EXPECT_GT(w.player_stat_notebook()->width(), pages_width);
    // The map gets the height the band leaves.
    EXPECT_GE(w.viewport()->height(), 400);
}

// The three-seeker text has end_text_lines(3) = 13 lines, counting the empty line after the final
// line break, which is the height the pane is sized for. Neither scroll bar may therefore have any
// range.
TEST_F(band_below_the_map, the_end_text_of_three_nestseekers_fits_and_a_longer_one_scrolls) {
    const std::string three =
        "Estate agent was encircled in round 23\n\nRound: 23\nPlay: Seeker 3\n\nNestseekers: \n"
        "Place: Hauptbahnhof\nPlace: Hauptbahnhof\nPlace: Hauptbahnhof\n\nEstate agent: \nPlace: Hauptbahnhof\n";
    QPlainTextEdit& text = *w.game_stat_text();
    w.set_game_text(three);
    settle();
    EXPECT_EQ(text.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(text.horizontalScrollBar()->maximum(), 0);
    // Long lines wrap rather than hide: none of them is wider than the pane.
    EXPECT_EQ(text.document()->lineCount(), text.document()->blockCount());
    // Eight seekers give 8 + 10 = 18 lines, more than the 13 the pane is sized for, so a vertical
    // range must appear.
    std::string eight = "Estate agent was found in round 7\n\nRound: 7\nPlay: Seeker 8\n\nNestseekers: \n";
    for (int i = 0; i < 8; ++i) eight += "Place: Corkey\n";
    eight += "\nEstate agent: \nPlace: Corkey\n";
    // The pane is scrolled to the bottom first, so the later check that set_game_text shows the
    // first line cannot pass just because nothing had moved.
    text.verticalScrollBar()->setValue(text.verticalScrollBar()->maximum());
    w.set_game_text(eight);
    settle();
    EXPECT_GT(text.verticalScrollBar()->maximum(), 0);  // the last lines are reached by scrolling
    EXPECT_EQ(text.verticalScrollBar()->value(), 0);     // the first line is shown
}

// The test tries 4, 6 and 9 pages at window widths of 1024 and 700. The tabs must neither scroll
// nor show their names across, and must stand one under another at the same left edge, so they run
// down one side of the pages.
TEST_F(band_below_the_map, the_tabs_of_nine_players_need_no_scroll_arrows) {
    for (const int width : {1024, 700}) {
        w.resize(width, 768);
        settle();
        // This checks that the window really accepted the narrower width, so the 700 case is not
        // measured at a larger size.
        ASSERT_EQ(w.width(), width);
        for (const int seekers : {3, 5, 8}) {
            add_pages(seekers);
            EXPECT_FALSE(tabs_scroll()) << width << " " << seekers;
            EXPECT_TRUE(names_not_across().isEmpty()) << names_not_across().join(", ").toStdString();
            // One under another, beside the pages.
            const QTabBar* bar = w.player_stat_notebook()->tabBar();
            EXPECT_GT(bar->tabRect(seekers).top(), bar->tabRect(0).top());
            EXPECT_EQ(bar->tabRect(seekers).left(), bar->tabRect(0).left());
            // The pages are removed after each count so the next round starts from an empty
            // notebook.
            w.remove_player_info_boxes();
        }
    }
}

// clear_panels must empty all three panels at once, even with pages, game text and a log line
// present.
TEST_F(band_below_the_map, clearing_the_panels_leaves_them_empty) {
    add_pages(2);
    w.set_game_text("Round: 1\n");
    w.agent_moves_text()->setPlainText("Round 1: bus\n");
    w.clear_panels();
    EXPECT_EQ(w.player_stat_notebook()->count(), 0);
    EXPECT_TRUE(w.game_stat_text()->toPlainText().isEmpty());
    EXPECT_TRUE(w.agent_moves_text()->toPlainText().isEmpty());
}

TEST(player_info_box, shows_the_picture_and_lines_of_text) {
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    PLAYER_INFO_BOX box(picture);
    EXPECT_TRUE(box.is_in_default_state());
    EXPECT_EQ(box.text(), "");
    EXPECT_GE(box.image()->minimumWidth(), 42);
    EXPECT_GE(box.image()->minimumHeight(), 42);
    box.set_text("Place: A\nRail tickets: 4");
    EXPECT_EQ(box.text_field()->text(), "Place: A\nRail tickets: 4");
    EXPECT_TRUE(box.text_field()->alignment() & Qt::AlignLeft);
    // At 200 x 400 the page has far more height than the picture needs, so the text label must end
    // up taller than the picture.
    box.resize(200, 400);
    box.show();
    QApplication::processEvents();
    EXPECT_GT(box.text_field()->height(), box.image()->height());
}

// The About dialog must stay at 400 x 150 both before and after it is shown, and OK must accept
// and close it.
TEST(about_dialog, shows_the_text_and_closes_with_ok) {
    ABOUT_DIALOG d;
    EXPECT_EQ(d.windowTitle(), "About NESTSEEK");
    EXPECT_EQ(d.message(), MAIN_WINDOW_CONSTANTS::about_text);
    // rfind with start position 0 can only match at the beginning, so this is a prefix check on
    // the message.
    EXPECT_EQ(d.message().rfind("NESTSEEK Version 1.0\n\n", 0), 0u);
    EXPECT_EQ(d.ok_button()->text(), "OK");
    EXPECT_GE(d.ok_button()->minimumWidth(), 75);
    EXPECT_EQ(d.size(), QSize(400, 150));
    EXPECT_FALSE(d.windowIcon().isNull());
    // A null pixmap has cache key 0, so a non-zero key shows that the label holds a real picture.
    ASSERT_NE(d.picture_label()->pixmap().cacheKey(), 0);
    d.show();
    QApplication::processEvents();
    // Shown, it keeps its size: the credit line wraps, and all of the text
    // is inside the label.
    EXPECT_EQ(d.size(), QSize(400, 150));
    EXPECT_TRUE(d.message_label()->wordWrap());
    // If the wrapped text needs no more height than the label has at its current width, none of it
    // is cut off at the bottom.
    EXPECT_LE(d.message_label()->heightForWidth(d.message_label()->width()), d.message_label()->height());
    EXPECT_LE(d.message_label()->geometry().right(), d.width());
    d.ok_button()->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The seeker count is clamped to 1 to 8, so setting 0 gives 1 and setting 12 gives 8. The map
// choice and the play mode are two separate exclusive groups: changing one leaves the other as it
// was.
TEST(game_dialog, opens_with_seek_three_and_the_little_map) {
    GAME_DIALOG d;
    EXPECT_EQ(d.windowTitle(), "Game settings");
    EXPECT_TRUE(d.seek_mode()->isChecked());
    EXPECT_TRUE(d.little_map()->isChecked());
    EXPECT_EQ(d.number_of_seekers()->value(), 3);
    EXPECT_EQ(d.little_map()->toolTip(), "harbor_little_city.xml");
    EXPECT_EQ(d.big_map()->toolTip(), "harbor_big_city.xml");
    EXPECT_EQ(d.demo_mode()->toolTip(), "Sit back and enjoy...");
    d.number_of_seekers()->setValue(0);
    EXPECT_EQ(d.number_of_seekers()->value(), 1);
    d.number_of_seekers()->setValue(12);
    EXPECT_EQ(d.number_of_seekers()->value(), 8);
    d.big_map()->setChecked(true);
    EXPECT_FALSE(d.little_map()->isChecked());
    EXPECT_TRUE(d.seek_mode()->isChecked());
    d.demo_mode()->setChecked(true);
    EXPECT_FALSE(d.seek_mode()->isChecked());
    EXPECT_TRUE(d.big_map()->isChecked());
}

// A fresh dialog is used for each key, so Return must close with Accepted and Escape with Rejected
// independently of each other.
TEST(game_dialog, enter_starts_and_escape_cancels) {
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}}) {
        GAME_DIALOG d;
        d.show();
        QTest::keyClick(&d, key);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), expected);
    }
}

// The truncated port "60001" still parses, while each text in the bad list yields nullopt. "70000"
// fits the five-character limit and fails only the range check.
TEST(multiplayer_dialog, offers_the_agent_the_local_host_and_the_servers_port) {
    MULTIPLAYER_DIALOG d;
    EXPECT_EQ(d.windowTitle(), "Multiplayer settings");
    EXPECT_TRUE(d.agent_button()->isChecked());
    EXPECT_EQ(d.ip_address()->text(), "localhost");
    EXPECT_FALSE(d.ip_address()->isReadOnly());
    EXPECT_EQ(d.ip_address()->maxLength(), 15);
    EXPECT_EQ(d.port()->text(), "6000");
    EXPECT_FALSE(d.port()->isReadOnly());
    EXPECT_EQ(d.port()->maxLength(), 5);
    d.port()->setText("6000123");
    EXPECT_EQ(d.port()->text(), "60001");
    EXPECT_EQ(d.port_number(), std::optional<int>(60001));
    for (const char* bad : {"", "abc", "0", "-5", "70000"}) {
        d.port()->setText(bad);
        EXPECT_EQ(d.port_number(), std::nullopt) << bad;
    }
    // The status line shows only while it has something to say.
    EXPECT_TRUE(d.status_label()->isHidden());
    d.set_status("Connecting to localhost port 6000...");
    EXPECT_FALSE(d.status_label()->isHidden());
    EXPECT_EQ(d.status_label()->text(), "Connecting to localhost port 6000...");
    d.set_status("");
    EXPECT_TRUE(d.status_label()->isHidden());
    // The seeker role is chosen before freezing, so the port is expected to be read-only, which
    // freeze also does for the agent. The check after unfreeze shows that the chosen role survives
    // the round trip.
    d.seeker_button()->setChecked(true);
    d.freeze();
    EXPECT_TRUE(d.port()->isReadOnly());
    EXPECT_FALSE(d.agent_button()->isEnabled());
    EXPECT_FALSE(d.seeker_button()->isEnabled());
    EXPECT_FALSE(d.start_button()->isEnabled());
    EXPECT_TRUE(d.cancel_button()->isEnabled());
    d.unfreeze();
    EXPECT_FALSE(d.port()->isReadOnly());
    EXPECT_FALSE(d.ip_address()->isReadOnly());
    EXPECT_TRUE(d.start_button()->isEnabled());
    EXPECT_TRUE(d.seeker_button()->isChecked());
}

}  // namespace
}  // namespace nestseek_test
