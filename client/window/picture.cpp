/*
 * Loads a named client picture as a pixmap, throwing instead of returning an empty one.
 */
#include "client/window/picture.hpp"

#include "client/constants/main_window_constants.hpp"

#include <stdexcept>

namespace nestseek {

QPixmap load_client_picture(const std::string& a_name) {
    const std::string file = MAIN_WINDOW_CONSTANTS::image_path(a_name);
    QPixmap picture(QString::fromStdString(file));
    // A null pixmap means the file was missing or unreadable; the message names the full path.
    if (picture.isNull()) throw std::runtime_error("Picture could not be loaded: " + file);
    return picture;
}

}  // namespace nestseek
