// PLACE_DISPLAYER: draws one place (or station) as its picture, else as a
// filled rectangle 3 map units round its extent, else as a small filled
// circle, and marks it with a ring whatever its figure; keeps the name
// label, the place's extent (grown from the ends of its links and from its
// picture; each growth moves the place to the centre of the extent),
// answers whether a map position lies on the place, and finds a free spot
// for the label next to the figure.
//
// The rings of marked places lie above every name: a ring goes in at the
// end of the display list, and a name shown later goes in under the
// first ring there.
#pragma once

#include "display/element_displayer.hpp"
#include "drawing/drawable_circle.hpp"
#include "drawing/drawable_pixmap.hpp"
#include "drawing/drawable_rounded_rectangle.hpp"
#include "drawing/drawable_text.hpp"
#include "model/coordinate.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nestseek {

class PLACE;

// The ring round a marked place; names go in under it.
class MARK_RING : public DRAWABLE_CIRCLE {
public:
    using DRAWABLE_CIRCLE::DRAWABLE_CIRCLE;
};

class PLACE_DISPLAYER : public ELEMENT_DISPLAYER {
public:
    static constexpr int mark_margin = 10;
    // A marked place gets a ring in the mark colour: the extent's size plus
    // the margin, but never less than this many map units across, and this
    // many pixels wide, so that a place drawn as a small box is marked as
    // plainly as one drawn with a picture.
    static constexpr int mark_ring_minimum = 40;
    static constexpr int mark_ring_width = 3;

    PLACE_DISPLAYER(PLACE* a_place, std::shared_ptr<DRAWABLE_LIST> a_display_list);

    PLACE& place() const;
    // Null until the first reinitialize.
    const std::shared_ptr<DRAWABLE_TEXT>& label() const { return label_; }
    // Absolute path of the accepted picture file, if any.
    const std::optional<std::string>& pixmap_file_name() const { return pixmap_file_name_; }
    // Box of the current normal figure; empty until the first reinitialize.
    const std::optional<REAL_RECTANGLE>& bounding_box() const { return bounding_box_; }
    // The extent; both empty until the first adjust_bounding_box.
    const std::optional<COORDINATE>& lower_left() const { return lower_left_; }
    const std::optional<COORDINATE>& upper_right() const { return upper_right_; }

    bool has_point(const REAL_COORDINATE& a_coordinate) const override;
    COLOR default_standard_color() const override;
    COLOR default_highlight_color() const override;
    static COLOR default_mark_color();
    // The name is drawn on a light plate, so that it reads on the players'
    // pictures, which lie under the names.
    static COLOR name_plate_color();

    // Takes the name (Windows notation allowed) made absolute against the
    // working directory when it ends in .bmp, .png or .ico (any case) and
    // the file exists; otherwise changes nothing.
    void set_pixmap_file_name(const std::string& a_file_name);

    // Puts the ring on top of the display list, above every name (once).
    void mark() override;

    // Puts the label into the display list right under the first mark
    // ring, at the end when there is none (even if it is there already).
    void show_name();
    // Removes every occurrence of the label ("label_in_drawable_objects").
    void hide_name();
    // Moves the label to the first of four spots whose box meets none of
    // a_boxes (spot 1 when all do) and appends its box to a_boxes.
    void place_name(std::vector<REAL_RECTANGLE>& a_boxes);

    // Grows the extent to cover the coordinate; recentres the place.
    void adjust_bounding_box(const COORDINATE& a_coordinate);
    void calculate_center();

    std::shared_ptr<DRAWABLE_CIRCLE> circle(int a_diameter, bool a_filled, const COLOR& a_color) const;
    std::shared_ptr<DRAWABLE_ROUNDED_RECTANGLE> rectangle(const COLOR& a_color, bool a_filled) const;
    // Size of the extent for the mark ring, at least 10.
    int diameter() const;
    // The mark ring round the place, of a_diameter or mark_ring_minimum.
    std::shared_ptr<MARK_RING> mark_ring(int a_diameter) const;
    // The picture centred on the place, growing the extent by it; null
    // when the file does not load as a picture.
    std::shared_ptr<DRAWABLE_PIXMAP> pixmap(const std::string& a_file_name);
    // Upper left corner for the label at spot 1 to 4 (others as 2).
    REAL_COORDINATE text_position(int a_spot) const;

protected:
    void initialize() override;

private:
    std::shared_ptr<DRAWABLE_PIXMAP> picture_figure(const std::shared_ptr<QImage>& a_picture);

    std::shared_ptr<DRAWABLE_TEXT> label_;
    std::optional<std::string> pixmap_file_name_;
    std::optional<REAL_RECTANGLE> bounding_box_;
    std::optional<COORDINATE> lower_left_;
    std::optional<COORDINATE> upper_right_;
};

}  // namespace nestseek
