/*
 * Writes small XML maps to a temporary folder, loads them and checks either the exact error
 * message or the resulting city: places, stations, lines, links, polylines, descriptions and
 * positions. load_map returns can_process, has_error, the code, the message and the city for the
 * tests to inspect. Other tests drive CITY_PARSER directly to check the processor registry and the
 * move to the map's working directory, and call move_towards itself to check its overflow-free
 * midpoint.
 */
#include "maploader/city_parser.hpp"
#include "maploader/link_node_processor.hpp"
#include "maploader/map_test_support.hpp"
#include "maploader/model_processors.hpp"
#include "model/line.hpp"
#include "model/link.hpp"
#include "model/place.hpp"
#include "model/station.hpp"
#include "support/contracts.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nestseek;
using maploader_test::load_map;
using maploader_test::temp_folder;

namespace {

std::string in_city(const std::string& inner) {
    return "<city name='Town'>" + inner + "</city>";
}

// Four places in which C is a station, so links can mix plain places and stations by name.
const std::string four_places =
    "<places><place name='A'/><place name='B'/><station name='C'/><place name='D'/></places>";

// Puts the links into a single line. attrs replaces the default name and type, which lets rows
// drop or break those attributes.
std::string one_line(const std::string& links, const std::string& attrs = "name='L' type='tram'") {
    return in_city(four_places + "<lines><line " + attrs + ">" + links + "</line></lines>");
}

std::string pt(int x, int y) {
    return "<point x='" + std::to_string(x) + "' y='" + std::to_string(y) + "'/>";
}

// what labels the row in failure output, map is the whole document, and message is the full
// expected text.
struct error_row {
    const char* what;
    std::string map;
    std::string message;
};

}  // namespace

// Each row is a whole map that must fail with exactly one message. Only the first error found is
// reported, so rows with two faults show which check comes first: "both unknown" names only the
// source, and "line without both" names only the name.
TEST(Loader, EveryRaisedCodeGivesItsFullMessage) {
    const std::string p = "map.xml: ";
    // The rows also pin down these rules. Route types are case-sensitive. Coordinates must be
    // plain non-negative integers, and values above 1000000 are refused with the trimmed value in
    // the message. A place must be defined before a line links it. Places and stations share one
    // name space.
    const std::vector<error_row> rows = {
        {"city without name", "<city/>", p + "Mandatory attribute <name> missing"},
        {"city with empty name", "<city name=''><places/></city>", p + "Mandatory attribute <name> missing"},
        {"disallowed child", in_city("<places><tower/></places>"), p + "Unknown subnode <tower>"},
        {"child of a station", in_city("<places><station name='S'><point x='1' y='1'/></station></places>"),
         p + "Unknown subnode <point>"},
        {"station inside a place", in_city("<places><place name='P'><station name='S'/></place></places>"),
         p + "Unknown subnode <station>"},
        {"child of a description",
         in_city("<places><place name='P'><description>x<point x='1' y='1'/></description></place></places>"),
         p + "Unknown subnode <point>"},
        {"allowed but no processor", in_city("<places><place name='P'/><depot name='X'/></places>"),
         p + "Unknown node processor 'depot'"},
        {"line without type", one_line("", "name='L'"), p + "Mandatory attribute <type> missing"},
        {"line without both", one_line("", "kind='tram'"), p + "Mandatory attribute <name> missing"},
        {"unknown route type", one_line("", "name='L' type='ferry'"), p + "Unknown route type 'ferry'"},
        {"route type with capital", one_line("", "name='L' type='Tram'"), p + "Unknown route type 'Tram'"},
        {"point x a word", one_line("<link from='A' to='B'><point x='abc' y='1'/></link>"),
         p + "Wrong attribute type <x>"},
        {"point y a word", one_line("<link from='A' to='B'><point x='1' y='north'/></link>"),
         p + "Wrong attribute type <x>"},
        {"point with fraction", one_line("<link from='A' to='B'><point x='1.5' y='1'/></link>"),
         p + "Wrong attribute type <x>"},
        {"point with exponent", one_line("<link from='A' to='B'><point x='1' y='1e3'/></link>"),
         p + "Wrong attribute type <x>"},
        {"point without y", one_line("<link from='A' to='B'><point x='1'/></link>"),
         p + "Mandatory attribute <y> missing"},
        {"point y negative", one_line("<link from='A' to='B'><point x='12' y='-3'/></link>"),
         p + "Invalid attribute value 'y = -3'"},
        {"point both negative", one_line("<link from='A' to='B'><point x='-1' y='-2'/></link>"),
         p + "Invalid attribute value 'x = -1'"},
        {"point beyond the bound", one_line("<link from='A' to='B'><point x='1000001' y='0'/></link>"),
         p + "Invalid attribute value 'x = 1000001'"},
        {"point beyond 32 bits", one_line("<link from='A' to='B'><point x='0' y='4294967296'/></link>"),
         p + "Invalid attribute value 'y = 4294967296'"},
        {"point beyond 64 bits",
         one_line("<link from='A' to='B'><point x=' 99999999999999999999999 ' y='0'/></link>"),
         p + "Invalid attribute value 'x = 99999999999999999999999'"},
        {"point under a place", in_city("<places><place name='P'><point x='-4' y='-1'/></place></places>"),
         p + "Invalid attribute value 'x = -4'"},
        {"third point of a link", one_line("<link from='A' to='B'>" + pt(1, 1) + pt(2, 2) + pt(3, -1) + "</link>"),
         p + "Invalid attribute value 'y = -1'"},
        {"unknown source", one_line("<link from='Z' to='B'/>"), p + "Unknown source 'Z'"},
        {"both unknown", one_line("<link from='Z' to='Y'/>"), p + "Unknown source 'Z'"},
        {"unknown destination", one_line("<link from='A' to='Y'/>"), p + "Unknown destination 'Y'"},
        {"link without to", one_line("<link from='A'/>"), p + "Mandatory attribute <to> missing"},
        {"place defined later", in_city("<lines><line name='L' type='bus'><link from='A' to='B'/></line></lines>"
                                        "<places><place name='A'/><place name='B'/></places>"),
         p + "Unknown source 'A'"},
        {"duplicate place", in_city("<places><place name='A'/><place name='A'/></places>"),
         p + "Name 'A' is already registered"},
        {"place repeats a station", in_city("<places><station name='A'/><place name='A'/></places>"),
         p + "Name 'A' is already registered"},
        {"link to itself", one_line("<link from='A' to='A' direction='undirected'/>"),
         p + "Unacceptable link: Line: 'L', src: 'A', dest: 'A'"},
        {"directed link to itself", one_line("<link from='B' to='B'/>"),
         p + "Unacceptable link: Line: 'L', src: 'B', dest: 'B'"},
        {"ring", one_line("<link from='A' to='B' direction='undirected'/><link from='B' to='C' direction='undirected'/>"
                          "<link from='C' to='A' direction='undirected'/>"),
         p + "Unacceptable link: Line: 'L', src: 'C', dest: 'A'"},
        {"place visited twice", one_line("<link from='A' to='B' direction='undirected'/>"
                                         "<link from='B' to='C' direction='undirected'/>"
                                         "<link from='C' to='D' direction='undirected'/>"
                                         "<link from='D' to='B' direction='undirected'/>"),
         p + "Unacceptable link: Line: 'L', src: 'D', dest: 'B'"},
        {"links that do not join", one_line("<link from='A' to='B' direction='undirected'/>"
                                            "<link from='C' to='D' direction='undirected'/>"),
         p + "Unacceptable link: Line: 'L', src: 'C', dest: 'D'"},
    };
    for (const error_row& r : rows) {
        temp_folder dir;
        const auto file = dir.write("map.xml", "<?xml version='1.0'?>\n" + r.map);
        // Lets places also contain depot, which has no processor, so the "allowed but no
        // processor" row gives code 3 rather than an unknown subnode.
        const auto result = load_map(file, nullptr, [](CITY_PARSER& parser) {
            parser.register_allowed_subnode("places", "depot");
        });
        // Every row's document parses, so the failure always comes from processing.
        EXPECT_TRUE(result.can_process) << r.what;
        EXPECT_TRUE(result.has_error) << r.what;
        EXPECT_EQ(result.message, r.message) << r.what;
    }
}

// A directory named like a map cannot be read. The base name appears twice, once as the prefix and
// once in the slot.
TEST(Loader, UnreadableFileIsCode17WithItsBaseNameTwice) {
    temp_folder dir;
    std::filesystem::create_directory(dir.path() / "folder.xml");
    auto r = load_map((dir.path() / "folder.xml").string());
    EXPECT_FALSE(r.can_process);
    EXPECT_EQ(r.error_code, 17);
    EXPECT_EQ(r.message, "folder.xml: File 'folder.xml' cannot be read");
    // The root user reads files whatever their mode, so the permission case runs only for other
    // users.
    if (::geteuid() != 0) {
        const auto file = dir.write("locked.xml", in_city(""));
        ::chmod(file.c_str(), 0);
        r = load_map(file);
        EXPECT_EQ(r.message, "locked.xml: File 'locked.xml' cannot be read");
    }
}

TEST(Loader, DocumentsThatCannotBeProcessed) {
    temp_folder dir;
    // Not well-formed: code 0 and the XML reader's description.
    auto r = load_map(dir.write("bad.xml", "<city name='T'>\n<places>\n</city>"));
    EXPECT_FALSE(r.can_process);
    EXPECT_TRUE(r.has_error);
    EXPECT_EQ(r.error_code, 0);
    // The reader's text carries the line and column of the mismatched closing tag.
    EXPECT_EQ(r.message, "Line 3, column 3: mismatched tag");
    // Roots without a processor, or another element of the format: no
    // error recorded, the caller shows its own text.
    for (const char* root : {"<City name='T'/>", "<town name='T'/>",
                             "<places><place name='A'/></places>",
                             "<place name='A'><point x='1' y='1'/></place>",
                             "<lines><line name='L' type='bus'/></lines>"}) {
        // Each root overwrites the same file. "City" with a capital counts as a root without a
        // processor.
        r = load_map(dir.write("root.xml", root));
        EXPECT_FALSE(r.can_process) << root;
        EXPECT_FALSE(r.has_error) << root;
        EXPECT_EQ(r.city, nullptr) << root;
    }
}

// The duplicate A stops processing at once. The second A's description never reaches the first A,
// B and the line after it are never created, and the city built so far is still returned.
TEST(Loader, FirstErrorStopsEverything) {
    temp_folder dir;
    const auto r = load_map(dir.write(
        "m.xml", in_city("<places><place name='A'/><place name='A'><description>x</description></place>"
                         "<place name='B'/></places><lines><line name='L' type='bus'/></lines>")));
    ASSERT_NE(r.city, nullptr);
    EXPECT_TRUE(r.city->has_place("A"));
    EXPECT_FALSE(r.city->places().item("A")->has_description());
    EXPECT_FALSE(r.city->has_place("B"));
    EXPECT_EQ(r.city->lines().count(), 0u);
}

TEST(Loader, PlacesLinesLinksAndDescriptions) {
    temp_folder dir;
    const auto r = load_map(dir.write(
        "m.xml",
        "<city name='Harbor'>"
        "<places>"
        "<place name='A'><point x='5' y='5'/><description>\n  Old  quay \n\n   fish market\n</description></place>"
        "<station name='B'/><place name='C'/><place name='D'/><place name='E'> stray text </place>"
        "</places>"
        "<lines>"
        "<line name='T' type='tram'>"
        "<link from='A' to='B' direction='undirected'>" + pt(100, 100) + pt(150, 120) + pt(200, 100) + "</link>"
        "<link from='B' to='C' direction='Undirected'>" + pt(200, 100) + "</link>"
        "</line>"
        "<line name='W' type='walking'><link from='D' to='E' direction='undirected'/></line>"
        "<line name='W' type='walking'><link from='E' to='D'/></line>"
        "<line name='Empty' type='metro'/>"
        "</lines></city>"));
    ASSERT_FALSE(r.has_error) << r.message;
    CITY& c = *r.city;
    EXPECT_EQ(c.name(), "Harbor");
    EXPECT_EQ(c.places().count(), 5u);
    EXPECT_TRUE(c.places().item("B")->is_station());
    PLACE* a = c.places().item("A");
    // Each line of the description is trimmed and blank lines are dropped, while inner double
    // spaces stay. E's stray text gives no description at all.
    EXPECT_EQ(a->description(), "Old  quay\nfish market");
    EXPECT_FALSE(c.places().item("E")->has_description());
    // The point directly under a place is read but not used.
    EXPECT_EQ(a->position()->x(), 100);
    // B is the end of the first link, so it takes that link's last point, (200, 100). The second
    // link has one point and moves nothing.
    EXPECT_EQ(c.places().item("B")->position()->x(), 200);
    // T adds two links and each W line adds one, so the second W still contributes its link.
    ASSERT_EQ(c.links().size(), 4u);
    LINK* first = c.links()[0];
    // The second link was written "Undirected" with a capital, which yields a directed link.
    EXPECT_FALSE(first->directed());
    ASSERT_NE(first->polypoints(), nullptr);
    EXPECT_EQ(first->polypoints()->size(), 3u);
    EXPECT_EQ((*first->polypoints())[1].y(), 120);
    // One point: the factory's polyline stays, nobody moves.
    EXPECT_TRUE(c.links()[1]->directed());
    EXPECT_EQ(c.links()[1]->polypoints(), nullptr);
    EXPECT_FALSE(c.places().item("C")->has_position());
    // The second line of a name takes the first one's entry.
    EXPECT_EQ(c.lines().count(), 3u);
    EXPECT_EQ(c.lines().item("W")->sw_to_ne_line().first_link(), c.links()[3]);
}

// Each row links A, B and C in turn into station X. The first end point sets X's position and each
// later one moves it to the midpoint: {100, 104, 108} gives 100, then 102, then 105, and the
// reverse order gives 108, 106, 103.
TEST(Loader, PositionsComeFromLinkEnds) {
    struct row {
        std::vector<int> end_xs;  // last points of links into X, in order
        int expected_x;
    };
    const std::vector<row> rows = {{{100, 103}, 101}, {{100, 104, 108}, 105}, {{108, 104, 100}, 103}};
    for (const row& r : rows) {
        std::string lines;
        const char* from[] = {"A", "B", "C"};
        for (std::size_t i = 0; i < r.end_xs.size(); ++i) {
            lines += "<line name='L" + std::to_string(i) + "' type='bus'><link from='" + from[i] + "' to='X'>" +
                     pt(10, 10) + pt(r.end_xs[i], 100) + "</link></line>";
        }
        temp_folder dir;
        const auto result = load_map(dir.write(
            "m.xml", in_city("<places><place name='A'/><place name='B'/><place name='C'/><station name='X'/></places>"
                             "<lines>" + lines + "</lines>")));
        ASSERT_FALSE(result.has_error) << result.message;
        EXPECT_EQ(result.city->places().item("X")->position()->x(), r.expected_x);
        EXPECT_EQ(result.city->places().item("X")->position()->y(), 100);
    }
}

// 2 * INT32_MAX fits in 64 bits, and halves truncate: (INT32_MAX - 1 + INT32_MAX) / 2 stays
// INT32_MAX - 1, and (-7 + 0) / 2 gives -3, not -4.
TEST(Loader, MidpointsNeverOverflow) {
    PLACE p("P");
    p.set_position(std::make_shared<COORDINATE>(INT32_MAX, INT32_MAX - 1));
    LINK_NODE_PROCESSOR::move_towards(p, COORDINATE(INT32_MAX, INT32_MAX));
    EXPECT_EQ(p.position()->x(), INT32_MAX);
    EXPECT_EQ(p.position()->y(), INT32_MAX - 1);
    p.set_position(std::make_shared<COORDINATE>(-7, 100));
    LINK_NODE_PROCESSOR::move_towards(p, COORDINATE(0, 103));
    EXPECT_EQ(p.position()->x(), -3);
    EXPECT_EQ(p.position()->y(), 101);
}

// processor() hands out a new copy on every call, reset and attached to the parser's factory.
// Lookup is case-sensitive. A copy does not count as registered, while the registry's own
// prototype does. An unknown name breaks a contract.
TEST(Loader, RegistryHandsOutFreshCopies) {
    CITY_FACTORY f;
    CITY_PARSER parser(&f);
    auto one = parser.processor("place");
    auto two = parser.processor("place");
    EXPECT_NE(one.get(), two.get());
    EXPECT_TRUE(one->is_reset());
    EXPECT_EQ(one->city_factory(), &f);
    EXPECT_FALSE(parser.has_processor("Place"));
    EXPECT_FALSE(parser.processor_registered(one.get()));
    EXPECT_TRUE(parser.processor_registered(NODE_PROCESSOR_REGISTRY::processor_registry().item("city").get()));
    EXPECT_THROW(parser.processor("nothing"), support::contract_violation);
    // A name without an entry in the allowed-child table accepts no child.
    EXPECT_TRUE(parser.processor("station")->allowed_subnode_types().empty());
    // Replacing a prototype: the new one handles the name from then on.
    auto point = std::make_shared<POINT_NODE_PROCESSOR>();
    point->make();
    parser.register_processor(point);
    EXPECT_EQ(NODE_PROCESSOR_REGISTRY::processor_registry().item("point"), point);
    // Registering the object that is now the prototype a second time is refused.
    EXPECT_THROW(parser.register_processor(point), support::contract_violation);
}

// A relative file name with set_working_directory moves the current directory to the map's folder
// as a canonical path. base_directory keeps that folder in lexically normal form. The test
// restores the old current directory at the end.
TEST(Loader, WorkingDirectoryMovesToTheMapAndAbsoluteNameIsKept) {
    temp_folder dir;
    std::filesystem::create_directory(dir.path() / "data");
    dir.write("data/m.xml", in_city("<places><place name='A'/></places>"));
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        CITY_FACTORY f;
        CITY_PARSER parser(&f);
        parser.set_file_name("data/m.xml");
        parser.set_working_directory();
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path() / "data"));
        parser.parse();
        ASSERT_TRUE(parser.can_process());
        parser.process();
        EXPECT_FALSE(parser.has_error());
        EXPECT_TRUE(parser.city()->has_place("A"));
        EXPECT_EQ(parser.base_directory(), (dir.path() / "data").lexically_normal().string());
    }
    std::filesystem::current_path(before);
}
