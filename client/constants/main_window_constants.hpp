// MAIN_WINDOW_CONSTANTS: texts, numbers and picture names of the client's
// windows and dialogs, and where the pictures are: the folder "images" of
// the working directory at start-up, with the extension ".png". The folder
// is fixed at its first use and does not follow later changes of the
// working directory (the map loader moves it). Inherited by the windows,
// the dialogs, the controller and the player pictures.
#pragma once

#include <array>
#include <string>

namespace nestseek {

class MAIN_WINDOW_CONSTANTS {
public:
    static constexpr int selection_mode = 2;
    static constexpr int move_mode = 3;
    static constexpr int tool_bar_spacing = 8;
    static constexpr float zoom_step = 0.05f;
    static constexpr const char* main_window_title = "NESTSEEK";
    static constexpr int main_window_width = 1024;
    static constexpr int main_window_height = 768;
    static constexpr const char* ok_button_text = "OK";
    static constexpr const char* file_menu_text = "&File";
    static constexpr const char* file_start_item_text = "&Start...\t[Enter]";
    static constexpr const char* file_break_item_text = "&Break...\t[Space]";
    static constexpr const char* file_close_item_text = "E&xit";
    static constexpr const char* help_menu_text = "&Help";
    static constexpr const char* help_about_item_text = "&About...";
    static constexpr const char* selection_button_tooltip = "Tool to select places";
    static constexpr const char* zoom_in_button_tooltip = "Zoom in";
    static constexpr const char* zoom_out_button_tooltip = "Zoom out";
    static constexpr const char* center_button_tooltip = "Tool to center on current player";
    static constexpr const char* information_cursor_image = "info_cursor";
    static constexpr const char* move_cursor_image = "move_cursor";
    static constexpr const char* move_button_tooltip = "Tool to move the map";
    static constexpr int move_cursor_x_hotspot = 16;
    static constexpr int move_cursor_y_hotspot = 16;
    static constexpr const char* name_display_button_tooltip = "Display names on/off";
    static constexpr const char* about_dialog_title = "About NESTSEEK";
    static constexpr const char* about_text =
        "NESTSEEK Version 1.0\n\n"
        "Icons and player pictures drawn for NESTSEEK by its own picture generator\n\n"
        "(c) 2004 the NESTSEEK team";
    static constexpr const char* about_dialog_image = "landmark_info";
    static constexpr const char* game_dialog_title = "Game settings";
    static constexpr const char* dialog_image = "shortest_path";
    static constexpr const char* multiplayer_dialog_title = "Multiplayer settings";
    static constexpr const char* inactive_image_suffix = "_inactive";

    // Positions 1 to 8: the tool bar's pictures (1 to 6) and two spares.
    using image_names = std::array<std::string, 8>;
    // The same array object on every call.
    static const image_names& button_images();
    // The text at position i, 1 <= i <= 8.
    static const std::string& button_image(int i);

    // Computed at the first call of either, then the same for the run.
    static const std::string& image_directory();
    static const std::string& image_extension();
    // image_directory joined with name + image_extension.
    static std::string image_path(const std::string& a_name);
};

}  // namespace nestseek
