// Picture files named in a city map: which names are taken and how a
// picture is loaded. Accepted are the extensions BMP, PNG and ICO in any
// case; a picture that cannot be decoded counts as no picture.
#pragma once

#include <QImage>

#include <memory>
#include <string>

namespace nestseek::picture_files {

// "BMP" for "a/b.bmp": the text after the last '.' of the last path
// component, upper-cased; empty when there is none.
std::string extension(const std::string& a_path);
bool has_picture_extension(const std::string& a_path);
// Backslashes become slashes.
std::string from_windows_notation(const std::string& a_path);
// Made absolute against the working directory.
std::string absolute_path(const std::string& a_path);
bool file_exists(const std::string& a_path);
// The decoded picture, or null when the file cannot be read as a
// non-empty picture.
std::shared_ptr<QImage> load_picture(const std::string& a_path);

}  // namespace nestseek::picture_files
