/*
 * Puts a player on the map as entries in one shared display list. show_picture makes the icon and
 * the red turn circle, move_picture only moves the icon, and show_circle and remove_circle put the
 * circle in and take it out. draw_defeat adds a black circle and, when there is a canvas, draws it
 * at once. Reachable places are marked through each place's own PLACE_DISPLAYER. The factory
 * builds each player's figures from a picture file named after the player, all sharing one display
 * list and canvas.
 */
#include "game/map/map_player_figures.hpp"

#include "display/place_displayer.hpp"
#include "drawing/drawable_circle.hpp"
#include "drawing/drawable_icon.hpp"
#include "drawing/drawable_list.hpp"
#include "drawing/drawable_text.hpp"
#include "drawing/map_canvas.hpp"
#include "game/player.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <QString>

#include <cmath>
#include <filesystem>

namespace nestseek {

namespace {

const COLOR red{255, 0, 0};

}  // namespace

MAP_PLAYER_FIGURES::MAP_PLAYER_FIGURES(std::shared_ptr<DRAWABLE_LIST> a_display_list, MAP_CANVAS* a_canvas,
                                       std::shared_ptr<QImage> a_picture)
    : SHARED_DISPLAYER(std::move(a_display_list)), pic_(std::move(a_picture)), canvas_(a_canvas) {
    // Null is refused; an empty image is accepted and draws nothing.
    support::require(pic_ != nullptr, "a_picture_exists");
}

// Each figure that was ever made is taken off the shared list, so none stays on the map after its
// player's figures are gone.
MAP_PLAYER_FIGURES::~MAP_PLAYER_FIGURES() {
    if (pixmap_) remove_command(pixmap_);
    if (circle_) remove_command(circle_);
    if (defeat_) remove_command(defeat_);
}

// For a place at (100, 200) and a 40 x 30 picture, the box spans (80, 215) to (120, 185), and the
// corner answered is (80, 215).
REAL_COORDINATE MAP_PLAYER_FIGURES::picture_corner(const PLACE& a_place, const QImage& a_picture) {
    const double x = a_place.position()->x();
    const double y = a_place.position()->y();
    const double w = a_picture.width();
    const double h = a_picture.height();
    const REAL_RECTANGLE box = REAL_RECTANGLE::make_from_reals(
        static_cast<float>(x - w / 2), static_cast<float>(y + h / 2), static_cast<float>(x + w / 2),
        static_cast<float>(y - h / 2));
    return box.point_a();
}

void MAP_PLAYER_FIGURES::insert_under_names() {
    const drawable_vector& items = drawable_objects()->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (dynamic_cast<const DRAWABLE_TEXT*>(items[i].get()) != nullptr) {
            // Inserting at the name's index pushes that name and everything after it behind the
            // picture.
            drawable_objects()->insert_at(i, pixmap_);
            return;
        }
    }
    insert_command(pixmap_);
}

void MAP_PLAYER_FIGURES::show_picture(const PLACE& a_place) {
    pixmap_ = std::make_shared<DRAWABLE_ICON>(pic_, picture_corner(a_place, *pic_));
    insert_under_names();
    // The circle is only made here; show_circle puts it on the map.
    circle_ = std::make_shared<DRAWABLE_CIRCLE>(real_coordinate(a_place.position().get()));
    circle_->set_color(red);
    const REAL_RECTANGLE box = pixmap_->bounding_box();
    // The diameter is the icon's diagonal rounded up: a 30 x 40 picture gives 50.
    circle_->set_diameter(static_cast<int>(std::ceil(box.lower_right().distance(box.upper_left()))));
}

void MAP_PLAYER_FIGURES::move_picture(const PLACE& a_place) {
    // show_picture must have made the icon first.
    support::require(pixmap_ != nullptr, "picture_made");
    pixmap_->set_position(picture_corner(a_place, *pic_));
}

void MAP_PLAYER_FIGURES::remove_picture() {
    if (pixmap_) remove_command(pixmap_);
}

void MAP_PLAYER_FIGURES::show_circle(const PLACE& a_place) {
    support::require(circle_ != nullptr, "circle_made");
    // The circle is recentred on the new place before it goes back in.
    circle_->set_center(real_coordinate(a_place.position().get()));
    insert_command(circle_);
}

void MAP_PLAYER_FIGURES::remove_circle() {
    if (circle_) remove_command(circle_);
}

void MAP_PLAYER_FIGURES::draw_defeat(const PLACE& a_place) {
    // Any earlier defeat circle is taken off, so at most one is on the map.
    remove_defeat();
    // The defeated player is not hidden under another picture on its place.
    if (pixmap_ && drawable_objects()->has(pixmap_.get())) {
        remove_command(pixmap_);
        insert_under_names();
    }
    defeat_ = std::make_shared<DRAWABLE_CIRCLE>(real_coordinate(a_place.position().get()));
    defeat_->set_color(COLOR::black());
    defeat_->set_diameter(defeat_diameter);
    insert_command(defeat_);
    if (canvas_ == nullptr) return;
    // With a canvas, the picture and then the circle are drawn straight away, and the canvas is
    // refreshed.
    if (pixmap_ && drawable_objects()->has(pixmap_.get())) canvas_->draw_item(pixmap_.get());
    canvas_->draw_item(defeat_.get());
    canvas_->update();
}

void MAP_PLAYER_FIGURES::remove_defeat() {
    if (defeat_) remove_command(defeat_);
    // Reset so defeat() answers null once the circle is off the map.
    defeat_.reset();
}

PLACE_DISPLAYER* MAP_PLAYER_FIGURES::place_displayer(const PLACE& a_place) {
    // Null when the place has no displayer or one of another kind.
    return dynamic_cast<PLACE_DISPLAYER*>(a_place.displayer());
}

bool MAP_PLAYER_FIGURES::can_mark(const PLACE& a_place) const {
    // A place can be marked only while its displayer is shown.
    const PLACE_DISPLAYER* d = place_displayer(a_place);
    return d != nullptr && d->shown();
}

bool MAP_PLAYER_FIGURES::is_marked(const PLACE& a_place) const {
    const PLACE_DISPLAYER* d = place_displayer(a_place);
    return d != nullptr && d->marked();
}

void MAP_PLAYER_FIGURES::mark(const PLACE& a_place) {
    support::attached(place_displayer(a_place), "place_displayer").mark();
}

void MAP_PLAYER_FIGURES::unmark(const PLACE& a_place) {
    support::attached(place_displayer(a_place), "place_displayer").unmark();
}

// MAP_PLAYER_FIGURES_FACTORY

MAP_PLAYER_FIGURES_FACTORY::MAP_PLAYER_FIGURES_FACTORY(std::shared_ptr<DRAWABLE_LIST> a_display_list,
                                                       MAP_CANVAS* a_canvas, std::string a_image_directory,
                                                       std::string a_image_extension)
    : display_list_(std::move(a_display_list)),
      canvas_(a_canvas),
      image_directory_(std::move(a_image_directory)),
      image_extension_(std::move(a_image_extension)) {
    // The display list is required; the canvas may be null.
    support::require(display_list_ != nullptr, "a_display_list_exists");
}

std::string MAP_PLAYER_FIGURES_FACTORY::picture_file(const std::string& a_player_name) const {
    // The directory "pics" and the player "Agent" give "pics/Agent.png" with the default
    // extension, where paths use "/".
    return (std::filesystem::path(image_directory_) / (a_player_name + image_extension_))
        .string();
}

std::unique_ptr<PLAYER_FIGURES> MAP_PLAYER_FIGURES_FACTORY::make_figures(const PLAYER& a_player) {
    // A missing or unreadable file gives an empty picture, drawn as nothing.
    auto picture = std::make_shared<QImage>(QString::fromStdString(picture_file(a_player.name())));
    // Every player's figures share the factory's display list and canvas.
    return std::make_unique<MAP_PLAYER_FIGURES>(display_list_, canvas_, std::move(picture));
}

std::shared_ptr<QImage> player_picture(const PLAYER_DISPLAYER& a_displayer) {
    // Only map figures carry a picture; any other kind answers null.
    const auto* figures = dynamic_cast<const MAP_PLAYER_FIGURES*>(&a_displayer.figures());
    return figures != nullptr ? figures->pic() : nullptr;
}

}  // namespace nestseek
