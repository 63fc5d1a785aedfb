/*
 * Builds the main game window and updates its side panels. The constructor assembles the File and
 * Help menus, a tool bar of zoom, mode, center and name-display buttons, and a central area with
 * the map canvas above a band of three panes: the agent's move log, a notebook with one page per
 * player, and the game text. fit_band sizes that band from the fonts and the seeker count, and it
 * runs again whenever pages are added or removed. Pages are matched to players by the address of
 * the player's name. Closing, leaving the window and map-view resizing go out as signals.
 */
#include "client/window/main_window.hpp"

#include "client/window/picture.hpp"
#include "client/window/player_info_box.hpp"
#include "drawing/map_canvas.hpp"
#include "game/map/map_player_figures.hpp"
#include "game/player.hpp"
#include "game/player_displayer.hpp"
#include "support/contracts.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTextCursor>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nestseek {

namespace {

// A read-only text pane of the band whose natural size is set by its owner.
class band_text : public QPlainTextEdit {
public:
    band_text() { setReadOnly(true); }
    void set_natural_size(const QSize& a_size) { natural_size_ = a_size; }
    // An unset, invalid natural size falls back to the usual hint, so the pane behaves normally
    // until fit_band sets one.
    QSize sizeHint() const override { return natural_size_.isValid() ? natural_size_ : QPlainTextEdit::sizeHint(); }

    // The outer size that shows a_lines lines of a_text_width pixels in this
    // font, with room for a scroll bar beside them. The pane counts a line
    // as shown when a pixel more than its height is left below it.
    QSize size_for(int a_text_width, int a_lines) const {
        const QFontMetricsF m(font());
        const int margins = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin());
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // Example: 10 lines at a line spacing of 15.3 give ceil(153.0) = 153, plus the frame and
        // document margins, plus the one spare pixel.
        return {a_text_width + margins + bar + 2, static_cast<int>(std::ceil(a_lines * m.lineSpacing())) + margins + 1};
    }

private:
    QSize natural_size_;
};

// Tabs down the left side of the pages, their names written across: the
// tabs of nine players stand one under another, so they take the band's
// height rather than the width the move log needs.
class side_tabs : public QTabBar {
protected:
    // For west-side tabs the base size suits text written downward; transposing it makes room for
    // the name written across.
    QSize tabSizeHint(int an_index) const override { return QTabBar::tabSizeHint(an_index).transposed(); }
    // The minimum is the full size, so the bar never squeezes a tab below what its name needs.
    QSize minimumTabSizeHint(int an_index) const override { return tabSizeHint(an_index); }
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        // The current tab last, over its neighbours' edges.
        for (int i = 0; i < count(); ++i) {
            if (i != currentIndex()) paint_tab(painter, i);
        }
        if (currentIndex() >= 0) paint_tab(painter, currentIndex());
    }

private:
    void paint_tab(QStylePainter& a_painter, int an_index) const {
        QStyleOptionTab tab;
        initStyleOption(&tab, an_index);
        a_painter.drawControl(QStyle::CE_TabBarTabShape, tab);
        // The shape is drawn with the bar's own west shape, then the label is drawn as if on a top
        // tab, so its text runs horizontally.
        tab.shape = QTabBar::RoundedNorth;
        a_painter.drawControl(QStyle::CE_TabBarTabLabel, tab);
    }
};

// The notebook asks for the size of all its tabs, so that they are shown
// without scroll arrows.
class band_notebook : public QTabWidget {
public:
    band_notebook() {
        // The custom bar is installed before any tab is added, as setTabBar requires.
        setTabBar(new side_tabs);
        setTabPosition(QTabWidget::West);
    }
    QSize sizeHint() const override {
        QSize hint = QTabWidget::sizeHint();
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        // At least the whole tab bar plus the frame on both sides. Example: a 216-pixel bar with a
        // frame width of 2 asks for at least 220.
        hint.setHeight(std::max(hint.height(), tabBar()->sizeHint().height() + 2 * frame));
        return hint;
    }
};

}  // namespace

// The order matters: the main container places the utility bar, so that bar must already exist,
// and the zoom buttons capture canvas_, which the main container creates.
MAIN_WINDOW::MAIN_WINDOW(QWidget* parent) : QMainWindow(parent) {
    build_menu_bar();
    build_utility_bar();
    build_main_container();
    build_button_bar();
    build_cursors();
    setCentralWidget(main_container_);
    setWindowTitle(QString::fromUtf8(main_window_title));
    resize(main_window_width, main_window_height);
}

MAIN_WINDOW::~MAIN_WINDOW() = default;

// Compares with the size and title set at construction; any resize or retitle makes this false.
bool MAIN_WINDOW::is_in_default_state() const {
    return width() == main_window_width && height() == main_window_height &&
           windowTitle() == QString::fromUtf8(main_window_title);
}

void MAIN_WINDOW::build_menu_bar() {
    // The menu bar must still be empty, so this runs only once.
    support::require(menuBar()->actions().isEmpty(), "no_menu_bar");
    file_menu_ = menuBar()->addMenu(QString::fromUtf8(file_menu_text));
    file_start_item_ = file_menu_->addAction(QString::fromUtf8(file_start_item_text));
    file_menu_->addSeparator();
    file_break_item_ = file_menu_->addAction(QString::fromUtf8(file_break_item_text));
    file_menu_->addSeparator();
    file_close_item_ = file_menu_->addAction(QString::fromUtf8(file_close_item_text));
    help_menu_ = menuBar()->addMenu(QString::fromUtf8(help_menu_text));
    help_about_item_ = help_menu_->addAction(QString::fromUtf8(help_about_item_text));
    support::ensure(!menuBar()->actions().isEmpty(), "menu_bar_not_empty");
}

void MAIN_WINDOW::build_utility_bar() {
    utility_bar_ = new QWidget;
    auto* row = new QHBoxLayout(utility_bar_);
    row->setContentsMargins(0, 0, 0, 0);
    // The move log and the pages share the width the game text leaves;
    // each asks for what it shows (the log: its widest line; the pages:
    // all their tabs), and only when the window is too narrow for that do
    // they give some of it up.
    auto* moves = new band_text;
    // Minimum widths are counted in average character widths of the log's font, so they follow the
    // font.
    const int column = moves->fontMetrics().averageCharWidth();
    moves->setMinimumWidth(12 * column);
    moves->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    agent_moves_text_ = moves;
    player_stat_notebook_ = new band_notebook;
    player_stat_notebook_->setMinimumWidth(200);
    player_stat_notebook_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The game text keeps the width of its longest line and the height of
    // the end text of the game shown; it never grows with the window.
    auto* game = new band_text;
    game->setMinimumWidth(10 * column);
    game->setMinimumHeight(130);
    // Maximum lets the pane shrink but never grow past the size hint that fit_band sets.
    game->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    game_stat_text_ = game;
    // Sized before the panes are added, so their first hints already fit the default seeker count.
    fit_band(default_seekers);
    row->addWidget(agent_moves_text_, 0);
    row->addWidget(player_stat_notebook_, 0);
    row->addWidget(game_stat_text_, 0);
    // Fixed height: the band keeps its hinted height and the map view takes all extra height.
    utility_bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MAIN_WINDOW::fit_band(int a_seekers) {
    // Both casts hold because build_utility_bar creates both panes as band_text.
    auto* game = static_cast<band_text*>(game_stat_text_);
    const QSize text =
        game->size_for(game->fontMetrics().horizontalAdvance(longest_game_line), end_text_lines(a_seekers));
    // Never below 130 pixels, which matches the pane's minimum height.
    game->set_natural_size(QSize(text.width(), std::max(130, text.height())));
    game->updateGeometry();
    auto* moves = static_cast<band_text*>(agent_moves_text_);
    // Zero lines, because only the width is used; the log takes its height from the game text so
    // the two panes line up.
    const int log_width = moves->size_for(moves->fontMetrics().horizontalAdvance(longest_move_line), 0).width();
    moves->set_natural_size(QSize(log_width, game->sizeHint().height()));
    moves->updateGeometry();
}

void MAIN_WINDOW::build_main_container() {
    support::require(main_container_ == nullptr, "main_container_not_yet_created");
    canvas_ = new MAP_CANVAS;
    canvas_->set_zoom_limits(0.2f, 2.0f);
    viewport_ = new QScrollArea;
    viewport_->setMinimumHeight(400);
    viewport_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With no scroll bars and no frame, the canvas alone fills the area.
    viewport_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport_->setFrameShape(QFrame::NoFrame);
    viewport_->setWidget(canvas_);
    // Watching the viewport lets eventFilter report its resizes as viewport_resized.
    viewport_->viewport()->installEventFilter(this);
    main_container_ = new QWidget;
    auto* container = new QVBoxLayout(main_container_);
    container->setContentsMargins(0, 0, 0, 0);
    auto* split_area = new QVBoxLayout;
    split_area->addWidget(viewport_, 1);
    split_area->addWidget(utility_bar_, 0);
    container->addLayout(split_area);
    support::ensure(main_container_ != nullptr, "main_container_created");
}

QToolButton* MAIN_WINDOW::tool_button(const char* tip, bool toggle) {
    auto* b = new QToolButton;
    b->setToolTip(QString::fromUtf8(tip));
    b->setCheckable(toggle);
    b->setAutoRaise(false);
    b->setIconSize(QSize(24, 24));
    tool_bar_->layout()->addWidget(b);
    // The order in tool_buttons_ gives each button's image number in set_tool_bar_images, so
    // buttons must be created in the order of their images.
    tool_buttons_.push_back(b);
    return b;
}

void MAIN_WINDOW::add_separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    tool_bar_->layout()->addWidget(line);
}

void MAIN_WINDOW::build_button_bar() {
    tool_bar_ = new QWidget;
    auto* row = new QHBoxLayout(tool_bar_);
    row->setSpacing(tool_bar_spacing);
    row->setContentsMargins(5, 5, 5, 5);
    MAP_CANVAS* c = canvas_;
    zoom_in_button_ = tool_button(zoom_in_button_tooltip, false);
    // The lambdas capture the canvas pointer, so canvas_ must exist before this runs.
    connect(zoom_in_button_, &QToolButton::clicked, this, [c] { c->zoom_in(zoom_step); });
    zoom_out_button_ = tool_button(zoom_out_button_tooltip, false);
    connect(zoom_out_button_, &QToolButton::clicked, this, [c] { c->zoom_out(zoom_step); });
    add_separator();
    selection_button_ = tool_button(selection_button_tooltip, true);
    connect(selection_button_, &QToolButton::clicked, this, [this] { set_selection_mode(); });
    move_button_ = tool_button(move_button_tooltip, true);
    connect(move_button_, &QToolButton::clicked, this, [this] { set_move_mode(); });
    add_separator();
    center_button_ = tool_button(center_button_tooltip, false);
    name_display_button_ = tool_button(name_display_button_tooltip, true);
    // Names are shown from the start.
    name_display_button_->setChecked(true);
    add_separator();
    // The stretch at the end keeps the buttons packed to the left.
    row->addStretch(1);
    auto* bar = new QToolBar;
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->addWidget(tool_bar_);
    addToolBar(Qt::TopToolBarArea, bar);
    set_tool_bar_images(true);
}

void MAIN_WINDOW::set_tool_bar_images(bool enabled) {
    support::require(tool_bar_ != nullptr, "tool_bar_exists");
    // Image numbers start at 1: the first button created uses button_image(1).
    int i = 1;
    for (QToolButton* b : tool_buttons_) {
        b->setEnabled(enabled);
        std::string name = button_image(i);
        // A disabled button uses the inactive variant of its image.
        if (!enabled) name += inactive_image_suffix;
        b->setIcon(QIcon(load_client_picture(name)));
        ++i;
    }
}

void MAIN_WINDOW::build_cursors() {
    move_cursor_ = QCursor(load_client_picture(move_cursor_image), move_cursor_x_hotspot, move_cursor_y_hotspot);
    information_cursor_ = QCursor(load_client_picture(information_cursor_image), 0, 0);
}

void MAIN_WINDOW::set_selection_mode() {
    mode_ = selection_mode;
    canvas_->setCursor(Qt::ArrowCursor);
    // Both buttons are checkable but in no group, so each mode setter sets both checks by hand;
    // the blockers keep their toggled signals silent meanwhile.
    const QSignalBlocker a(selection_button_);
    const QSignalBlocker b(move_button_);
    selection_button_->setChecked(true);
    move_button_->setChecked(false);
    support::ensure(mode_ == selection_mode, "mode_set");
}

void MAIN_WINDOW::set_move_mode() {
    mode_ = move_mode;
    canvas_->setCursor(move_cursor_);
    const QSignalBlocker a(selection_button_);
    const QSignalBlocker b(move_button_);
    move_button_->setChecked(true);
    selection_button_->setChecked(false);
    support::ensure(mode_ == move_mode, "mode_set");
}

void MAIN_WINDOW::set_game_text(const std::string& a_text) {
    game_stat_text_->setPlainText(QString::fromStdString(a_text));
    // Read from the first line; what does not fit is reached by scrolling.
    game_stat_text_->moveCursor(QTextCursor::Start);
    game_stat_text_->verticalScrollBar()->setValue(0);
}

void MAIN_WINDOW::clear_panels() {
    // Deleting the pages also resets the band to the default seeker count.
    remove_player_info_boxes();
    agent_moves_text_->clear();
    game_stat_text_->clear();
}

void MAIN_WINDOW::add_player_info_box(const PLAYER& a_player) {
    QPixmap picture;
    // Only map figures that have a picture supply one; otherwise the box gets an empty pixmap.
    if (auto* figures = dynamic_cast<MAP_PLAYER_FIGURES*>(&a_player.displayer().figures())) {
        if (figures->pic()) picture = QPixmap::fromImage(*figures->pic());
    }
    auto* box = new PLAYER_INFO_BOX(picture);
    box->set_text(a_player.displayer().statistics());
    player_stat_notebook_->addTab(box, QString::fromStdString(a_player.name()));
    // The address of the name is stored rather than a copy, and the pages and this list grow
    // together, so an index here is the tab index of that player. The PLAYER must outlive its
    // page.
    page_names_.push_back(&a_player.name());
    // The pages are the agent's and the Nestseekers'.
    fit_band(static_cast<int>(page_names_.size()) - 1);
}

void MAIN_WINDOW::remove_player_info_boxes() {
    // removeTab leaves the widget alive, so each page is deleted here.
    while (player_stat_notebook_->count() > 0) {
        QWidget* page = player_stat_notebook_->widget(0);
        player_stat_notebook_->removeTab(0);
        delete page;
    }
    page_names_.clear();
    fit_band(default_seekers);
}

int MAIN_WINDOW::page_of(const PLAYER& a_player) const {
    for (std::size_t i = 0; i < page_names_.size(); ++i) {
        if (page_names_[i] == &a_player.name()) return static_cast<int>(i);
    }
    // -1 when the player has no page.
    return -1;
}

PLAYER_INFO_BOX* MAIN_WINDOW::player_info_box(const PLAYER& a_player) const {
    const int page = page_of(a_player);
    // The dynamic_cast gives null if the page is not a PLAYER_INFO_BOX.
    return page < 0 ? nullptr : dynamic_cast<PLAYER_INFO_BOX*>(player_stat_notebook_->widget(page));
}

void MAIN_WINDOW::update_player_info_box(const PLAYER& a_player) {
    const int page = page_of(a_player);
    if (auto* box = player_info_box(a_player)) box->set_text(a_player.displayer().statistics());
    if (a_player.is_estate_agent()) {
        // A player for which is_estate_agent holds is taken to carry an ESTATE_AGENT_DISPLAYER.
        auto& shown = static_cast<ESTATE_AGENT_DISPLAYER&>(a_player.displayer());
        agent_moves_text_->setPlainText(QString::fromStdString(shown.agent_moves()));
        // The agent's page comes forward only while the agent is visible; a seeker's page comes
        // forward on every update.
        if (shown.visible() && page >= 0) player_stat_notebook_->setCurrentIndex(page);
    } else if (page >= 0) {
        player_stat_notebook_->setCurrentIndex(page);
    }
}

void MAIN_WINDOW::closeEvent(QCloseEvent* event) {
    // The controller decides how the program ends.
    event->ignore();
    emit close_requested();
}

void MAIN_WINDOW::leaveEvent(QEvent* event) {
    // The base handler runs first, then the controller is told.
    QMainWindow::leaveEvent(event);
    emit pointer_left();
}

bool MAIN_WINDOW::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the scroll area's viewport are reported, and every event still passes to the
    // base filter, so none is consumed here.
    if (viewport_ != nullptr && watched == viewport_->viewport() && event->type() == QEvent::Resize) {
        emit viewport_resized();
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace nestseek
