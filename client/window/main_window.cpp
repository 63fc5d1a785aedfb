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
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace nestseek {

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

bool MAIN_WINDOW::is_in_default_state() const {
    return width() == main_window_width && height() == main_window_height &&
           windowTitle() == QString::fromUtf8(main_window_title);
}

void MAIN_WINDOW::build_menu_bar() {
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
    agent_moves_text_ = new QPlainTextEdit;
    agent_moves_text_->setReadOnly(true);
    player_stat_notebook_ = new QTabWidget;
    player_stat_notebook_->setMinimumWidth(200);
    game_stat_text_ = new QPlainTextEdit;
    game_stat_text_->setReadOnly(true);
    game_stat_text_->setMinimumWidth(game_stat_text_->fontMetrics().averageCharWidth() * 10);
    game_stat_text_->setMinimumHeight(130);
    row->addWidget(agent_moves_text_, 1);
    row->addWidget(player_stat_notebook_, 1);
    row->addWidget(game_stat_text_, 1);
    utility_bar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    utility_bar_->setFixedHeight(150);
}

void MAIN_WINDOW::build_main_container() {
    support::require(main_container_ == nullptr, "main_container_not_yet_created");
    canvas_ = new MAP_CANVAS;
    canvas_->set_zoom_limits(0.2f, 2.0f);
    viewport_ = new QScrollArea;
    viewport_->setMinimumHeight(400);
    viewport_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewport_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport_->setFrameShape(QFrame::NoFrame);
    viewport_->setWidget(canvas_);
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
    name_display_button_->setChecked(true);
    add_separator();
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
    int i = 1;
    for (QToolButton* b : tool_buttons_) {
        b->setEnabled(enabled);
        std::string name = button_image(i);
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
}

void MAIN_WINDOW::add_player_info_box(const PLAYER& a_player) {
    QPixmap picture;
    if (auto* figures = dynamic_cast<MAP_PLAYER_FIGURES*>(&a_player.displayer().figures())) {
        if (figures->pic()) picture = QPixmap::fromImage(*figures->pic());
    }
    auto* box = new PLAYER_INFO_BOX(picture);
    box->set_text(a_player.displayer().statistics());
    player_stat_notebook_->addTab(box, QString::fromStdString(a_player.name()));
    page_names_.push_back(&a_player.name());
}

void MAIN_WINDOW::remove_player_info_boxes() {
    while (player_stat_notebook_->count() > 0) {
        QWidget* page = player_stat_notebook_->widget(0);
        player_stat_notebook_->removeTab(0);
        delete page;
    }
    page_names_.clear();
}

int MAIN_WINDOW::page_of(const PLAYER& a_player) const {
    for (std::size_t i = 0; i < page_names_.size(); ++i) {
        if (page_names_[i] == &a_player.name()) return static_cast<int>(i);
    }
    return -1;
}

PLAYER_INFO_BOX* MAIN_WINDOW::player_info_box(const PLAYER& a_player) const {
    const int page = page_of(a_player);
    return page < 0 ? nullptr : dynamic_cast<PLAYER_INFO_BOX*>(player_stat_notebook_->widget(page));
}

void MAIN_WINDOW::update_player_info_box(const PLAYER& a_player) {
    const int page = page_of(a_player);
    if (auto* box = player_info_box(a_player)) box->set_text(a_player.displayer().statistics());
    if (a_player.is_estate_agent()) {
        auto& shown = static_cast<ESTATE_AGENT_DISPLAYER&>(a_player.displayer());
        agent_moves_text_->setPlainText(QString::fromStdString(shown.agent_moves()));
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
    QMainWindow::leaveEvent(event);
    emit pointer_left();
}

bool MAIN_WINDOW::eventFilter(QObject* watched, QEvent* event) {
    if (viewport_ != nullptr && watched == viewport_->viewport() && event->type() == QEvent::Resize) {
        emit viewport_resized();
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace nestseek
