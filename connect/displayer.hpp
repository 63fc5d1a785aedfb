// DISPLAYER: the game window with its drawing operations. GRAPHIC_OBJECT:
// a picture loaded from a file for that window.
#pragma once

#include "connect/media.hpp"

#include <memory>
#include <string>

namespace rowfall {

class GRAPHIC_OBJECT;

class DISPLAYER {
public:
    // make: opens the window (and loads its font sheet).
    DISPLAYER(MEDIA_KIT& kit, int a_width, int a_height, bool full_screen);

    void draw_object(const GRAPHIC_OBJECT& object, int x, int y);
    void draw_text(const std::string& text, int x, int y);
    void clear();
    void flip();

    int width() const { return width_; }
    int height() const { return height_; }
    bool fs() const { return fs_; }
    SCREEN& screen() { return *screen_; }

private:
    std::unique_ptr<SCREEN> screen_;
    bool fs_;
    int height_;
    int width_;
};

class GRAPHIC_OBJECT {
public:
    // make: loads the picture for the window.
    GRAPHIC_OBJECT(DISPLAYER& window, const std::string& file_name);

    int width() const { return bild_->width(); }
    int height() const { return bild_->height(); }
    const PICTURE& bild() const { return *bild_; }

private:
    std::unique_ptr<PICTURE> bild_;
};

}  // namespace rowfall
