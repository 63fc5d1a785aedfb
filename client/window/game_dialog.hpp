// GAME_DIALOG: how the next game is played: the mode, the number of
// Nestseekers (1 to 8) and the map. "Start" (Enter) accepts, "Cancel"
// (Escape, close) rejects; the controller reads the choices afterwards.
#pragma once

#include "client/constants/main_window_constants.hpp"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QSpinBox;

namespace nestseek {

class GAME_DIALOG : public QDialog, public MAIN_WINDOW_CONSTANTS {
public:
    explicit GAME_DIALOG(QWidget* parent = nullptr);

    QRadioButton* seek_mode() const { return seek_mode_; }
    QRadioButton* escape_mode() const { return escape_mode_; }
    QRadioButton* versus_mode() const { return versus_mode_; }
    QRadioButton* demo_mode() const { return demo_mode_; }
    QRadioButton* little_map() const { return little_map_; }
    QRadioButton* big_map() const { return big_map_; }
    QSpinBox* number_of_seekers() const { return number_of_seekers_; }
    QPushButton* start_button() const { return start_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

private:
    QRadioButton* seek_mode_ = nullptr;
    QRadioButton* escape_mode_ = nullptr;
    QRadioButton* versus_mode_ = nullptr;
    QRadioButton* demo_mode_ = nullptr;
    QRadioButton* little_map_ = nullptr;
    QRadioButton* big_map_ = nullptr;
    QSpinBox* number_of_seekers_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
};

}  // namespace nestseek
