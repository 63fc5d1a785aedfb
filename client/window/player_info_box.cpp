/*
 * Lays a notebook page out as one column: a row with the fixed-size picture label and a stretch to
 * its right, then the text label. The text label has stretch factor 1 and an expanding vertical
 * policy, so it takes the extra height. text and set_text go straight to that label.
 * is_in_default_state checks only the zero spacing and margins of the column.
 */
#include "client/window/player_info_box.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestseek {

PLAYER_INFO_BOX::PLAYER_INFO_BOX(const QPixmap& a_picture, QWidget* parent) : QWidget(parent), picture_(a_picture) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    box_ = new QHBoxLayout;
    box_->setSpacing(0);
    image_ = new QLabel;
    image_->setPixmap(picture_);
    image_->setMinimumSize(42, 42);
    image_->setAlignment(Qt::AlignCenter);
    // A fixed policy keeps the picture at its own size (at least 42 x 42) while the page grows.
    image_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box_->addWidget(image_);
    box_->addStretch(1);
    column_->addLayout(box_, 0);
    text_field_ = new QLabel;
    text_field_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_field_->setTextFormat(Qt::PlainText);
    text_field_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column_->addWidget(text_field_, 1);
    // Starting with empty text makes text() return "" before the first update.
    set_text("");
}

void PLAYER_INFO_BOX::set_text(const std::string& a_text) { text_field_->setText(QString::fromStdString(a_text)); }

std::string PLAYER_INFO_BOX::text() const { return text_field_->text().toStdString(); }

bool PLAYER_INFO_BOX::is_in_default_state() const {
    return column_->spacing() == 0 && column_->contentsMargins() == QMargins(0, 0, 0, 0);
}

}  // namespace nestseek
