// Window constants: the picture folder is fixed at its first use.
#include "client/constants/main_window_constants.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace nestseek {
namespace {

namespace fs = std::filesystem;

// The only test of this program that asks for the picture folder, so its
// first call happens here.
TEST(main_window_constants, picture_folder_of_the_start_up_directory_and_png) {
    const fs::path start = fs::current_path();
    const fs::path first = fs::temp_directory_path() / ("nestseek_constants_" + std::to_string(::getpid()));
    const fs::path later = first / "maps";
    fs::create_directories(later);
    fs::current_path(first);
    const std::string directory = MAIN_WINDOW_CONSTANTS::image_directory();
    fs::current_path(later);
    EXPECT_EQ(MAIN_WINDOW_CONSTANTS::image_directory(), directory);
    EXPECT_EQ(fs::path(directory), fs::current_path().parent_path() / "images");
    EXPECT_EQ(MAIN_WINDOW_CONSTANTS::image_extension(), ".png");
    EXPECT_EQ(fs::path(MAIN_WINDOW_CONSTANTS::image_path("move_cursor")), fs::path(directory) / "move_cursor.png");
    fs::current_path(start);
    fs::remove_all(first);
}

TEST(main_window_constants, button_images_one_array_of_eight) {
    const auto& names = MAIN_WINDOW_CONSTANTS::button_images();
    EXPECT_EQ(&names, &MAIN_WINDOW_CONSTANTS::button_images());
    ASSERT_EQ(names.size(), 8u);
    const char* expected[] = {"zoom_in", "zoom_out", "selection", "move", "center", "name_display", "eis",
                              "shortest_path"};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(MAIN_WINDOW_CONSTANTS::button_image(i), expected[i - 1]);
}

}  // namespace
}  // namespace nestseek
