/*
 * Builds the multiplayer settings window and keeps its controls in step with a connection attempt.
 * The constructor stacks three rows (roles, address, buttons) with the status line last and
 * hidden. port_number reads the port field, freeze locks the fields the checked role uses,
 * unfreeze opens everything again and set_status shows or hides the status line. Only Cancel is
 * connected here, to reject; whatever Start does is left to whoever holds start_button().
 */
#include "client/window/multiplayer_dialog.hpp"

#include "client/window/picture.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nestseek {

MULTIPLAYER_DIALOG::MULTIPLAYER_DIALOG(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(multiplayer_dialog_title));
    // load_client_picture throws when the picture cannot be read, so a missing dialog picture
    // makes the constructor itself fail.
    setWindowIcon(QIcon(load_client_picture(dialog_image)));

    start_button_ = new QPushButton("Start");
    cancel_button_ = new QPushButton("Cancel");
    start_button_->setMinimumWidth(100);
    cancel_button_->setMinimumWidth(100);
    ip_label_ = new QLabel("Connect to IP:");
    ip_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ip_label_->setMinimumWidth(75);
    ip_address_ = new QLineEdit("localhost");
    ip_address_->setMinimumWidth(100);
    // QLineEdit cuts any text longer than the maximum, including text set from code: "6000123" put
    // in the port field is kept as "60001".
    ip_address_->setMaxLength(15);
    port_ = new QLineEdit(QString::number(default_port));
    port_->setMinimumWidth(50);
    port_->setMaxLength(5);
    agent_button_ = new QRadioButton(QString::fromUtf8(agent_role));
    agent_button_->setToolTip("You play the Estate Agent");
    seeker_button_ = new QRadioButton(QString::fromUtf8(seeker_role));
    seeker_button_->setToolTip("You play the Nestseekers");
    // Through the layouts both radio buttons become children of this dialog, so Qt's
    // auto-exclusivity unchecks one when the other is checked.
    agent_button_->setChecked(true);
    status_label_ = new QLabel;
    // Stays hidden until set_status receives non-empty text.
    status_label_->setVisible(false);

    auto* roles = new QHBoxLayout;
    roles->addWidget(agent_button_);
    roles->addWidget(seeker_button_);
    auto* address = new QHBoxLayout;
    address->addWidget(ip_label_);
    address->addWidget(ip_address_);
    address->addWidget(port_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_button_);
    buttons->addWidget(cancel_button_);
    auto* rows = new QVBoxLayout(this);
    rows->setSpacing(0);
    rows->addLayout(roles);
    rows->addLayout(address);
    rows->addLayout(buttons);
    rows->addWidget(status_label_);

    // With Cancel not auto-default, focusing it does not make it the default button, so Enter
    // keeps pressing Start.
    start_button_->setDefault(true);
    cancel_button_->setAutoDefault(false);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<int> MULTIPLAYER_DIALOG::port_number() const {
    bool ok = false;
    // toInt fails on empty or non-numeric text ("" and "abc"), and the range check rejects "0",
    // "-5" and "70000", so each yields nullopt.
    const int value = port_->text().trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 65535) return std::nullopt;
    return value;
}

void MULTIPLAYER_DIALOG::freeze() {
    // The agent keeps the host editable and locks only the port; a seeker has both locked. With
    // neither role checked no field is locked. Cancel is never disabled, so an attempt can still
    // be abandoned.
    if (agent_button_->isChecked()) {
        port_->setReadOnly(true);
    } else if (seeker_button_->isChecked()) {
        ip_address_->setReadOnly(true);
        port_->setReadOnly(true);
    }
    agent_button_->setEnabled(false);
    seeker_button_->setEnabled(false);
    start_button_->setEnabled(false);
}

void MULTIPLAYER_DIALOG::set_status(const std::string& a_text) {
    status_label_->setText(QString::fromStdString(a_text));
    // Setting empty text also hides the line, so no blank row is left under the buttons.
    status_label_->setVisible(!a_text.empty());
}

// Clears read-only on both fields whatever role was frozen; the checked role itself is not
// changed.
void MULTIPLAYER_DIALOG::unfreeze() {
    ip_address_->setReadOnly(false);
    port_->setReadOnly(false);
    agent_button_->setEnabled(true);
    seeker_button_->setEnabled(true);
    start_button_->setEnabled(true);
}

}  // namespace nestseek
