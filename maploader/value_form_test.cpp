/*
 * Tests the value_form helpers declared with the node processor against tables of inputs and
 * expected answers. The tables cover which strings count as integer, real or boolean, how integer
 * values saturate at 64 bits, how reals are read, and how multi-line text is normalised. Each
 * failing row prints its input.
 */
#include "maploader/node_processor.hpp"

#include "support/contracts.hpp"

#include <gtest/gtest.h>

using namespace nestseek;

TEST(ValueForm, IntegerTest) {
    // A tab before or after a number, digits outside ASCII, a bare sign and hex all fail. An
    // over-long digit string still passes the form check.
    const std::vector<std::pair<std::string, bool>> rows = {
        {" -12 ", true}, {"+7", true}, {"0", true}, {"007", true}, {"99999999999999999999999", true},
        {"1 2", false}, {"1.5", false}, {"\t3", false}, {"-", false}, {"+", false}, {"", false},
        {"   ", false}, {"1e3", false}, {"3\t", false}, {"--1", false}, {"0x10", false}, {"١٢", false},
    };
    for (const auto& [value, expected] : rows) EXPECT_EQ(value_form::is_integer(value), expected) << value;
}

// Out-of-range values clamp to INT64_MAX or INT64_MIN instead of wrapping. Input that is not in
// integer form throws a contract violation.
TEST(ValueForm, IntegerValuesSaturateBeyond64Bits) {
    EXPECT_EQ(value_form::integer_value(" -12 "), -12);
    EXPECT_EQ(value_form::integer_value("+0042"), 42);
    EXPECT_EQ(value_form::integer_value("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(value_form::integer_value("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(value_form::integer_value("-99999999999999999999"), INT64_MIN);
    EXPECT_THROW(value_form::integer_value("1.5"), support::contract_violation);
}

TEST(ValueForm, RealTestAndValue) {
    // An exponent needs digits before it. nan, inf, hex floats and a comma as the decimal mark are
    // refused.
    const std::vector<std::pair<std::string, bool>> rows = {
        {"2.5", true}, {" -2.5 ", true}, {"1e3", true}, {".5", true}, {"+3", true}, {"1.5e-2", true},
        {"abc", false}, {"nan", false}, {"inf", false}, {"1.2.3", false}, {"", false}, {"1,5", false},
        {"0x1p3", false}, {"e5", false},
    };
    for (const auto& [value, expected] : rows) EXPECT_EQ(value_form::is_real(value), expected) << value;
    EXPECT_DOUBLE_EQ(value_form::real_value("3"), 3.0);
    EXPECT_DOUBLE_EQ(value_form::real_value(" 3 "), 3.0);
    EXPECT_DOUBLE_EQ(value_form::real_value("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(value_form::real_value("-1e3"), -1000.0);
}

TEST(ValueForm, BooleanTest) {
    // Trimmed and case-insensitive; "yes" and "1" are not booleans.
    const std::vector<std::pair<std::string, bool>> rows = {
        {" TRUE ", true}, {"false", true}, {"True", true}, {"yes", false}, {"1", false}, {"", false},
    };
    for (const auto& [value, expected] : rows) EXPECT_EQ(value_form::is_boolean(value), expected) << value;
}

TEST(ValueForm, TextNormalisation) {
    // Tabs and carriage returns are trimmed from each line, and inner runs of spaces are kept.
    // All-blank input gives the empty string.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"  a  \n\n b", "a\nb"},
        {"\n\t first line \r\n   second\t\n  ", "first line\nsecond"},
        {" \n \t \n", ""},
        {"", ""},
        {"one", "one"},
        {"x  y", "x  y"},
    };
    for (const auto& [text, expected] : rows) EXPECT_EQ(value_form::normalised_text(text), expected);
}
