// PLAYER_INFO_BOX: one page of the main window's player notebook: the
// player's picture (at least 42 x 42) above a left-aligned text with the
// player's place and tickets. The extra height goes to the text.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <string>

class QHBoxLayout;
class QVBoxLayout;

namespace nestseek {

class PLAYER_INFO_BOX : public QWidget {
public:
    // set_picture: the box is built around the given picture.
    explicit PLAYER_INFO_BOX(const QPixmap& a_picture, QWidget* parent = nullptr);

    void set_text(const std::string& a_text);
    std::string text() const;

    QLabel* text_field() const { return text_field_; }
    QLabel* image() const { return image_; }
    const QPixmap& picture() const { return picture_; }
    bool is_in_default_state() const;

private:
    QPixmap picture_;
    QLabel* text_field_ = nullptr;
    QLabel* image_ = nullptr;
    QHBoxLayout* box_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace nestseek
