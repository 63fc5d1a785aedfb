/*
 * Exercises the two-way link between elements and displayers, with test_displayer as the concrete
 * displayer. make attaches at once, and a displayer presenting another element is refused. A
 * second make replaces the first and leaves it stale. Destroying the element frees the displayer
 * it alone held and clears the back reference of one still held elsewhere. The last test runs each
 * city element through its description and city setters.
 */
#include "model/city.hpp"
#include "support/contract_expect.hpp"
#include "model/displayer.hpp"
#include "model/link.hpp"
#include "model/line.hpp"
#include "model/place.hpp"
#include "model/test_displayers.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace nestseek;
using support::testing::expect_precondition;
using support::testing::expect_violation;
using nestseek_test::test_displayer;

TEST(Displayer, NewElementsHaveNoDisplayer) {
    PLACE place("A");
    LINE line("T1", "tram");
    PLACE other("B");
    LINK link("tram", false, &place, &other);
    CITY city("Town");
    for (const DISPLAYABLE* e : {static_cast<DISPLAYABLE*>(&place), static_cast<DISPLAYABLE*>(&line),
                                 static_cast<DISPLAYABLE*>(&link), static_cast<DISPLAYABLE*>(&city)}) {
        EXPECT_FALSE(e->has_displayer());
        EXPECT_EQ(e->displayer(), nullptr);
    }
}

TEST(Displayer, MakingADisplayerAttachesItBothWays) {
    PLACE place("A");
    auto d = DISPLAYER::make<test_displayer>(&place, "place");
    EXPECT_TRUE(place.has_displayer());
    EXPECT_EQ(place.displayer(), d.get());
    EXPECT_EQ(d->element(), &place);
    EXPECT_NO_THROW(d->check_invariant());
    // Setting the displayer the element already has is accepted and changes nothing.
    place.set_displayer(d);
    EXPECT_EQ(place.displayer(), d.get());
    // The temporary shared pointer inside make is gone, leaving d and the place's own reference.
    EXPECT_EQ(d.use_count(), 2);  // the caller and the element
}

TEST(Displayer, AnotherElementsDisplayerIsRefused) {
    PLACE a("A");
    PLACE b("B");
    auto da = DISPLAYER::make<test_displayer>(&a, "place");
    auto db = DISPLAYER::make<test_displayer>(&b, "place");
    // db presents b, so a refuses it and keeps da.
    expect_precondition([&] { a.set_displayer(db); }, "disp_has_element");
    EXPECT_EQ(a.displayer(), da.get());
    expect_violation([&] { a.set_displayer(nullptr); }, support::violation_kind::void_target, "");
    expect_precondition([] { test_displayer(nullptr, "place"); }, "a_displayable_exists");
}

TEST(Displayer, ASecondDisplayerReplacesTheFirstWhichTurnsStale) {
    PLACE place("A");
    auto d1 = DISPLAYER::make<test_displayer>(&place, "first");
    auto d2 = DISPLAYER::make<test_displayer>(&place, "second");
    EXPECT_EQ(place.displayer(), d2.get());
    // d1 still points at the place, but the place now answers d2, so only d1's invariant fails.
    EXPECT_EQ(d1->element(), &place);
    expect_violation([&] { d1->check_invariant(); }, support::violation_kind::invariant, "element_has_displayer");
    EXPECT_NO_THROW(d2->check_invariant());
}

TEST(Displayer, ElementOwnsItsDisplayerAndADisplayerOutlivingItIsCleared) {
    std::weak_ptr<test_displayer> watch;
    std::shared_ptr<test_displayer> kept;
    {
        auto place = std::make_unique<PLACE>("A");
        watch = DISPLAYER::make<test_displayer>(place.get(), "place");
        // watch is weak, so the place holds the only strong reference.
        EXPECT_FALSE(watch.expired());  // held by the place alone
        // This replaces the first displayer in the place, dropping its only strong reference, so
        // it is freed here already.
        kept = DISPLAYER::make<test_displayer>(place.get(), "kept");
    }
    EXPECT_TRUE(watch.expired());
    // kept was the place's current displayer, so the place's destructor set its element to null.
    EXPECT_EQ(kept->element(), nullptr);
    expect_violation([&] { kept->check_invariant(); }, support::violation_kind::invariant, "element_is_set");
}

TEST(CityElement, DescriptionsAndCity) {
    PLACE place("A");
    PLACE other("B");
    LINE line("T1", "tram");
    LINK link("tram", true, &place, &other);
    CITY city("Town");
    for (CITY_ELEMENT* e : {static_cast<CITY_ELEMENT*>(&place), static_cast<CITY_ELEMENT*>(&line),
                            static_cast<CITY_ELEMENT*>(&link)}) {
        EXPECT_FALSE(e->has_description());
        expect_precondition([e] { e->description(); }, "has_description");
        e->set_description("Old town");
        EXPECT_TRUE(e->has_description());
        EXPECT_EQ(e->description(), "Old town");
        // nullopt clears the description again.
        e->set_description(std::nullopt);
        EXPECT_FALSE(e->has_description());

        EXPECT_EQ(e->city(), nullptr);
        // A null city is refused; new elements start with none.
        expect_precondition([e] { e->set_city(nullptr); }, "a_city_exists");
        e->set_city(&city);
        EXPECT_EQ(e->city(), &city);
    }
}
