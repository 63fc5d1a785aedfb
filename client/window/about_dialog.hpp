// ABOUT_DIALOG: the program's name, version and credits beside a picture,
// with one "OK" that closes it (as do Enter, Escape and the close button).
#pragma once

#include "client/constants/main_window_constants.hpp"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace nestseek {

class ABOUT_DIALOG : public QDialog, public MAIN_WINDOW_CONSTANTS {
public:
    explicit ABOUT_DIALOG(QWidget* parent = nullptr);

    std::string message() const;
    void set_message(const std::string& a_text);

    QLabel* message_label() const { return message_label_; }
    QPushButton* ok_button() const { return ok_button_; }
    QLabel* picture_label() const { return picture_label_; }

private:
    QLabel* message_label_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    QLabel* picture_label_ = nullptr;
};

}  // namespace nestseek
