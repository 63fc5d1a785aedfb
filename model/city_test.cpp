/*
 * Exercises the text table, places, stations and the city through their public calls. The table
 * tests fix its ordering rules: keys iterate in first-insertion order, a put on an existing key
 * replaces the value in its slot, and lookups are case-sensitive. The place and station tests fix
 * the defaults of a new element and show that a position is the very coordinate object handed in,
 * not a copy. The city test checks that a new city starts with no places, lines, links or network
 * nodes, and that an empty name fails its precondition.
 */
#include "model/city.hpp"
#include "support/contract_expect.hpp"
#include "model/place.hpp"
#include "model/station.hpp"
#include "model/text_table.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace nestseek;
using support::testing::expect_precondition;
using support::testing::expect_violation;

TEST(TextTable, KeepsFirstInsertionOrderAndReplacesInPlace) {
    text_table<int> table;
    const std::vector<std::string> keys = {"delta", "alpha", "charlie", "bravo", "echo"};
    for (std::size_t i = 0; i < keys.size(); ++i) table.put(keys[i], static_cast<int>(i));
    // "alpha" already exists, so only its value changes and it keeps the second slot.
    table.put("alpha", 42);
    // Keys differ by case, so "Alpha" is a new key appended at the end, making six entries.
    table.put("Alpha", 7);
    std::vector<std::string> order;
    for (const auto& [key, value] : table) order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"delta", "alpha", "charlie", "bravo", "echo", "Alpha"}));
    EXPECT_EQ(table.item("alpha"), 42);
    EXPECT_EQ(table.item("Alpha"), 7);
    EXPECT_EQ(table.count(), 6u);
    // to_array follows the same order: 0 for delta, 42 for alpha, 2, 3, 4, then 7 for Alpha.
    EXPECT_EQ(table.to_array(), (std::vector<int>{0, 42, 2, 3, 4, 7}));
    EXPECT_FALSE(table.has("ALPHA"));
    // For an int table a missing key answers 0 here instead of failing like item does.
    EXPECT_EQ(table.item_or_null("nothing"), 0);
    expect_precondition([&] { table.item("nothing"); }, "has_key");
}

TEST(TextTable, OrderSurvivesGrowthFarBeyondItsFirstRoom) {
    text_table<int> table;
    // Keys go in from k999 down to k0, so the values come back as 999 down to 0, whatever their
    // text order, even after the table has grown to 1000 entries.
    for (int i = 999; i >= 0; --i) table.put("k" + std::to_string(i), i);
    int expected = 999;
    for (const auto& [key, value] : table) EXPECT_EQ(value, expected--);
}

TEST(Place, NewPlace) {
    PLACE place("Hauptbahnhof");
    EXPECT_EQ(place.name(), "Hauptbahnhof");
    // A new place already answers (0, 0) even though has_position is false.
    EXPECT_EQ(place.position()->out(), "(X: 0, Y: 0)");
    EXPECT_FALSE(place.has_position());
    EXPECT_FALSE(place.has_description());
    EXPECT_FALSE(place.has_displayer());
    EXPECT_FALSE(place.is_station());
    EXPECT_FALSE(place.is_museum());
    EXPECT_EQ(place.out(), "Place: Hauptbahnhof\n");
    // Without a city there is no network to ask.
    expect_violation([&] { place.outgoing_links(); }, support::violation_kind::void_target, "city");
}

TEST(Place, PositionIsTheVeryCoordinateGiven) {
    PLACE place("A");
    auto where = std::make_shared<COORDINATE>(10, 20);
    place.set_position(where);
    EXPECT_TRUE(place.has_position());
    EXPECT_EQ(place.position(), where);
    where->set_x(11);
    // The place sees the change made through the caller's pointer.
    EXPECT_EQ(place.position()->x(), 11);
    // Setting (0, 0) explicitly still counts as a position.
    PLACE origin("O");
    origin.set_position(std::make_shared<COORDINATE>());
    EXPECT_TRUE(origin.has_position());
    expect_precondition([&] { place.set_position(nullptr); }, "a_coordinate_exists");
}

TEST(Place, HashFollowsTheNameAndIsNeverNegative) {
    const std::vector<std::string> names = {"", "A", "Hauptbahnhof", "harbor", std::string(200, 'z'), "\xe4\xf6\xdc"};
    for (const auto& name : names) {
        PLACE one(name), two(name);
        EXPECT_EQ(one.hash_code(), two.hash_code()) << name;
        // The empty name and a 200-character name are included to probe the edges.
        EXPECT_GE(one.hash_code(), 0) << name;
    }
}

TEST(Station, NewStation) {
    STATION station("Central");
    EXPECT_TRUE(station.is_station());
    EXPECT_EQ(station.position()->out(), "(X: 0, Y: 0)");
    // A station has a description from the start, unlike a plain place.
    EXPECT_TRUE(station.has_description());
    EXPECT_FALSE(station.has_displayer());
    station.set_description("Meeting point");
    EXPECT_EQ(station.description(), "Meeting point");
}

TEST(City, CreationAndPlaceLookup) {
    std::string name = "Harbor (little)";
    CITY city(name);
    // The city kept its own copy of the name, so changing the caller's string afterwards leaves it
    // alone.
    name[0] = 'X';
    EXPECT_EQ(city.name(), "Harbor (little)");
    EXPECT_EQ(city.places().count(), 0u);
    EXPECT_EQ(city.lines().count(), 0u);
    EXPECT_TRUE(city.links().empty());
    EXPECT_EQ(city.transport_network().nodes_count(), 0u);
    city.adopt_place(std::make_unique<PLACE>("Hauptbahnhof"));
    EXPECT_TRUE(city.has_place("Hauptbahnhof"));
    EXPECT_FALSE(city.has_place("hauptbahnhof"));
    expect_precondition([&] { city.has_place(""); }, "a_name_not_empty");
    expect_precondition([] { CITY(""); }, "a_name_not_empty");
}
