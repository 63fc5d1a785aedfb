// SHARED_DISPLAYER: access to the one display list of the program, the
// list of figures the map canvas draws (first drawn first), and the few
// operations through which displayers put their figures in and take them
// out. The list is made and owned by the application side and handed to
// every displayer (through the displayer factory); every search compares
// figures by identity.
#pragma once

#include "drawing/drawable_list.hpp"
#include "drawing/real_coordinate.hpp"

#include <functional>
#include <memory>

namespace nestseek {

class COORDINATE;

class SHARED_DISPLAYER {
public:
    // Precondition "a_display_list_exists".
    explicit SHARED_DISPLAYER(std::shared_ptr<DRAWABLE_LIST> a_display_list);
    virtual ~SHARED_DISPLAYER();

    // The display list (the very object every displayer shares).
    const std::shared_ptr<DRAWABLE_LIST>& drawable_objects() const { return drawable_objects_; }

    // Appends the figure unless the list holds it already.
    void insert_command(const drawable_ref& an_object);
    // Removes the first occurrence of the figure, if any.
    void remove_command(const drawable_ref& an_object);
    // Applies a_command to every figure of a_list, first to last.
    void execute_command(const drawable_vector& a_list, const std::function<void(const drawable_ref&)>& a_command);
    // insert_command, remove_command for each figure of a_list.
    void insert_list(const drawable_vector& a_list);
    void remove_list(const drawable_vector& a_list);
    // Inserts the new figures right after the first occurrence of the last
    // old figure (the anchor), in reverse order, without a membership
    // test; nothing when the anchor is not in the list.
    void put_list(const drawable_vector& a_old_list, const drawable_vector& a_new_list);

    // The integer map position as a real one, unchanged.
    static REAL_COORDINATE real_coordinate(const COORDINATE* a_coordinate);

private:
    std::shared_ptr<DRAWABLE_LIST> drawable_objects_;
};

}  // namespace nestseek
