// MULTIPLAYER_DIALOG: the role played on this computer ("Estate Agent" or
// "Nestseeker") and the game server's address: a host (the local one at
// first, at most 15 characters) and a port (at most 5 characters, the
// server's 6000 at first). Below the buttons a line tells what goes on
// while the window connects and waits for the other player.
#pragma once

#include "client/constants/main_window_constants.hpp"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nestseek {

class MULTIPLAYER_DIALOG : public QDialog, public MAIN_WINDOW_CONSTANTS {
public:
    static constexpr const char* agent_role = "Estate Agent";
    static constexpr const char* seeker_role = "Nestseeker";
    static constexpr int default_port = 6000;

    explicit MULTIPLAYER_DIALOG(QWidget* parent = nullptr);

    QPushButton* start_button() const { return start_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }
    QLabel* ip_label() const { return ip_label_; }
    QLineEdit* ip_address() const { return ip_address_; }
    QLineEdit* port() const { return port_; }
    QRadioButton* agent_button() const { return agent_button_; }
    QRadioButton* seeker_button() const { return seeker_button_; }
    QLabel* status_label() const { return status_label_; }

    // The port field as a TCP port (1 to 65535); none for any other text.
    std::optional<int> port_number() const;
    // Fields read-only and role and start buttons greyed out while connecting.
    void freeze();
    // Everything editable again, after an attempt that failed.
    void unfreeze();
    // The line under the buttons; empty hides it.
    void set_status(const std::string& a_text);

private:
    QPushButton* start_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QLabel* ip_label_ = nullptr;
    QLineEdit* ip_address_ = nullptr;
    QLineEdit* port_ = nullptr;
    QRadioButton* agent_button_ = nullptr;
    QRadioButton* seeker_button_ = nullptr;
    QLabel* status_label_ = nullptr;
};

}  // namespace nestseek
