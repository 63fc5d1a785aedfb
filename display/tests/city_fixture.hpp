// Test helper: a city built through the concrete displayer factory.
#pragma once

#include "display/concrete_displayer_factory.hpp"
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/station.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace nestseek_test {

// Bundles one display list, a concrete displayer factory that draws into it and a city factory
// wired to that displayer factory, so every element built here gets a displayer sharing the list.
// Members are initialised in declaration order, so the list must stay declared before the
// displayer factory that takes it.
struct built_city {
    std::shared_ptr<nestseek::DRAWABLE_LIST> list = std::make_shared<nestseek::DRAWABLE_LIST>();
    std::shared_ptr<nestseek::CONCRETE_DISPLAYER_FACTORY> displayers =
        std::make_shared<nestseek::CONCRETE_DISPLAYER_FACTORY>(list);
    nestseek::CITY_FACTORY builder;

    explicit built_city(const std::string& name = "Testtown") {
        // The displayer factory is set before build_city so that the city itself gets a displayer,
        // which city_displayer() relies on.
        builder.set_displayer_factory(displayers);
        builder.build_city(name);
    }

    nestseek::CITY* city() const { return builder.city(); }

    // Each build call leaves the new element as the builder's current one, which is read back
    // after its position is set from a fresh shared COORDINATE.
    nestseek::PLACE* place(const std::string& name, int x, int y) {
        builder.build_place(name, city());
        builder.place()->set_position(std::make_shared<nestseek::COORDINATE>(x, y));
        return builder.place();
    }

    nestseek::STATION* station(const std::string& name, int x, int y) {
        builder.build_station(name, city());
        builder.station()->set_position(std::make_shared<nestseek::COORDINATE>(x, y));
        return builder.station();
    }

    // The line type defaults to "bus".
    nestseek::LINE* line(const std::string& name, const std::string& type = "bus") {
        builder.build_line(name, type, city());
        return builder.line();
    }

    // An undirected link whose polyline runs through the given points.
    nestseek::LINK* link(const std::string& from, const std::string& to, nestseek::LINE* on,
                         std::vector<nestseek::COORDINATE> points) {
        // The endpoint names given are those of places or stations the tests have already built in
        // this city, and the link is filed on the given line.
        builder.build_link(from, to, false, city(), on);
        // The points are moved into a new polypoint_list that the link then holds through a shared
        // pointer.
        builder.link()->set_polypoints(std::make_shared<nestseek::polypoint_list>(std::move(points)));
        return builder.link();
    }

    nestseek::CITY_DISPLAYER& city_displayer() const {
        // The reference dynamic_cast throws std::bad_cast if the city's displayer is of another
        // type, instead of yielding null.
        return dynamic_cast<nestseek::CITY_DISPLAYER&>(*city()->displayer());
    }
};

// Typed access to any element's displayer, with the same reference dynamic_cast, so a displayer of
// the wrong type throws std::bad_cast.
template <class D>
D& displayer_of(const nestseek::DISPLAYABLE* element) {
    return dynamic_cast<D&>(*element->displayer());
}

// Runs in a fresh temporary working directory and goes back afterwards.
class temporary_directory {
public:
    temporary_directory() {
        // The old directory is saved first so the destructor can return to it. The name joins the
        // process id and a per-process count, so instances in one process and tests run in
        // parallel processes get distinct directories: the second instance in process 1234 uses
        // display-test-1234-1.
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("display-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    ~temporary_directory() {
        // The working directory is left before removing it, and the error_code overload of
        // remove_all keeps a failed removal from throwing out of the destructor.
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    // A function-local static shared by all instances; the constructor's postfix increment uses
    // the current value and then advances it.
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path old_;
    std::filesystem::path dir_;
};

}  // namespace nestseek_test
