// DRAWABLE_POLYGON: a closed area through its corners (the caller's list
// itself), filled and outlined in its colour.
#pragma once

#include "drawing/drawable_object.hpp"

#include <memory>

namespace nestseek {

class DRAWABLE_POLYGON : public DRAWABLE_OBJECT {
public:
    // make: black. Precondition "a_point_array_not_void".
    explicit DRAWABLE_POLYGON(std::shared_ptr<real_point_list> a_point_array);

    const std::shared_ptr<real_point_list>& points() const { return points_; }
    void set_points(std::shared_ptr<real_point_list> new_points);

    REAL_RECTANGLE bounding_box() const override;

protected:
    void draw_object() override;

private:
    std::shared_ptr<real_point_list> points_;
};

}  // namespace nestseek
