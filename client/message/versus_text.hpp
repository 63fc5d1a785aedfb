// The texts that two "Versus" clients send each other through the relay.
// Each begins with a fixed prefix, so none can be taken for a role name,
// "Halleluja", "Down" or "Gone". Every text after the set-up names the
// game it belongs to; numbers are whole, written without sign or blanks.
//   "Join: <ticket>"                                   the Nestseekers ask for a game
//   "Setup: <game> <ticket> <map file> <Nestseekers> <seed>"
//                                                      the agent's answer to that ticket
//   "Move: <game> <round> <player> <place name>"       one move of a player
//   "Leave: <game> <role>"                             the sender leaves the game
//   "Here? <game> <probe>"                             is the other player still there?
//   "Here: <game> <probe>"                             it is
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nestseek::versus {

inline constexpr const char* join_prefix = "Join: ";
inline constexpr const char* setup_prefix = "Setup: ";
inline constexpr const char* move_prefix = "Move: ";
inline constexpr const char* leave_prefix = "Leave: ";
inline constexpr const char* probe_prefix = "Here? ";
inline constexpr const char* answer_prefix = "Here: ";
// Longer place names are not taken from the network.
inline constexpr std::size_t max_place_name = 200;
// Rounds and players a move may name at all (the game decides the rest).
inline constexpr int max_round = 1000;
inline constexpr int max_player = 9;

// Game numbers, tickets and probes: 1 to 2^32 - 1.
using number = std::uint32_t;

std::string join_text(number a_ticket);
// The ticket of a join.
std::optional<number> read_join(const std::string& a_text);

struct setup {
    number game = 0;
    number ticket = 0;
    std::string map_file;
    int seekers = 0;
    std::uint32_t seed = 0;
    bool operator==(const setup&) const = default;
};

std::string setup_text(const setup& a_setup);
// The game and the ticket a set-up text begins with, whatever follows:
// whom it answers.
struct setup_head {
    number game = 0;
    number ticket = 0;
    bool operator==(const setup_head&) const = default;
};
std::optional<setup_head> read_setup_head(const std::string& a_text);
// Only a map of `known_maps`, 1 to 8 Nestseekers and a whole seed; nothing else.
std::optional<setup> read_setup(const std::string& a_text, const std::vector<std::string>& known_maps);

struct move {
    number game = 0;
    int round = 0;
    int player = 0;
    std::string place;
    bool operator==(const move&) const = default;
};

std::string move_text(const move& a_move);
std::optional<move> read_move(const std::string& a_text);

std::string leave_text(number a_game, const std::string& a_role);
// The game that the sender leaves.
std::optional<number> read_leave(const std::string& a_text);

struct probe {
    number game = 0;
    number serial = 0;
    bool operator==(const probe&) const = default;
};

std::string probe_text(const probe& a_probe);
std::optional<probe> read_probe(const std::string& a_text);
std::string answer_text(const probe& a_probe);
std::optional<probe> read_answer(const std::string& a_text);

}  // namespace nestseek::versus
