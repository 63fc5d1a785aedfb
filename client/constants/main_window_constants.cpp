/*
 * Keeps the picture names and the picture folder and extension as function-local statics, each
 * built on its first call and returned by reference after that. button_image reads the eight-name
 * array through a 1-based index, and image_path joins the cached folder with a name and the cached
 * extension.
 */
#include "client/constants/main_window_constants.hpp"

#include "support/contracts.hpp"

#include <filesystem>

namespace nestseek {

const MAIN_WINDOW_CONSTANTS::image_names& MAIN_WINDOW_CONSTANTS::button_images() {
    static const image_names names{"zoom_in", "zoom_out", "selection",    "move",
                                   "center",  "name_display", "eis", "shortest_path"};
    support::ensure(!names.empty(), "result_not_empty");
    return names;
}

const std::string& MAIN_WINDOW_CONSTANTS::button_image(int i) {
    // Index i maps to element i - 1: button_image(1) is "zoom_in" and button_image(8) is
    // "shortest_path"; 0 or 9 fails the valid_index requirement.
    support::require(i >= 1 && i <= static_cast<int>(button_images().size()), "valid_index");
    return button_images()[static_cast<std::size_t>(i - 1)];
}

const std::string& MAIN_WINDOW_CONSTANTS::image_directory() {
    static const std::string directory = (std::filesystem::current_path() / "images").string();
    return directory;
}

const std::string& MAIN_WINDOW_CONSTANTS::image_extension() {
    static const std::string extension = ".png";
    return extension;
}

std::string MAIN_WINDOW_CONSTANTS::image_path(const std::string& a_name) {
    return (std::filesystem::path(image_directory()) / (a_name + image_extension())).string();
}

}  // namespace nestseek
