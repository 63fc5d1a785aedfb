// Pictures of the client's windows, read from the picture folder. A
// picture that cannot be read is a failure of the caller.
#pragma once

#include <QPixmap>

#include <string>

namespace nestseek {

// The picture a_name + image_extension in image_directory.
QPixmap load_client_picture(const std::string& a_name);

}  // namespace nestseek
