/*
 * Builds the about box: the client picture on the left, also used as the window icon, and on the
 * right a plain-text message, a horizontal rule and an OK button. The message starts as
 * about_text. message and set_message read and replace it through the label's text. Pressing OK
 * accepts the dialog.
 */
#include "client/window/about_dialog.hpp"

#include "client/window/picture.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nestseek {

ABOUT_DIALOG::ABOUT_DIALOG(QWidget* parent) : QDialog(parent) {
    const QPixmap picture = load_client_picture(about_dialog_image);
    setWindowIcon(QIcon(picture));

    message_label_ = new QLabel;
    message_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so the message is shown exactly as written and is never read as markup.
    message_label_->setTextFormat(Qt::PlainText);
    // The credit line is longer than the dialog is wide.
    message_label_->setWordWrap(true);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    ok_button_ = new QPushButton(QString::fromUtf8(ok_button_text));
    ok_button_->setMinimumSize(75, 24);
    // OK is the default button; Escape and the close button reject, which
    // closes the dialog as well.
    ok_button_->setDefault(true);
    connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);

    auto* button_row = new QHBoxLayout;
    button_row->addStretch(1);
    // The stretch before the button pushes OK to the right end of the row.
    button_row->addWidget(ok_button_, 0);

    auto* picture_column = new QVBoxLayout;
    picture_column->setContentsMargins(7, 7, 7, 7);
    picture_label_ = new QLabel;
    picture_label_->setPixmap(picture);
    picture_column->addWidget(picture_label_, 0);
    // The stretch below the picture keeps it at the top of its column.
    picture_column->addStretch(1);

    auto* text_column = new QVBoxLayout;
    text_column->setSpacing(7);
    // Only the message has stretch factor 1, so extra height goes to it and the rule and button
    // stay at the bottom.
    text_column->addWidget(message_label_, 1);
    text_column->addWidget(separator, 0);
    text_column->addLayout(button_row, 0);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(7, 7, 7, 7);
    outer->addSpacing(21);
    outer->addLayout(picture_column, 0);
    outer->addSpacing(28);
    outer->addLayout(text_column, 1);

    setWindowTitle(QString::fromUtf8(about_dialog_title));
    set_message(about_text);
    resize(400, 150);
}

std::string ABOUT_DIALOG::message() const { return message_label_->text().toStdString(); }

void ABOUT_DIALOG::set_message(const std::string& a_text) { message_label_->setText(QString::fromStdString(a_text)); }

}  // namespace nestseek
