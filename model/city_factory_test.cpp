/*
 * Exercises CITY_FACTORY: its empty state and the tags of failing preconditions, and registration
 * of every element kind in tables, network and lines. It also covers the displayer hook and its
 * call order, iteration and outgoing-link order, pruning and replacing lines, and station
 * descriptions. Finally it checks how long cities live while the builder still hands out their
 * elements.
 */
#include "model/city.hpp"
#include "model/city_factory.hpp"
#include "support/contract_expect.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/station.hpp"
#include "model/test_displayers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace nestseek;
using support::testing::expect_precondition;
using nestseek_test::recording_factory;

namespace {

// Each helper builds into the factory's current city and answers what the factory then reports as
// last built, so a test reads as a sequence of build steps.
struct builder : ::testing::Test {
    CITY_FACTORY factory;

    void city(const char* name = "Town") { factory.build_city(name); }
    PLACE* place(const std::string& name) {
        factory.build_place(name, factory.city());
        return factory.place();
    }
    STATION* station(const std::string& name) {
        factory.build_station(name, factory.city());
        return factory.station();
    }
    LINE* line(const std::string& name, const std::string& type = "tram") {
        factory.build_line(name, type, factory.city());
        return factory.line();
    }
    LINK* link(const std::string& a, const std::string& b, bool directed, LINE* on) {
        factory.build_link(a, b, directed, factory.city(), on);
        return factory.link();
    }
    std::vector<std::string> names(const std::vector<PLACE*>& places) {
        std::vector<std::string> result;
        for (const PLACE* p : places) result.push_back(p->name());
        return result;
    }
};

}  // namespace

// Before any build, every has_ query is false and every query or build fails its first
// precondition.
TEST_F(builder, StartsEmptyAndQueriesNeedSomethingBuilt) {
    EXPECT_FALSE(factory.has_city());
    EXPECT_FALSE(factory.has_place());
    EXPECT_FALSE(factory.has_station());
    EXPECT_FALSE(factory.has_line());
    EXPECT_FALSE(factory.has_link());
    EXPECT_EQ(factory.displayer_factory(), nullptr);
    // Each row pairs a call with the tag expect_precondition must see; the line query reports
    // "place_available".
    const struct {
        const char* tag;
        std::function<void()> call;
    } cases[] = {
        {"city_available", [&] { factory.city(); }},
        {"place_available", [&] { factory.place(); }},
        {"station_available", [&] { factory.station(); }},
        {"link_available", [&] { factory.link(); }},
        {"place_available", [&] { factory.line(); }},
        {"city_exists", [&] { factory.build_place("A", nullptr); }},
        {"city_exists", [&] { factory.build_station("A", nullptr); }},
        {"city_exists", [&] { factory.build_line("L", "bus", nullptr); }},
        {"a_name_not_empty", [&] { factory.build_city(""); }},
    };
    for (const auto& c : cases) expect_precondition(c.call, c.tag);
}

TEST_F(builder, BuildRegistersEveryElementWithoutADisplayerFactory) {
    city();
    CITY* town = factory.city();
    PLACE* a = place("A");
    STATION* b = station("B");
    LINE* t1 = line("T1");
    LINK* ab = link("A", "B", false, t1);

    EXPECT_EQ(town->name(), "Town");
    EXPECT_EQ(town->places().item("A"), a);
    EXPECT_EQ(town->places().item("B"), b);
    EXPECT_EQ(town->lines().item("T1"), t1);
    EXPECT_EQ(town->links(), (std::vector<LINK*>{ab}));
    // Two places give two nodes; the single undirected link gives two edges.
    EXPECT_EQ(town->transport_network().nodes_count(), 2u);
    EXPECT_EQ(town->transport_network().edges_count(), 2u);
    for (const CITY_ELEMENT* e : {static_cast<CITY_ELEMENT*>(a), static_cast<CITY_ELEMENT*>(b),
                                  static_cast<CITY_ELEMENT*>(t1), static_cast<CITY_ELEMENT*>(ab)}) {
        EXPECT_EQ(e->city(), town);
        // No displayer factory was set, so nothing carries a displayer.
        EXPECT_FALSE(e->has_displayer());
    }
    EXPECT_FALSE(town->has_displayer());
    EXPECT_EQ(ab->line(), t1);
    EXPECT_EQ(ab->type(), "tram");
    EXPECT_EQ(ab->from_place(), a);
    EXPECT_EQ(ab->to_place(), b);
    EXPECT_TRUE(t1->has_link(ab));
    // A station does not change the last place, nor a place the last station.
    EXPECT_EQ(factory.place(), a);
    place("C");
    EXPECT_EQ(factory.station(), b);
}

TEST_F(builder, DisplayerHookAttachesWhatTheNewOperationAnswers) {
    // recording_factory logs each hook call and keeps every displayer it made, in order.
    auto displayers = std::make_shared<recording_factory>();
    factory.set_displayer_factory(displayers);
    EXPECT_EQ(factory.displayer_factory(), displayers.get());
    city();
    PLACE* a = place("A");
    STATION* b = station("B");
    LINE* t1 = line("T1");
    LINK* ab = link("A", "B", true, t1);
    // For each element the build call comes before the new call, starting with the city.
    EXPECT_EQ(displayers->calls,
              (std::vector<std::string>{"build city", "new city", "build place", "new place", "build station",
                                        "new station", "build line", "new line", "build link", "new link"}));
    // made follows building order, so index i matches built[i] and made[2] belongs to the station.
    const std::vector<DISPLAYABLE*> built = {factory.city(), a, b, t1, ab};
    ASSERT_EQ(displayers->made.size(), built.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        EXPECT_EQ(built[i]->displayer(), displayers->made[i].get());
        EXPECT_EQ(displayers->made[i]->element(), built[i]);
        EXPECT_NO_THROW(displayers->made[i]->check_invariant());
    }
    EXPECT_EQ(displayers->made[2]->kind(), "station");

    // Switching the hook off builds without displayers again.
    factory.set_displayer_factory(nullptr);
    EXPECT_FALSE(place("C")->has_displayer());
}

TEST_F(builder, AFactoryAnsweringAnotherElementsDisplayerIsRefused) {
    // Makes a displayer for the first place only, then keeps answering it.
    struct stale_factory : recording_factory {
        // Counts build calls; only the first one makes a displayer.
        int builds = 0;
        void build_place_displayer(PLACE* p) override {
            if (builds++ == 0) recording_factory::build_place_displayer(p);
        }
    };
    auto displayers = std::make_shared<stale_factory>();
    factory.set_displayer_factory(displayers);
    city();
    place("A");
    // For B no new displayer is made, so the one answered still belongs to A, and attaching it
    // fails "disp_has_element".
    expect_precondition([&] { place("B"); }, "disp_has_element");
}

TEST_F(builder, PlacePreconditionsInTheirOrder) {
    city();
    place("A");
    // An empty name is reported before the uniqueness test.
    expect_precondition([&] { factory.build_place("", factory.city()); }, "a_name_not_empty");
    expect_precondition([&] { factory.build_place("A", factory.city()); }, "unique_name");
    // A station may not reuse a place's name.
    expect_precondition([&] { factory.build_station("A", factory.city()); }, "unique_name");
    expect_precondition([&] { factory.build_line("", "bus", factory.city()); }, "a_name_not_empty");
    // Type names are case-sensitive.
    expect_precondition([&] { factory.build_line("L", "Bus", factory.city()); }, "type_is_valid");
    // None of the failing calls added a place.
    EXPECT_EQ(factory.city()->places().count(), 1u);
}

TEST_F(builder, LinkPreconditionsInTheirOrderRegisterNothing) {
    city();
    place("A");
    place("B");
    place("C");
    LINE* t1 = line("T1");
    // Two undirected links on T1: A to B and B to C.
    link("A", "B", false, t1);
    link("B", "C", false, t1);
    CITY* town = factory.city();
    LINK* last = factory.link();
    const struct {
        const char* tag;
        std::function<void()> call;
    } cases[] = {
        {"a_city_exists", [&] { factory.build_link("A", "B", false, nullptr, t1); }},
        {"a_place1_exists", [&] { factory.build_link("X", "B", false, town, t1); }},
        {"a_place2_exists", [&] { factory.build_link("A", "X", false, town, t1); }},
        {"a_line_exists", [&] { factory.build_link("A", "B", false, town, nullptr); }},
        {"a_place1_not_same_as_a_place2", [&] { factory.build_link("C", "C", false, town, t1); }},
        // The ring back to A passes the coarse test but no chain takes it.
        {"a_link_valid", [&] { factory.build_link("C", "A", false, town, t1); }},
    };
    // Preconditions are checked in the order of the rows, and the first failing one names the tag.
    for (const auto& c : cases) expect_precondition(c.call, c.tag);
    EXPECT_TRUE(t1->is_valid_link_for_insertion(town->places().item("C"), town->places().item("A"), false));
    EXPECT_EQ(town->links().size(), 2u);
    // Four edges, two per undirected link, unchanged by the failed calls.
    EXPECT_EQ(town->transport_network().edges_count(), 4u);
    EXPECT_EQ(t1->sw_to_ne_line().count(), 2u);
    // The last built link is still B to C.
    EXPECT_EQ(factory.link(), last);
}

TEST_F(builder, OutgoingLinksFollowTheOrderOfBuilding) {
    city();
    for (const char* n : {"A", "B", "E", "F"}) place(n);
    LINE* l1 = line("L1");
    LINE* l2 = line("L2");
    LINE* l3 = line("L3");
    // Three links touch A through three lines: undirected A–B, undirected E–A (built from E's
    // side) and directed A–F.
    LINK* ab = link("A", "B", false, l1);
    LINK* ea = link("E", "A", false, l2);
    LINK* af = link("A", "F", true, l3);
    PLACE* a = factory.city()->places().item("A");
    PLACE* b = factory.city()->places().item("B");
    PLACE* f = factory.city()->places().item("F");
    const NETWORK& network = factory.city()->transport_network();
    // A's list follows building order and includes E–A because an undirected link leaves both its
    // ends.
    EXPECT_EQ(a->outgoing_links(), (std::vector<LINK*>{ab, ea, af}));
    EXPECT_EQ(network.outgoing_links(b), (std::vector<LINK*>{ab}));
    // F has no outgoing links; the directed link only leaves A.
    EXPECT_TRUE(f->outgoing_links().empty());
    EXPECT_EQ(network.links_between(a, b), (std::vector<LINK*>{ab}));
    EXPECT_EQ(network.links_between(b, a), (std::vector<LINK*>{ab}));
    EXPECT_EQ(network.links_between(a, f), (std::vector<LINK*>{af}));
    // The directed link has no reverse entry.
    EXPECT_TRUE(network.links_between(f, a).empty());
    // Each call hands out a new list.
    auto mine = a->outgoing_links();
    mine.clear();
    EXPECT_EQ(a->outgoing_links().size(), 3u);
    // Null places fail with their own tags.
    expect_precondition([&] { network.links_between(nullptr, a); }, "a_place1_exists");
    expect_precondition([&] { network.links_between(a, nullptr); }, "a_place2_exists");
    // A place never entered in the network fails "a_key_in_graph".
    PLACE stranger("Z");
    expect_precondition([&] { network.outgoing_links(&stranger); }, "a_key_in_graph");
}

TEST_F(builder, PruningALinkLeavesTheOtherLinksBetweenTheSamePlaces) {
    city();
    place("A");
    place("B");
    place("C");
    LINE* bus = line("B1", "bus");
    LINE* tram = line("T1", "tram");
    LINK* by_bus = link("A", "B", false, bus);
    // Two links join A and B on different lines.
    LINK* by_tram = link("A", "B", false, tram);
    LINK* onwards = link("B", "C", false, tram);
    PLACE* a = factory.city()->places().item("A");
    PLACE* b = factory.city()->places().item("B");
    EXPECT_EQ(a->outgoing_links(), (std::vector<LINK*>{by_bus, by_tram}));
    // Pruning the bus link drops it from A's outgoing list and empties the bus line, while the
    // tram link between the same places stays.
    bus->prune_link(by_bus);
    EXPECT_EQ(a->outgoing_links(), (std::vector<LINK*>{by_tram}));
    EXPECT_EQ(b->outgoing_links(), (std::vector<LINK*>{by_tram, onwards}));
    EXPECT_FALSE(bus->has_link(by_bus));
    EXPECT_TRUE(bus->sw_to_ne_line().is_empty());
    // The edge count stays at six: three undirected links, two edges each.
    EXPECT_EQ(factory.city()->transport_network().edges_count(), 6u);
    // The city's own list keeps the link.
    EXPECT_EQ(factory.city()->links().size(), 3u);

    tram->prune_link(onwards);
    EXPECT_EQ(tram->sw_to_ne_line().count(), 1u);
    // With B–C pruned, T1's remaining link A–B is also the first link in the other direction.
    EXPECT_EQ(tram->ne_to_sw_line().first_link(), by_tram);
    EXPECT_EQ(b->outgoing_links(), (std::vector<LINK*>{by_tram}));
}

TEST_F(builder, ALineBuiltAgainUnderItsNameReplacesTheTableEntryOnly) {
    city();
    place("A");
    place("B");
    LINE* first = line("T1");
    line("Other");
    LINK* ab = link("A", "B", false, first);
    // Building T1 again, as a bus line, replaces only the table entry.
    LINE* second = line("T1", "bus");
    EXPECT_EQ(factory.city()->lines().item("T1"), second);
    std::vector<std::string> order;
    for (const auto& [name, l] : factory.city()->lines()) order.push_back(name);
    // The replaced entry keeps its position, so T1 still comes before Other.
    EXPECT_EQ(order, (std::vector<std::string>{"T1", "Other"}));
    EXPECT_TRUE(first->has_link(ab));
    // The link stays on the first line object, which the city still owns.
    EXPECT_EQ(ab->line(), first);
}

TEST_F(builder, PlacesIterateInBuildingOrder) {
    city();
    const std::vector<std::string> order = {"Zoo", "Airport", "Museum", "Bay", "Castle"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Odd positions become stations and even ones places, all in one shared order.
        if (i % 2) {
            station(order[i]);
        } else {
            place(order[i]);
        }
    }
    // The place table keeps insertion order, not alphabetical order.
    EXPECT_EQ(names(factory.city()->places().to_array()), order);
    std::vector<std::string> walked;
    NETWORK& network = factory.city()->transport_network();
    // The network's cursor walks nodes in the order they were added.
    for (network.start(); !network.off(); network.forth()) walked.push_back(network.item_for_iteration()->name());
    EXPECT_EQ(walked, order);
}

TEST_F(builder, ResetForgetsTheLastBuiltButKeepsTheDisplayerFactory) {
    auto displayers = std::make_shared<recording_factory>();
    factory.set_displayer_factory(displayers);
    city();
    LINE* l = line("L");
    place("A");
    station("S");
    place("B");
    link("A", "B", false, l);
    // Taking a share before the reset keeps the city alive after the factory lets go.
    std::shared_ptr<CITY> kept = factory.shared_city();
    factory.reset_factory();
    EXPECT_FALSE(factory.has_city());
    EXPECT_FALSE(factory.has_place());
    EXPECT_FALSE(factory.has_station());
    EXPECT_FALSE(factory.has_line());
    EXPECT_FALSE(factory.has_link());
    // The displayer factory survives the reset.
    EXPECT_EQ(factory.displayer_factory(), displayers.get());
    // The city lives on with whoever took it.
    EXPECT_EQ(kept->places().count(), 3u);
}

TEST_F(builder, StationsDescribeTheirPublicTransportLines) {
    city();
    for (const char* n : {"Alpha", "Delta", "Gamma", "Walkway"}) place(n);
    STATION* hub = station("Hub");
    LINE* blue = line("Blue", "tram");
    LINE* red = line("Red", "bus");
    LINE* foot = line("Foot", "walking");
    link("Alpha", "Hub", false, blue);
    link("Hub", "Delta", false, blue);
    link("Hub", "Gamma", true, red);
    // Links on Blue and Red count as public transport; the walking link does not.
    link("Hub", "Walkway", false, foot);
    EXPECT_EQ(hub->public_transportation_links().size(), 3u);
    // Each line appears once, in link order: Blue for two links, Red for one.
    EXPECT_EQ(hub->public_transportation_lines(), (std::vector<LINE*>{blue, red}));
    // For each line the description shows the end places in both directions; the directed Red line
    // has nothing in the other direction, shown as "- --> -".
    EXPECT_EQ(hub->description(),
              "Hub offers the following lines: \n"
              "Blue: Alpha --> Delta ||| Delta --> Alpha\n"
              "Red: Hub --> Gamma ||| - --> -\n");
    hub->set_description("Set by the map");
    EXPECT_EQ(hub->description(), "Set by the map");
    hub->set_description(std::nullopt);
    // After the set text is cleared, the station still answers a description, its own computed
    // one.
    EXPECT_TRUE(hub->has_description());

    // A station served only by walking lines lists none.
    STATION* quiet = station("Quiet");
    link("Quiet", "Walkway", false, line("Path", "walking"));
    EXPECT_TRUE(quiet->public_transportation_lines().empty());
    EXPECT_EQ(quiet->description(), "Quiet offers the following lines: \n");
}

TEST(CityFactoryLifetime, EverythingIsFreedWithTheCity) {
    std::weak_ptr<CITY> watch;
    std::weak_ptr<nestseek_test::test_displayer> place_displayer;
    {
        CITY_FACTORY factory;
        auto displayers = std::make_shared<recording_factory>();
        factory.set_displayer_factory(displayers);
        factory.build_city("Town");
        factory.build_place("A", factory.city());
        factory.build_place("B", factory.city());
        factory.build_line("L", "rail", factory.city());
        factory.build_link("A", "B", false, factory.city(), factory.line());
        watch = factory.shared_city();
        // made[0] is the city's displayer and made[1] is place A's.
        place_displayer = displayers->made[1];
        // Clearing the list leaves the place as the only holder of its displayer, so that
        // displayer's expiry shows the place was freed.
        displayers->made.clear();
    }
    // Once the factory is gone, the city and everything it owned are freed.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(place_displayer.expired());
}

TEST(CityFactoryLifetime, AnEarlierCityLivesWhileTheBuilderHandsOutItsElements) {
    CITY_FACTORY factory;
    factory.build_city("First");
    CITY* first = factory.city();
    factory.build_place("A", first);
    factory.build_station("S", first);
    factory.build_line("L", "tram", first);
    factory.build_link("A", "S", false, first, factory.line());
    std::weak_ptr<CITY> watch = factory.shared_city();

    // The first city survives through the shares held for the last built place, station, line and
    // link.
    factory.build_city("Second");
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(factory.city()->name(), "Second");
    // Still the elements of the first city, and alive (AddressSanitizer).
    EXPECT_EQ(factory.place()->name(), "A");
    EXPECT_EQ(factory.place()->city()->name(), "First");
    EXPECT_EQ(factory.station()->name(), "S");
    EXPECT_EQ(factory.line()->name(), "L");
    EXPECT_EQ(factory.line()->city(), first);
    EXPECT_EQ(factory.link()->from_place()->name(), "A");
    EXPECT_EQ(factory.link()->to_place()->name(), "S");

    // Each element built in the second city lets go of the first one's share.
    factory.build_place("B", factory.city());
    factory.build_station("T", factory.city());
    factory.build_line("M", "bus", factory.city());
    // The link share still holds the first city.
    EXPECT_FALSE(watch.expired());  // the link still belongs to the first city
    factory.build_link("B", "T", true, factory.city(), factory.line());
    // The last share moves to the second city, and the first city is freed.
    EXPECT_TRUE(watch.expired());

    std::weak_ptr<CITY> second = factory.shared_city();
    // Building Third keeps Second alive through the element shares until the reset drops them.
    factory.build_city("Third");
    EXPECT_EQ(factory.place()->city()->name(), "Second");
    EXPECT_FALSE(second.expired());
    // Forgetting the elements lets the earlier cities go.
    factory.reset_factory();
    EXPECT_TRUE(second.expired());
}

TEST(CityFactoryLifetime, ACityBuiltElsewhereIsNotKeptByTheBuilder) {
    CITY_FACTORY mine;
    mine.build_city("Mine");
    std::weak_ptr<CITY> watch;
    {
        CITY_FACTORY other;
        other.build_city("Elsewhere");
        std::shared_ptr<CITY> elsewhere = other.shared_city();
        watch = elsewhere;
        // own_share finds no match for a city from another builder, so mine holds no share of it.
        mine.build_place("A", elsewhere.get());
        EXPECT_EQ(mine.place()->city(), elsewhere.get());
    }
    // Its owners let it go; the builder did not share it.
    EXPECT_TRUE(watch.expired());
}
