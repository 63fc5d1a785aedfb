// Test doubles: a plain displayer and a displayer factory that records the
// order of its calls.
#pragma once

#include "model/city.hpp"
#include "model/displayer.hpp"
#include "model/displayer_factory.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/station.hpp"

#include <memory>
#include <string>
#include <vector>

namespace nestseek_test {

// Carries a kind text so a test can tell which build call produced a given displayer.
class test_displayer : public nestseek::DISPLAYER {
public:
    test_displayer(nestseek::DISPLAYABLE* element, std::string kind)
        : DISPLAYER(element), kind_(std::move(kind)) {}
    const std::string& kind() const { return kind_; }

private:
    std::string kind_;
};

// Each build call creates a displayer for its element kind and stores it in that kind's slot,
// replacing the previous one. Each new call returns whatever that slot holds, which is null if
// nothing of that kind was built. Both kinds of call are logged in calls, so a test can check
// their order.
class recording_factory : public nestseek::DISPLAYER_FACTORY {
public:
    void build_city_displayer(nestseek::CITY* c) override { city_ = make(c, "city"); }
    void build_line_displayer(nestseek::LINE* l) override { line_ = make(l, "line"); }
    void build_place_displayer(nestseek::PLACE* p) override { place_ = make(p, "place"); }
    void build_link_displayer(nestseek::LINK* l) override { link_ = make(l, "link"); }
    void build_station_displayer(nestseek::STATION* s) override { station_ = make(s, "station"); }

    std::shared_ptr<nestseek::DISPLAYER> new_city_displayer() override { return answer(city_, "city"); }
    std::shared_ptr<nestseek::DISPLAYER> new_line_displayer() override { return answer(line_, "line"); }
    std::shared_ptr<nestseek::DISPLAYER> new_link_displayer() override { return answer(link_, "link"); }
    std::shared_ptr<nestseek::DISPLAYER> new_place_displayer() override { return answer(place_, "place"); }
    std::shared_ptr<nestseek::DISPLAYER> new_station_displayer() override { return answer(station_, "station"); }

    // "build place", "new place", ... in call order.
    std::vector<std::string> calls;
    // Every displayer ever built, in build order, including ones later replaced in their slot.
    std::vector<std::shared_ptr<test_displayer>> made;

private:
    // Logs "build <kind>", creates the displayer through DISPLAYER::make and records it in made
    // before returning it.
    std::shared_ptr<test_displayer> make(nestseek::DISPLAYABLE* e, const std::string& kind) {
        calls.push_back("build " + kind);
        auto d = nestseek::DISPLAYER::make<test_displayer>(e, kind);
        made.push_back(d);
        return d;
    }
    // Logs "new <kind>" and returns the stored displayer as it is, so repeated calls give the same
    // object.
    std::shared_ptr<nestseek::DISPLAYER> answer(const std::shared_ptr<test_displayer>& d, const std::string& kind) {
        calls.push_back("new " + kind);
        return d;
    }

    // One slot per element kind, each holding the most recent build of that kind.
    std::shared_ptr<test_displayer> city_, line_, place_, link_, station_;
};

}  // namespace nestseek_test
