// MAIN_WINDOW: the one window of Nestseek (1024 x 768, "NESTSEEK"): the
// menus, the tool bar with six picture buttons, the map canvas in a
// viewport and, below it, the agent's move log, one page per player (the
// tabs down the pages' left side) and the game's text. It owns the two
// mouse modes of the map; everything else is wired up by the controller
// through the signals below.
#pragma once

#include "client/constants/main_window_constants.hpp"

#include <QCursor>
#include <QMainWindow>

#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QWidget;

namespace nestseek {

class MAP_CANVAS;
class PLAYER;
class PLAYER_INFO_BOX;

class MAIN_WINDOW : public QMainWindow, public MAIN_WINDOW_CONSTANTS {
    Q_OBJECT

public:
    // Builds the whole window; a picture that cannot be read is a failure.
    explicit MAIN_WINDOW(QWidget* parent = nullptr);
    ~MAIN_WINDOW() override;

    bool is_in_default_state() const;

    QMenu* file_menu() const { return file_menu_; }
    QMenu* help_menu() const { return help_menu_; }
    QAction* file_start_item() const { return file_start_item_; }
    QAction* file_break_item() const { return file_break_item_; }
    QAction* file_close_item() const { return file_close_item_; }
    QAction* help_about_item() const { return help_about_item_; }
    QToolButton* zoom_in_button() const { return zoom_in_button_; }
    QToolButton* zoom_out_button() const { return zoom_out_button_; }
    QToolButton* selection_button() const { return selection_button_; }
    QToolButton* move_button() const { return move_button_; }
    QToolButton* center_button() const { return center_button_; }
    QToolButton* name_display_button() const { return name_display_button_; }
    QWidget* tool_bar() const { return tool_bar_; }
    MAP_CANVAS* canvas() const { return canvas_; }
    QScrollArea* viewport() const { return viewport_; }
    QPlainTextEdit* agent_moves_text() const { return agent_moves_text_; }
    QTabWidget* player_stat_notebook() const { return player_stat_notebook_; }
    QPlainTextEdit* game_stat_text() const { return game_stat_text_; }
    const QCursor& move_cursor() const { return move_cursor_; }
    const QCursor& information_cursor() const { return information_cursor_; }
    int mode() const { return mode_; }
    // The tool bar's buttons, left to right.
    const std::vector<QToolButton*>& tool_buttons() const { return tool_buttons_; }

    void set_tool_bar_images(bool enabled);
    void set_selection_mode();
    void set_move_mode();
    // Replaces the game's text and shows it from its first line.
    void set_game_text(const std::string& a_text);
    // Empties the move log, the game text and the notebook.
    void clear_panels();

    // The game text pane is as wide as this line. It is as tall as the end
    // text of the game whose pages the notebook holds (of a game of
    // default_seekers Nestseekers while it holds none): the end line, an
    // empty line, the round, the player, an empty line, "Nestseekers: ",
    // one place line per Nestseeker, an empty line, "Estate agent: ", the
    // agent's place, and the empty line after the last line break.
    static constexpr const char* longest_game_line = "Estate agent was encircled in round 23";
    static constexpr int default_seekers = 3;
    static constexpr int end_text_lines(int a_seekers) { return a_seekers + 10; }
    // The move log asks for the width of this line: a move in the last
    // round between two places with names as long as the longest of the
    // shipped maps.
    static constexpr const char* longest_move_line = "Round 23: tram; Hauptbahnhof -> Hauptbahnhof";

    // A page for the player: its picture, its statistics, tab text its name.
    void add_player_info_box(const PLAYER& a_player);
    // Empties the notebook.
    void remove_player_info_boxes();
    // Refreshes the player's page (found by the player's name object) and
    // brings forward the page of the player shown.
    void update_player_info_box(const PLAYER& a_player);
    PLAYER_INFO_BOX* player_info_box(const PLAYER& a_player) const;

signals:
    void close_requested();
    void pointer_left();
    void viewport_resized();

protected:
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menu_bar();
    void build_utility_bar();
    void build_main_container();
    void build_button_bar();
    void build_cursors();
    QToolButton* tool_button(const char* tip, bool toggle);
    void add_separator();
    int page_of(const PLAYER& a_player) const;
    // Sizes the game text for the end text of a game of a_seekers
    // Nestseekers, and the move log for its widest line.
    void fit_band(int a_seekers);

    QMenu* file_menu_ = nullptr;
    QMenu* help_menu_ = nullptr;
    QAction* file_close_item_ = nullptr;
    QAction* file_start_item_ = nullptr;
    QAction* file_break_item_ = nullptr;
    QAction* help_about_item_ = nullptr;
    QToolButton* zoom_in_button_ = nullptr;
    QToolButton* zoom_out_button_ = nullptr;
    QToolButton* selection_button_ = nullptr;
    QToolButton* move_button_ = nullptr;
    QToolButton* center_button_ = nullptr;
    QToolButton* name_display_button_ = nullptr;
    QWidget* tool_bar_ = nullptr;
    QWidget* utility_bar_ = nullptr;
    MAP_CANVAS* canvas_ = nullptr;
    QWidget* main_container_ = nullptr;
    QScrollArea* viewport_ = nullptr;
    QPlainTextEdit* agent_moves_text_ = nullptr;
    QTabWidget* player_stat_notebook_ = nullptr;
    QPlainTextEdit* game_stat_text_ = nullptr;
    QCursor move_cursor_;
    QCursor information_cursor_;
    int mode_ = 0;
    std::vector<QToolButton*> tool_buttons_;
    // The name object of each page's player, in page order.
    std::vector<const std::string*> page_names_;
};

}  // namespace nestseek
