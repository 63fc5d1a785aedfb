// ELEMENT_DISPLAYER: the base of the place, line and link displayers. It
// holds the element's figures in three lists (basic, highlighted,
// marked) and puts them into the display list and out again: show and
// hide, highlight and unhighlight, mark and unmark. Its standard and
// highlight colours fall back to the defaults of the concrete class.
#pragma once

#include "display/shared_displayer.hpp"
#include "drawing/color.hpp"
#include "model/displayer.hpp"

#include <optional>

namespace nestseek {

class ELEMENT_DISPLAYER : public DISPLAYER, public SHARED_DISPLAYER {
public:
    // make: no figures, no colours set, every flag false.
    ELEMENT_DISPLAYER(DISPLAYABLE* a_displayable, std::shared_ptr<DRAWABLE_LIST> a_display_list);

    bool highlighted() const { return highlighted_; }
    bool marked() const { return marked_; }
    bool shown() const { return shown_; }

    // Whether the map position lies on the element as drawn.
    virtual bool has_point(const REAL_COORDINATE& a_coordinate) const = 0;

    COLOR standard_color() const;
    COLOR highlight_color() const;
    // Take effect at the next reinitialize.
    void set_standard_color(const COLOR& a_color);
    void set_highlight_color(const COLOR& a_color);

    // Empties the three lists, then builds the figures anew.
    void reinitialize();
    virtual void show();
    virtual void hide();
    virtual void highlight();
    virtual void unhighlight();
    virtual void mark();
    virtual void unmark();

    virtual COLOR default_standard_color() const = 0;
    virtual COLOR default_highlight_color() const = 0;

    const std::optional<COLOR>& internal_standard_color() const { return internal_standard_color_; }
    const std::optional<COLOR>& internal_highlight_color() const { return internal_highlight_color_; }
    const drawable_vector& basic_representation() const { return basic_representation_; }
    const drawable_vector& highlighted_representation() const { return highlighted_representation_; }
    const drawable_vector& marked_representation() const { return marked_representation_; }

protected:
    // Builds the figures into the three (empty) lists.
    virtual void initialize() = 0;
    // Preconditions of every initialize: the three lists are empty.
    void require_empty_representations() const;

    drawable_vector& basic_list() { return basic_representation_; }
    drawable_vector& highlighted_list() { return highlighted_representation_; }
    drawable_vector& marked_list() { return marked_representation_; }
    void set_flags(bool a_shown, bool a_highlighted, bool a_marked);

private:
    std::optional<COLOR> internal_standard_color_;
    std::optional<COLOR> internal_highlight_color_;
    drawable_vector basic_representation_;
    drawable_vector highlighted_representation_;
    drawable_vector marked_representation_;
    bool highlighted_ = false;
    bool marked_ = false;
    bool shown_ = false;
};

}  // namespace nestseek
