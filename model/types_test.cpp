/*
 * Tests the link type constants and their predicates. A table of valid types and near-miss texts
 * is checked against all four predicates, the constants are checked for their text and for being
 * single shared objects, and every predicate must fail its precondition on an empty type.
 */
#include "model/line_link_type_constants.hpp"
#include "model/link.hpp"
#include "model/line.hpp"
#include "support/contract_expect.hpp"

#include <gtest/gtest.h>

using nestseek::LINE_LINK_TYPE_CONSTANTS;
using types = nestseek::LINE_LINK_TYPE_CONSTANTS;

TEST(LinkTypes, PredicatesCompareByValueAndCaseSensitively) {
    // Each row gives the expected answer of the four predicates. Variants that differ only by
    // case, by a leading or trailing space or by a plural must all be rejected.
    const struct {
        const char* type;
        bool valid, public_transport, bus, walking;
    } cases[] = {
        {"rail", true, true, false, false},     {"bus", true, true, true, false},
        {"metro", true, true, false, false},    {"tram", true, true, false, false},
        {"street", true, false, false, false},  {"taxi", true, false, false, false},
        {"walking", true, false, false, true},  {"Bus", false, false, false, false},
        {"bus ", false, false, false, false},   {"trams", false, false, false, false},
        {"foot", false, false, false, false},   {" tram", false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(types::is_valid_type(c.type), c.valid) << c.type;
        EXPECT_EQ(types::is_public_transport(c.type), c.public_transport) << c.type;
        EXPECT_EQ(types::is_bus(c.type), c.bus) << c.type;
        EXPECT_EQ(types::is_walking(c.type), c.walking) << c.type;
    }
}

TEST(LinkTypes, ConstantsAreTheSevenTextsSharedByEveryHeir) {
    EXPECT_EQ(types::rail_type(), "rail");
    EXPECT_EQ(types::bus_type(), "bus");
    EXPECT_EQ(types::metro_type(), "metro");
    EXPECT_EQ(types::tram_type(), "tram");
    EXPECT_EQ(types::street_type(), "street");
    EXPECT_EQ(types::taxi_type(), "taxi");
    EXPECT_EQ(types::walking_type(), "walking");
    // Comparing addresses checks that LINK and LINE reach the same constant object, not merely
    // equal text.
    EXPECT_EQ(&nestseek::LINK::tram_type(), &nestseek::LINE::tram_type());
    EXPECT_EQ(&types::tram_type(), &types::tram_type());
}

TEST(LinkTypes, EmptyTypeFailsEveryPredicate) {
    using support::testing::expect_precondition;
    // Each predicate must fail the a_type_not_empty precondition on an empty text instead of
    // returning false.
    expect_precondition([] { types::is_valid_type(""); }, "a_type_not_empty");
    expect_precondition([] { types::is_walking(""); }, "a_type_not_empty");
    expect_precondition([] { types::is_bus(""); }, "a_type_not_empty");
    expect_precondition([] { types::is_public_transport(""); }, "a_type_not_empty");
}
