/*
 * Builds the figures of one place and keeps its extent, label and marking. The extent starts
 * empty; adjust_bounding_box widens it and each time moves the place to its centre, so the place's
 * position, and every figure made at that position, depends on how much has been added so far.
 * initialize then picks a picture figure (which itself grows the extent), a rectangle round a
 * known extent, or a circle. It also records the normal figure's box and makes a new label.
 * place_name and text_position need that box and label, so they may run only after initialize.
 * show_name and mark keep every mark ring above every shown name in the shared list.
 */
#include "display/place_displayer.hpp"

#include "display/picture_files.hpp"
#include "model/place.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nestseek {

namespace {

// Truncation toward zero into the range of a map coordinate.
std::int32_t truncated(double value) {
    // Clamping before the cast keeps the conversion defined: 3.0e10 becomes the largest int32,
    // -3.7 becomes -3, and NaN becomes 0.
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, low, high)));
}

}  // namespace

PLACE_DISPLAYER::PLACE_DISPLAYER(PLACE* a_place, std::shared_ptr<DRAWABLE_LIST> a_display_list)
    : ELEMENT_DISPLAYER(a_place, std::move(a_display_list)) {}

PLACE& PLACE_DISPLAYER::place() const {
    return static_cast<PLACE&>(support::attached(element(), "element_is_set"));
}

COLOR PLACE_DISPLAYER::default_standard_color() const {
    static const COLOR standard = COLOR::from_fractions(0.8, 0.8, 0.8);
    return standard;
}

COLOR PLACE_DISPLAYER::default_highlight_color() const {
    static const COLOR highlight = COLOR::from_fractions(0.0, 1.0, 0.0);
    return highlight;
}

COLOR PLACE_DISPLAYER::name_plate_color() {
    return COLOR::from_integers(252, 250, 242);
}

COLOR PLACE_DISPLAYER::default_mark_color() {
    return COLOR::from_integers(0, 0, 255);
}

void PLACE_DISPLAYER::initialize() {
    require_empty_representations();
    std::shared_ptr<QImage> picture;
    // A name that was accepted but no longer loads falls through to the rectangle or the circle.
    if (pixmap_file_name_) picture = picture_files::load_picture(*pixmap_file_name_);
    if (picture) {
        auto normal = picture_figure(picture);
        // picture_figure has already grown the extent, so diameter below sees the picture's size,
        // for example 14 by 28 for a 14x28 picture.
        basic_list().push_back(normal);
        // A second figure, placed anew after the first grew the extent.
        highlighted_list().push_back(picture_figure(picture));
        marked_list().push_back(mark_ring(diameter() + mark_margin));
        bounding_box_ = normal->bounding_box();
    } else if (lower_left_ && upper_right_) {
        auto normal = rectangle(standard_color(), true);
        bounding_box_ = normal->bounding_box();
        basic_list().push_back(normal);
        highlighted_list().push_back(rectangle(highlight_color(), true));
        marked_list().push_back(mark_ring(diameter() + mark_margin));
    } else {
        // With no extent, a place is drawn at its position: a 10-unit circle, 12 when highlighted.
        // Its ring asks for 20, which mark_ring raises to 40.
        auto normal = circle(10, true, standard_color());
        basic_list().push_back(normal);
        highlighted_list().push_back(circle(12, true, highlight_color()));
        marked_list().push_back(mark_ring(mark_margin + 10));
        bounding_box_ = normal->bounding_box();
    }
    // A new label is made on every initialize, taken from the current position, which may have
    // moved in the branches above. place_name moves it later.
    label_ = std::make_shared<DRAWABLE_TEXT>(place().name(), real_coordinate(place().position().get()));
    label_->set_plate(name_plate_color());
    support::ensure(bounding_box_.has_value(), "bounding_box_set");
}

bool PLACE_DISPLAYER::has_point(const REAL_COORDINATE& p) const {
    // A place drawn as a circle has no extent and is never hit. The bounds are strict and 3 units
    // beyond the extent: for an extent (90, 0) to (90, 0), x must lie in (87, 93) and y in (-3,
    // 3), so (92.9, -2.9) is a hit.
    if (!lower_left_ || !upper_right_) return false;
    // The 64-bit sum keeps a corner near the int32 limit from overflowing when the offset is
    // added.
    auto bound = [](std::int32_t corner, int offset) {
        return static_cast<float>(static_cast<std::int64_t>(corner) + offset);
    };
    return bound(lower_left_->x(), -3) < p.x() && p.x() < bound(upper_right_->x(), 3) &&
           bound(lower_left_->y(), -3) < p.y() && p.y() < bound(upper_right_->y(), 3);
}

void PLACE_DISPLAYER::set_pixmap_file_name(const std::string& a_file_name) {
    support::require(!a_file_name.empty(), "a_file_name_not_empty");
    // The name is converted first, so a rejected name keeps whatever picture name was accepted
    // before.
    const std::string candidate = picture_files::absolute_path(picture_files::from_windows_notation(a_file_name));
    if (picture_files::has_picture_extension(candidate) && picture_files::file_exists(candidate)) {
        pixmap_file_name_ = candidate;
    }
}

void PLACE_DISPLAYER::mark() {
    check_invariant();
    support::require(shown(), "shown");
    // insert_list appends only figures that are absent, so marking twice leaves one ring.
    // Appending puts the ring above every name shown so far.
    insert_list(marked_representation());
    set_flags(shown(), highlighted(), true);
    support::ensure(marked(), "marked");
    support::ensure(shown(), "still_shown");
}

void PLACE_DISPLAYER::show_name() {
    support::require(label_ != nullptr, "label_exists");
    // The rings lie above every name, so the search goes down from the end
    // of the list and stops at the first name it meets.
    const drawable_vector& items = drawable_objects()->items();
    // Starting at the end means the label is appended when the list holds no ring.
    std::size_t at = items.size();
    // Each ring met while walking down moves the insertion point below it. The first text met
    // stops the walk: for [..., name, ring A, ring B] the label goes in at the index of ring A.
    for (std::size_t i = items.size(); i-- > 0;) {
        const DRAWABLE_OBJECT* figure = items[i].get();
        if (dynamic_cast<const MARK_RING*>(figure) != nullptr) {
            at = i;
        } else if (dynamic_cast<const DRAWABLE_TEXT*>(figure) != nullptr) {
            break;
        }
    }
    // insert_at does no membership test, so a second show_name leaves the label in the list twice.
    drawable_objects()->insert_at(at, label_);
}

void PLACE_DISPLAYER::hide_name() {
    support::require(label_ != nullptr, "label_exists");
    support::require(drawable_objects()->has(label_.get()), "label_in_drawable_objects");
    // A label shown twice is removed completely by this one call.
    drawable_objects()->prune_all(label_.get());
}

void PLACE_DISPLAYER::place_name(std::vector<REAL_RECTANGLE>& a_boxes) {
    support::require(label_ != nullptr, "label_exists");
    const std::size_t old_count = a_boxes.size();
    // Spot 1 is computed before the loop because the spots depend only on the figure's box and the
    // text size, not on where the label stands.
    const REAL_COORDINATE first = text_position(1);
    bool placed = false;
    for (int spot = 1; spot <= 4 && !placed; ++spot) {
        label_->set_position(text_position(spot));
        const REAL_RECTANGLE box = label_->bounding_box();
        placed = std::none_of(a_boxes.begin(), a_boxes.end(), [&](const REAL_RECTANGLE& b) { return box.intersects(b); });
    }
    // If all four spots overlap, the label goes back to spot 1 and may overlap something. Its box
    // is still added, so later labels avoid it.
    if (!placed) label_->set_position(first);
    a_boxes.push_back(label_->bounding_box());
    support::ensure(a_boxes.size() == old_count + 1, "a_bounding_box_list_one_more");
}

void PLACE_DISPLAYER::adjust_bounding_box(const COORDINATE& c) {
    // The first coordinate sets both corners, so one point gives an extent of zero size, which
    // has_point still widens by 3.
    if (!lower_left_) {
        lower_left_ = COORDINATE(c.x(), c.y());
    } else {
        if (c.x() < lower_left_->x()) lower_left_->set_x(c.x());
        if (c.y() < lower_left_->y()) lower_left_->set_y(c.y());
    }
    if (!upper_right_) {
        upper_right_ = COORDINATE(c.x(), c.y());
    } else {
        if (c.x() > upper_right_->x()) upper_right_->set_x(c.x());
        if (c.y() > upper_right_->y()) upper_right_->set_y(c.y());
    }
    // Recentring after every growth: adding (0, 0) and then (10, 4) moves the place first to (0,
    // 0) and then to (5, 2).
    calculate_center();
    support::ensure(upper_right_->x() >= c.x() && upper_right_->y() >= c.y(), "a_coordinate_smaller_than_upper_right");
    support::ensure(c.x() >= lower_left_->x() && c.y() >= lower_left_->y(), "a_coordinate_larger_than_lower_left");
}

void PLACE_DISPLAYER::calculate_center() {
    support::require(lower_left_ && upper_right_, "extent_exists");
    // The sums are taken in 64 bits so that two large corners cannot overflow. Halving then
    // truncates toward zero: a sum of 3 gives 1 and a sum of -3 gives -1.
    const auto sum_x = static_cast<std::int64_t>(lower_left_->x()) + upper_right_->x();
    const auto sum_y = static_cast<std::int64_t>(lower_left_->y()) + upper_right_->y();
    place().set_position(std::make_shared<COORDINATE>(truncated(static_cast<double>(sum_x) * 0.5),
                                                      truncated(static_cast<double>(sum_y) * 0.5)));
}

std::shared_ptr<DRAWABLE_CIRCLE> PLACE_DISPLAYER::circle(int a_diameter, bool a_filled, const COLOR& a_color) const {
    support::require(a_diameter > 0, "a_diameter_greater_than_zero");
    // The circle is centred on the place's position at the time of the call. If the extent grows
    // later, the circle is not moved.
    auto result = std::make_shared<DRAWABLE_CIRCLE>(real_coordinate(place().position().get()));
    if (a_filled) result->set_filled();
    result->set_color(a_color);
    result->set_diameter(a_diameter);
    return result;
}

std::shared_ptr<MARK_RING> PLACE_DISPLAYER::mark_ring(int a_diameter) const {
    auto result = std::make_shared<MARK_RING>(real_coordinate(place().position().get()));
    result->set_color(default_mark_color());
    // A circle place asks for 20 and gets 40. A station with a 10 by 22 extent asks for 24 + 10 =
    // 34 and also gets 40.
    result->set_diameter(std::max(a_diameter, mark_ring_minimum));
    result->set_width(mark_ring_width);
    return result;
}

std::shared_ptr<DRAWABLE_ROUNDED_RECTANGLE> PLACE_DISPLAYER::rectangle(const COLOR& a_color, bool a_filled) const {
    support::require(lower_left_ && upper_right_, "extent_exists");
    // The 3-unit margin matches the one has_point uses, so a click hits exactly the drawn
    // rectangle.
    auto result = std::make_shared<DRAWABLE_ROUNDED_RECTANGLE>(real_coordinate(&*lower_left_) + REAL_COORDINATE(-3.0f, -3.0f),
                                                               real_coordinate(&*upper_right_) + REAL_COORDINATE(3.0f, 3.0f));
    result->set_color(a_color);
    result->set_edge_color(a_color);
    if (!a_filled) result->set_unfilled();
    return result;
}

int PLACE_DISPLAYER::diameter() const {
    support::require(upper_right_.has_value(), "upper_right_exists");
    support::require(lower_left_.has_value(), "lower_left_exists");
    // Differences are taken in 64 bits. The result is the larger side plus 2, clamped to between
    // 10 and the int maximum: a 10 by 22 extent gives 24, and a single point gives 10.
    const std::int64_t width = static_cast<std::int64_t>(upper_right_->x()) - lower_left_->x();
    const std::int64_t height = static_cast<std::int64_t>(upper_right_->y()) - lower_left_->y();
    const std::int64_t result = (width > height ? width : height) + 2;
    return static_cast<int>(std::clamp<std::int64_t>(result, 10, std::numeric_limits<int>::max()));
}

std::shared_ptr<DRAWABLE_PIXMAP> PLACE_DISPLAYER::pixmap(const std::string& a_file_name) {
    support::require(!a_file_name.empty(), "a_file_name_not_empty");
    // Besides making the figure, this grows the extent and recentres the place, just like
    // initialize does.
    auto picture = picture_files::load_picture(a_file_name);
    return picture ? picture_figure(picture) : nullptr;
}

std::shared_ptr<DRAWABLE_PIXMAP> PLACE_DISPLAYER::picture_figure(const std::shared_ptr<QImage>& a_picture) {
    // The position is copied before the extent is grown, because the first adjust_bounding_box
    // below already moves the place. A 14x28 picture at (100, 100) is anchored at (93, 86) and
    // adds the corners (93, 114) and (107, 86).
    const double x = place().position()->x();
    const double y = place().position()->y();
    const double w = a_picture->width();
    const double h = a_picture->height();
    const double left = x - w * 0.5;
    const double right = x + w * 0.5;
    const double top = y + h * 0.5;
    const double bottom = y - h * 0.5;
    auto result = std::make_shared<DRAWABLE_PIXMAP>(a_picture, REAL_COORDINATE(static_cast<float>(left), static_cast<float>(bottom)));
    adjust_bounding_box(COORDINATE(truncated(left), truncated(top)));
    adjust_bounding_box(COORDINATE(truncated(right), truncated(bottom)));
    return result;
}

REAL_COORDINATE PLACE_DISPLAYER::text_position(int a_spot) const {
    support::require(bounding_box_.has_value(), "bounding_box_exists");
    support::require(label_ != nullptr, "label_exists");
    const double left = bounding_box_->left_bound();
    const double right = bounding_box_->right_bound();
    const double lower = bounding_box_->lower_bound();
    const double upper = bounding_box_->upper_bound();
    const double tw = label_->text_width();
    const double th = label_->text_height();
    const double one = 1.0f;
    const double three = 3.0f;
    // Spot 2 and unknown spots are the default. x is right + 1 for spots 1 and 2, and left - text
    // width - 1 for spots 3 and 4, so those labels end 1 unit left of the box. y is upper + 3 +
    // text height for spots 1 and 4, and lower - 1 for spots 2 and 3. For a box 0 to 10 both ways
    // with text 20 by 5, spot 1 gives (11, 18) and spot 3 gives (-21, -1).
    double x = right + one;
    double y = lower - one;
    switch (a_spot) {
        case 1: y = upper + three + th; break;
        case 3: x = left - tw - one; break;
        case 4: x = left - tw - one; y = upper + three + th; break;
        default: break;
    }
    const REAL_COORDINATE result(static_cast<float>(x), static_cast<float>(y));
    return result;
}

}  // namespace nestseek
