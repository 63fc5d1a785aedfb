// Brains: the computer's choice by distance, the human's click.
#include "game/brain.hpp"

#include "game/test_support.hpp"
#include "support/contract_expect.hpp"

#include <climits>
#include <cmath>

namespace nestseek_test {
namespace {

using support::testing::expect_precondition;

// The player stands at O (0, 0); R is the reference place. Each case gives
// the far ends' positions; the moves are bus links O-Pi in that order.
struct bot_case {
    // Used as the test's suffix and as its printed parameter.
    const char* name;
    // True runs the estate agent chooser; false runs the Nestseeker chooser.
    bool agent;
    std::vector<std::pair<int, int>> far_ends;
    std::pair<int, int> reference;
    // Index into far_ends of the move that should be chosen.
    std::size_t expected;
};

// googletest calls this to print a case, so failures show the case name instead of raw bytes.
void PrintTo(const bot_case& c, std::ostream* os) { *os << c.name; }

class bot_choice : public ::testing::TestWithParam<bot_case> {};

TEST_P(bot_choice, picks_by_distance_ties_keep_the_first) {
    const bot_case& t = GetParam();
    city_builder c;
    PLACE* o = c.place("O");
    PLACE* r = c.place("R", t.reference.first, t.reference.second);
    std::vector<MOVE> moves;
    for (std::size_t i = 0; i < t.far_ends.size(); ++i) {
        const std::string n = "P" + std::to_string(i);
        c.place(n, t.far_ends[i].first, t.far_ends[i].second);
        // Moves are pushed in far_ends order, so move i leads to Pi and expected indexes both
        // lists alike.
        moves.emplace_back(c.single("bus", "O", n));
    }
    BOT bot;
    if (t.agent) {
        bot.choose_estate_agent_move(moves, o, r);
    } else {
        bot.choose_nestseeker_move(moves, o, r);
    }
    ASSERT_TRUE(bot.chosen_move().has_value());
    EXPECT_TRUE(bot.chosen_move()->same_as(moves[t.expected]));
}

// Seeker cases: distances 4, 2, 2 pick index 1; on the agent's place, distances about 5.66, 0, 0
// pick index 1. In agent_far_beyond_int_range the first far end is 2^31 away and the second is
// sqrt(2)*(2^32-1) away, so index 1 wins. Values near the 32-bit limits check the 64-bit
// differences.
INSTANTIATE_TEST_SUITE_P(
    table, bot_choice,
    ::testing::Values(
        // distances 5, 9, 9 from R at the origin's side
        bot_case{"agent_farthest_first_of_ties", true, {{3, 4}, {9, 0}, {0, 9}}, {0, 0}, 1},
        bot_case{"agent_all_back_to_reference", true, {{7, 7}, {7, 7}}, {7, 7}, 0},
        bot_case{"seeker_nearest_first_of_ties", false, {{4, 0}, {2, 0}, {0, 2}}, {0, 0}, 1},
        bot_case{"seeker_onto_agent_first", false, {{5, 5}, {1, 1}, {1, 1}}, {1, 1}, 1},
        bot_case{"seeker_far_beyond_int_range", false, {{2000000000, 2000000000}, {-2000000000, -2000000000}},
                 {-2000000000, -2000000000}, 1},
        bot_case{"agent_far_beyond_int_range", true, {{-2147483647 - 1, 0}, {2147483647, 2147483647}},
                 {-2147483647 - 1, -2147483647 - 1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// B is nearer and A farther, yet both choosers take move 0 when there is no reference.
TEST(bot_choice_void, without_a_reference_the_first_move) {
    city_builder c;
    PLACE* o = c.place("O");
    c.place("A", 100, 0);
    c.place("B", 1, 0);
    std::vector<MOVE> moves{MOVE(c.single("bus", "O", "A")), MOVE(c.single("bus", "O", "B"))};
    BOT bot;
    bot.choose_estate_agent_move(moves, o, nullptr);
    EXPECT_TRUE(bot.chosen_move()->same_as(moves[0]));
    bot.choose_nestseeker_move(moves, o, nullptr);
    EXPECT_TRUE(bot.chosen_move()->same_as(moves[0]));
    // An empty list and a null location must each fail the named precondition before any choice.
    expect_precondition([&] { bot.choose_nestseeker_move({}, o, nullptr); }, "possible_moves_not_empty");
    expect_precondition([&] { bot.choose_estate_agent_move(moves, nullptr, nullptr); }, "my_location_exists");
}

TEST(distance, exact_and_without_overflow) {
    city_builder c;
    PLACE* a = c.place("A", 3, 4);
    PLACE* b = c.place("B", 0, 0);
    PLACE* far1 = c.place("F1", -2147483647 - 1, -2147483647 - 1);
    PLACE* far2 = c.place("F2", 2147483647, 2147483647);
    EXPECT_DOUBLE_EQ(BRAIN::calculate_distance(*a, *b), 5.0);
    EXPECT_DOUBLE_EQ(BRAIN::calculate_distance(*b, *a), 5.0);
    // Opposite extreme corners differ by 2^32-1 on each axis, so the result is sqrt(2) times that.
    EXPECT_DOUBLE_EQ(BRAIN::calculate_distance(*far1, *far2), std::sqrt(2.0) * 4294967295.0);
    EXPECT_GT(BRAIN::calculate_distance(*far1, *b), 0.0);
}

class human_choice : public ::testing::Test {
protected:
    human_choice() {
        o = c.place("O");
        c.place("A");
        c.place("B");
        // A is reached twice, by tram at index 0 and by bus at index 2; B is reached at index 1.
        moves = {MOVE(c.single("tram", "O", "A")), MOVE(c.single("bus", "O", "B")), MOVE(c.single("bus", "O", "A"))};
    }
    city_builder c;
    PLACE* o;
    std::vector<MOVE> moves;
    HUMAN human;
};

TEST_F(human_choice, a_place_of_the_same_name_counts_and_the_last_match_wins) {
    // A place from a separate city builder, sharing only the name "A".
    city_builder other("Other");
    PLACE* twin = other.place("A");
    human.set_selected_place(twin);
    human.choose_nestseeker_move(moves, o, nullptr);
    ASSERT_TRUE(human.chosen_move().has_value());
    // The name matches both index 0 and index 2; the later one wins.
    EXPECT_TRUE(human.chosen_move()->same_as(moves[2]));
    EXPECT_EQ(human.selected_place(), nullptr);
}

TEST_F(human_choice, an_unreachable_click_is_used_up) {
    // Selecting the player's own place matches no far end, so no move is chosen, yet the click is
    // still cleared.
    human.set_selected_place(o);
    human.choose_estate_agent_move(moves, o, nullptr);
    EXPECT_FALSE(human.chosen_move().has_value());
    EXPECT_EQ(human.selected_place(), nullptr);
}

TEST_F(human_choice, no_click_no_move) {
    human.set_selected_place(c.at("B"));
    human.choose_estate_agent_move(moves, o, nullptr);
    EXPECT_TRUE(human.chosen_move()->same_as(moves[1]));
    // The first call used up the click, so this one has none and leaves no move.
    human.choose_estate_agent_move(moves, o, nullptr);
    EXPECT_FALSE(human.chosen_move().has_value());
}

TEST(brain_names, the_first_three_letters_tell_the_kind) {
    BOT bot;
    HUMAN human;
    EXPECT_EQ(bot.class_name(), "BOT");
    // The full name is longer, but only its first three letters decide the kind.
    EXPECT_EQ(human.class_name(), "HUMAN");
    EXPECT_TRUE(bot.is_computer());
    EXPECT_FALSE(bot.is_human());
    EXPECT_TRUE(human.is_human());
    EXPECT_FALSE(human.is_computer());
}

}  // namespace
}  // namespace nestseek_test
