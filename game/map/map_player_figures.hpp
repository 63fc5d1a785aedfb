// The players on the map: a player's picture as an icon centred on its
// place, under the place names, the red turn marker around it, the marks of reachable places (the
// places' own mark), and the black defeat circle, which stays on the map
// above every other figure until it is taken off. The figures go into the one display list; the factory is the
// client's access point: it is given the display list and the map canvas
// once and made the game's figure factory.
#pragma once

#include "display/shared_displayer.hpp"
#include "game/player_displayer.hpp"

#include <QImage>

#include <memory>
#include <string>

namespace nestseek {

class DRAWABLE_CIRCLE;
class DRAWABLE_ICON;
class DRAWABLE_LIST;
class MAP_CANVAS;
class PLACE_DISPLAYER;

class MAP_PLAYER_FIGURES : public PLAYER_FIGURES, public SHARED_DISPLAYER {
public:
    // The turn marker's colour and the defeat circle's.
    static constexpr int defeat_diameter = 50;

    // a_canvas may be null: then the defeat circle waits for the next redraw.
    MAP_PLAYER_FIGURES(std::shared_ptr<DRAWABLE_LIST> a_display_list, MAP_CANVAS* a_canvas,
                       std::shared_ptr<QImage> a_picture);
    // Takes its figures off the map.
    ~MAP_PLAYER_FIGURES() override;

    const std::shared_ptr<QImage>& pic() const { return pic_; }
    const std::shared_ptr<DRAWABLE_ICON>& pixmap() const { return pixmap_; }
    const std::shared_ptr<DRAWABLE_CIRCLE>& circle() const { return circle_; }
    // The defeat circle while it is on the map, else null.
    const std::shared_ptr<DRAWABLE_CIRCLE>& defeat() const { return defeat_; }
    MAP_CANVAS* canvas() const { return canvas_; }

    void show_picture(const PLACE& a_place) override;
    void move_picture(const PLACE& a_place) override;
    void remove_picture() override;
    void show_circle(const PLACE& a_place) override;
    void remove_circle() override;
    // The picture comes to the top and the circle above it; both are drawn
    // at once and kept for every later redraw.
    void draw_defeat(const PLACE& a_place) override;
    void remove_defeat() override;
    bool can_mark(const PLACE& a_place) const override;
    bool is_marked(const PLACE& a_place) const override;
    void mark(const PLACE& a_place) override;
    void unmark(const PLACE& a_place) override;

    // The icon's corner for a picture of size w x h centred on the place:
    // (x - w / 2, y + h / 2).
    static REAL_COORDINATE picture_corner(const PLACE& a_place, const QImage& a_picture);

private:
    static PLACE_DISPLAYER* place_displayer(const PLACE& a_place);
    // The picture goes in right under the first place name of the display
    // list (at the end when there is none): a name next to the picture
    // stays readable at every zoom, though the picture keeps its pixel
    // size while the map scales.
    void insert_under_names();

    std::shared_ptr<QImage> pic_;
    std::shared_ptr<DRAWABLE_ICON> pixmap_;
    std::shared_ptr<DRAWABLE_CIRCLE> circle_;
    std::shared_ptr<DRAWABLE_CIRCLE> defeat_;
    MAP_CANVAS* canvas_ = nullptr;
};

class MAP_PLAYER_FIGURES_FACTORY : public PLAYER_FIGURES_FACTORY {
public:
    // Pictures are read from a_image_directory, named after the player with
    // a_image_extension; the program hands in where its pictures are.
    MAP_PLAYER_FIGURES_FACTORY(std::shared_ptr<DRAWABLE_LIST> a_display_list, MAP_CANVAS* a_canvas,
                               std::string a_image_directory, std::string a_image_extension = ".png");

    std::unique_ptr<PLAYER_FIGURES> make_figures(const PLAYER& a_player) override;

    // image_directory + "/" + name + image_extension
    std::string picture_file(const std::string& a_player_name) const;

private:
    std::shared_ptr<DRAWABLE_LIST> display_list_;
    MAP_CANVAS* canvas_ = nullptr;
    std::string image_directory_;
    std::string image_extension_;
};

// The player's picture as drawn on the map (for its information box); null
// when its figures are not map figures.
std::shared_ptr<QImage> player_picture(const PLAYER_DISPLAYER& a_displayer);

}  // namespace nestseek
