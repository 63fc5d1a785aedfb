// LINE_DISPLAYER: a line is drawn as the figures of its links. The line
// displayer hands every link displayer of its line the line's colours,
// dashing and thickness, lets it rebuild its figures, and shows,
// highlights and marks them all together. It owns no figures itself.
#pragma once

#include "display/displayer_accessor.hpp"
#include "display/element_displayer.hpp"
#include "display/link_displayer.hpp"
#include "model/line_link_type_constants.hpp"

#include <functional>

namespace nestseek {

class LINE;

class LINE_DISPLAYER : public LINE_LINK_TYPE_CONSTANTS, public ELEMENT_DISPLAYER, public DISPLAYER_ACCESSOR {
public:
    LINE_DISPLAYER(LINE* a_line, std::shared_ptr<DRAWABLE_LIST> a_display_list);

    LINE& line() const;
    // 0 until set; the links then get default_line_thickness.
    int line_thickness() const { return line_thickness_; }
    bool dashed() const { return dashed_; }

    // Precondition "thickness_okay": 1 to 10. Takes effect at the next
    // reinitialize, like set_dashed.
    void set_line_thickness(int a_thickness);
    void set_dashed(bool a_dashed);

    // Never: no map position lies on a line.
    bool has_point(const REAL_COORDINATE& a_coordinate) const override;
    COLOR default_standard_color() const override;
    COLOR default_highlight_color() const override;

    void show() override;
    // Hides the links that are shown.
    void hide() override;
    void highlight() override;
    void unhighlight() override;
    void mark() override;
    void unmark() override;

protected:
    void initialize() override;

private:
    // Visits the displayer of every link of both chains (sw_to_ne first);
    // links without a displayer are skipped.
    void for_each_link_displayer(const std::function<void(LINK_DISPLAYER&)>& a_step);

    int line_thickness_ = 0;
    bool dashed_ = false;
};

}  // namespace nestseek
