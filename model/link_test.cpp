/*
 * Tests LINK on its own, with stack places and no city or line. It covers the shortcut makers, the
 * order in which creation preconditions fire, the ends, the polyline length and the copying of the
 * type text. Violations are caught with expect_precondition and expect_violation and matched by
 * their tag.
 */
#include "support/contract_expect.hpp"
#include "model/link.hpp"
#include "model/place.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nestseek;
using support::testing::expect_precondition;
using support::testing::expect_violation;

TEST(Link, ShortcutsMakeUndirectedLinksOfTheirType) {
    PLACE a("A"), b("B");
    const struct {
        std::unique_ptr<LINK> link;
        const char* type;
    } cases[] = {
        {LINK::make_metro(&a, &b), "metro"},
        {LINK::make_bus(&a, &b), "bus"},
        {LINK::make_walk(&a, &b), "walking"},
    };
    // Every maker gives an undirected link with place1 as from and place2 as to, and with no line,
    // polyline or city yet.
    for (const auto& c : cases) {
        EXPECT_EQ(c.link->type(), c.type);
        EXPECT_FALSE(c.link->directed());
        EXPECT_EQ(c.link->from_place(), &a);
        EXPECT_EQ(c.link->to_place(), &b);
        EXPECT_EQ(c.link->line(), nullptr);
        EXPECT_EQ(c.link->polypoints(), nullptr);
        EXPECT_EQ(c.link->city(), nullptr);
    }
}

TEST(Link, CreationPreconditionsInTheirOrder) {
    PLACE a("A"), twin("A");
    const struct {
        const char* tag;
        std::function<void()> call;
    } cases[] = {
        {"a_type_not_empty", [&] { LINK("", false, &a, &twin); }},
        {"valid_type", [&] { LINK("Tram", false, &a, &twin); }},
        {"a_place1_exists", [&] { LINK("tram", false, nullptr, nullptr); }},
        {"a_place2_exists", [&] { LINK("tram", false, &a, nullptr); }},
        {"a_place1_not_same_as_a_place2", [&] { LINK("tram", true, &a, &a); }},
        {"a_place1_not_same_as_a_place2", [&] { LINK::make_bus(&a, &a); }},
        {"a_place2_exists", [&] { LINK::make_walk(&a, nullptr); }},
    };
    // Each call must fail with exactly its tag, so a case also pins which check fires first; for
    // example, the all-null pair stops at a_place1_exists.
    for (const auto& c : cases) expect_precondition(c.call, c.tag);
    // Two different places of one name are two places.
    EXPECT_NO_THROW(LINK("tram", false, &a, &twin));
}

TEST(Link, EndsAndMembership) {
    PLACE a("A"), b("B"), c("C");
    // A directed link still answers other_end in both directions and has for both of its ends.
    LINK link("rail", true, &a, &b);
    EXPECT_EQ(link.other_end(&a), &b);
    EXPECT_EQ(link.other_end(&b), &a);
    EXPECT_TRUE(link.has(&a));
    EXPECT_FALSE(link.has(&c));
    EXPECT_FALSE(link.has(nullptr));
    // Asking for the other end of a place that is not on the link breaks the has precondition.
    expect_precondition([&] { link.other_end(&c); }, "");
}

TEST(Link, LengthMeasuresThePolyline) {
    PLACE a("A"), b("B");
    LINK link("bus", false, &a, &b);
    // Before set_polypoints there is no polyline to read, so length raises a void-target
    // violation.
    expect_violation([&] { link.length(); }, support::violation_kind::void_target, "polypoints");
    const struct {
        polypoint_list points;
        double expected;
    } cases[] = {
        {{COORDINATE(0, 0), COORDINATE(3, 4), COORDINATE(3, 10)}, 11.0},
        {{COORDINATE(0, 0), COORDINATE(6, 8)}, 10.0},
        {{COORDINATE(5, 5), COORDINATE(5, 5), COORDINATE(5, 6)}, 1.0},
    };
    // Each set_polypoints replaces the list, and the link keeps the very shared object it was
    // given. Repeated points add zero: (5,5), (5,5), (5,6) gives 0 + 1 = 1.
    for (const auto& c : cases) {
        auto list = std::make_shared<polypoint_list>(c.points);
        link.set_polypoints(list);
        EXPECT_EQ(link.polypoints(), list);
        EXPECT_DOUBLE_EQ(link.length(), c.expected);
    }
    // A one-point list is accepted by set_polypoints but fails the two-point check in length.
    link.set_polypoints(std::make_shared<polypoint_list>(polypoint_list{COORDINATE(1, 1)}));
    expect_violation([&] { link.length(); }, support::violation_kind::check, "");
    expect_precondition([&] { link.set_polypoints(nullptr); }, "a_list_exists");
}

TEST(Link, TypeIsTheLinksOwnCopy) {
    PLACE a("A"), b("B");
    std::string type = "tram";
    // The link copies the text, so reassigning the local string afterwards still leaves the link
    // at tram.
    LINK link(type, false, &a, &b);
    type = "bus";
    EXPECT_EQ(link.type(), "tram");
    const std::string rail = "rail";
    link.set_type(rail);
    EXPECT_EQ(link.type(), rail);
    // Different addresses show that set_type copied rail as well.
    EXPECT_NE(&link.type(), &rail);
    // ferry fails the type check with the set_type tag.
    expect_precondition([&] { link.set_type("ferry"); }, "a_type_is_valid");
}
