// The multimedia layer over SDL 1.2 and SDL_image: the window and its
// drawing (SDL_SCREEN), pictures, the bitmap font and the event queue.
#pragma once

#include "connect/media.hpp"

#include <string>

struct SDL_Surface;

namespace rowfall {

inline constexpr const char* font_sheet_file = "./data/arial256.gif";

// Loads a picture converted to the screen's format; a file that cannot be
// read or converted is a MEDIA_FAILURE naming the file. Needs an open screen.
using SURFACE_CONVERSION = SDL_Surface* (*)(SDL_Surface*);
SDL_Surface* load_display_surface(const std::string& file_name, SURFACE_CONVERSION convert = nullptr);

class SDL_KIT : public MEDIA_KIT {
public:
    explicit SDL_KIT(std::string a_font_file = font_sheet_file) : font_file_(std::move(a_font_file)) {}
    ~SDL_KIT() override;

    std::unique_ptr<SCREEN> open_screen(int width, int height, bool full_screen) override;
    std::unique_ptr<EVENT_SOURCE> open_events() override;

private:
    std::string font_file_;
};

}  // namespace rowfall
