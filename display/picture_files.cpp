/*
 * Helpers that turn map path texts into picture files. extension looks only at the last path
 * component, and has_picture_extension accepts a name by that extension alone. absolute_path and
 * file_exists report failures through error codes instead of exceptions, and load_picture turns
 * any decoding failure into null.
 */
#include "display/picture_files.hpp"

#include <QString>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace nestseek::picture_files {

std::string extension(const std::string& a_path) {
    const std::size_t slash = a_path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = a_path.find_last_of('.');
    // A dot before the last slash belongs to a directory. For example, "dir.png/map" gives an
    // empty extension and "pics/map.Ico" gives "ICO".
    if (dot == std::string::npos || dot < start) return {};
    std::string result = a_path.substr(dot + 1);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

bool has_picture_extension(const std::string& a_path) {
    const std::string e = extension(a_path);
    return e == "BMP" || e == "PNG" || e == "ICO";
}

std::string from_windows_notation(const std::string& a_path) {
    std::string result = a_path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string absolute_path(const std::string& a_path) {
    std::error_code ec;
    const std::filesystem::path result = std::filesystem::absolute(a_path, ec);
    // If the working directory cannot be read, the path comes back unchanged, possibly still
    // relative.
    return ec ? a_path : result.string();
}

bool file_exists(const std::string& a_path) {
    std::error_code ec;
    // An error while checking counts as no file.
    return std::filesystem::exists(a_path, ec);
}

std::shared_ptr<QImage> load_picture(const std::string& a_path) {
    auto picture = std::make_shared<QImage>();
    // An unreadable file, an undecodable one, and a zero-sized image all give null, so callers
    // test only for null.
    if (!picture->load(QString::fromStdString(a_path)) || picture->isNull() || picture->width() <= 0 ||
        picture->height() <= 0) {
        return nullptr;
    }
    return picture;
}

}  // namespace nestseek::picture_files
