/*
 * Tests the error state through error_state, a subclass that opens up the protected file-name
 * setter and the invariant check. The tests cover the text of every parse code, the filling of
 * markers in order with trimmed slot values and a base-name prefix, and which set_error calls
 * break a contract.
 */
#include "maploader/error_constants.hpp"

#include "support/contracts.hpp"

#include <gtest/gtest.h>

using namespace nestseek;

namespace {

class error_state : public PARSE_ERROR_CONSTANTS {
public:
    void name_file(const std::string& n) { set_error_file_name(n); }
    void check() const { check_error_invariant(); }
};

}  // namespace

TEST(ErrorConstants, EveryCodeHasItsText) {
    const std::vector<std::string> texts = {
        "Unknown subnode <$>", "Mandatory attribute <$> missing", "Unknown node processor '$'",
        "Wrong attribute type <$>", "Wrong property value '$'", "Incorrect property <$>", "Unknown source '$'",
        "Unknown destination '$'", "Unknown line '$'", "Missing line", "Name '$' is already registered",
        "Unacceptable link: Line: '$', src: '$', dest: '$'", "Invalid option '$'", "Unknown station '$'",
        "Unknown route type '$'", "Wrong color value ($)", "File '$' cannot be read", "Invalid file name '$'",
        "No or invalid point", "Invalid parent node <$>", "Invalid attribute value '$'", "Unknown error",
        "Unknown error", "Unknown error", "Not enough points defined for link", "Mandatory subnode <$> missing"};
    error_state e;
    // Codes 27 and 1000 fall past the table, while code 0 breaks the strictly-positive
    // precondition.
    for (int code = 1; code <= 26; ++code) EXPECT_EQ(e.error_text(code), texts[code - 1]) << code;
    EXPECT_EQ(e.error_text(27), "Unknown error");
    EXPECT_EQ(e.error_text(1000), "Unknown error");
    EXPECT_THROW(e.error_text(0), support::contract_violation);
    EXPECT_EQ(PARSE_ERROR_CONSTANTS::unacceptable_link, 12);
    EXPECT_EQ(PARSE_ERROR_CONSTANTS::mandatory_subnode_missing, 26);
}

TEST(ErrorConstants, MessagesFillMarkersInOrder) {
    // One case: the code, its slot values, an optional file name (null for none) and the full
    // expected message.
    struct row {
        int code;
        std::vector<std::string> slots;
        const char* file;
        std::string message;
    };
    // The rows show several rules. The "  name \t" slot is trimmed. "$x$" and "a$b.xml" are not
    // scanned for markers. Code 10 has no marker and takes an empty array. Extra slots, as for
    // code 3, are ignored.
    const std::vector<row> rows = {
        {11, {"Market"}, nullptr, "Name 'Market' is already registered"},
        {11, {"Market"}, "/maps/data/harbor.xml", "harbor.xml: Name 'Market' is already registered"},
        {3, {"tower", "places"}, nullptr, "Unknown node processor 'tower'"},
        {2, {"  name \t"}, nullptr, "Mandatory attribute <name> missing"},
        {12, {"Tram 4", "A", "B"}, "m.xml", "m.xml: Unacceptable link: Line: 'Tram 4', src: 'A', dest: 'B'"},
        {16, {"256"}, nullptr, "Wrong color value (256)"},
        {25, {"polygon"}, "dir/m.xml", "m.xml: Not enough points defined for link"},
        {10, {}, nullptr, "Missing line"},
        {1, {"$x$", "city"}, "a$b.xml", "a$b.xml: Unknown subnode <$x$>"},
        {23, {}, nullptr, "Unknown error"},
    };
    for (const row& r : rows) {
        // Each row gets a fresh state so that a file name set by an earlier row cannot carry over.
        error_state e;
        if (r.file) e.name_file(r.file);
        e.set_error(r.code, make_slots(r.slots));
        EXPECT_TRUE(e.has_error());
        EXPECT_EQ(e.error_description(), r.message);
        EXPECT_NO_THROW(e.check());
    }
}

TEST(ErrorConstants, SlotArrayIsKeptAndCompletenessChecked) {
    error_state e;
    EXPECT_FALSE(e.has_error());
    // Refused in order: no error to describe, code 2 without its one slot, code 12 with two of its
    // three slots, a negative code, code 0 with a slot, and a null array.
    EXPECT_THROW(e.error_description(), support::contract_violation);
    EXPECT_THROW(e.set_error(2, make_slots()), support::contract_violation);
    EXPECT_THROW(e.set_error(12, make_slots({"a", "b"})), support::contract_violation);
    EXPECT_THROW(e.set_error(-1, make_slots()), support::contract_violation);
    EXPECT_THROW(e.set_error(0, make_slots({"x"})), support::contract_violation);
    EXPECT_THROW(e.set_error(2, nullptr), support::contract_violation);
    slot_array s = make_slots({"x"});
    e.set_error(2, s);
    // The same pointer comes back, so the array was kept rather than copied.
    EXPECT_EQ(e.slots(), s);
    EXPECT_EQ(e.error_code(), 2);
    // Code 0 with empty slots clears has_error without a reset, but only reset_error nulls the
    // slots.
    e.set_error(0, make_slots());
    EXPECT_FALSE(e.has_error());
    e.set_error(10, make_slots());
    e.reset_error();
    EXPECT_EQ(e.error_code(), 0);
    EXPECT_EQ(e.slots(), nullptr);
    EXPECT_EQ(ERROR_CONSTANTS::slot_count("a $ b $ c"), 2);
    EXPECT_EQ(ERROR_CONSTANTS::slot_character(), '$');
}
