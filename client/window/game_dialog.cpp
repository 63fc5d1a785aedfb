/*
 * Builds the dialog for choosing a game. The left column holds four mode radio buttons and Start;
 * the right column holds the seeker count, two map radio buttons and Cancel. Each set of radio
 * buttons is its own exclusive group, so exactly one mode and one map stay checked, starting with
 * Seek and Little Map. The spin box starts at 3 within 1 to 8. Start accepts and Cancel rejects.
 * The choices stay in the widgets, which the header's accessors hand out to be read.
 */
#include "client/window/game_dialog.hpp"

#include "client/window/picture.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace nestseek {

namespace {

// Makes an unparented radio button with a tool tip; the layout it is added to later gives it a
// parent.
QRadioButton* radio(const char* text, const char* tip) {
    auto* b = new QRadioButton(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(tip));
    return b;
}

QLabel* left_label(const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

}  // namespace

GAME_DIALOG::GAME_DIALOG(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(game_dialog_title));
    setWindowIcon(QIcon(load_client_picture(dialog_image)));

    start_button_ = new QPushButton("Start");
    cancel_button_ = new QPushButton("Cancel");
    start_button_->setMinimumWidth(100);
    cancel_button_->setMinimumWidth(100);
    seek_mode_ = radio("Seek", "Find the agent!");
    escape_mode_ = radio("Escape", "Avoid the seekers!");
    versus_mode_ = radio("Versus", "Seekers vs. Agent");
    demo_mode_ = radio("Demo", "Sit back and enjoy...");
    // The tips of the two map buttons name map files.
    little_map_ = radio("Little Map", "harbor_little_city.xml");
    big_map_ = radio("Big Map", "harbor_big_city.xml");
    number_of_seekers_ = new QSpinBox;
    number_of_seekers_->setRange(1, 8);
    number_of_seekers_->setValue(3);
    number_of_seekers_->setToolTip("Number of seekers?");

    // One exclusive group per column, the first button selected.
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* b : {seek_mode_, escape_mode_, versus_mode_, demo_mode_}) modes->addButton(b);
    auto* maps = new QButtonGroup(this);
    maps->addButton(little_map_);
    maps->addButton(big_map_);
    seek_mode_->setChecked(true);
    little_map_->setChecked(true);

    auto* left = new QVBoxLayout;
    // No spacing, so the labels and buttons of a column sit packed together.
    left->setSpacing(0);
    left->addWidget(left_label("Game Mode:"));
    for (QRadioButton* b : {seek_mode_, escape_mode_, versus_mode_, demo_mode_}) left->addWidget(b);
    left->addWidget(start_button_);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(left_label("# Seekers:"));
    right->addWidget(number_of_seekers_);
    right->addWidget(left_label("Map Size:"));
    right->addWidget(little_map_);
    right->addWidget(big_map_);
    right->addWidget(cancel_button_);
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left);
    columns->addLayout(right);

    // Start is the default, so Enter presses it. Cancel is kept from becoming the default when it
    // has focus, so Enter never cancels.
    start_button_->setDefault(true);
    start_button_->setAutoDefault(true);
    cancel_button_->setAutoDefault(false);
    connect(start_button_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace nestseek
