// The texts that two "Versus" clients send each other through the relay.
// Each begins with a fixed prefix, so none can be taken for a role name,
// "Halleluja", "Down" or "Gone". Every text after the set-up names the
// game it belongs to; numbers are whole, written without sign or blanks.
//   "Join: <ticket>"                                   the Nestseekers ask for a game
//   "Setup: <game> <ticket> <map file> <Nestseekers> <seed>"
//                                                      the agent's answer to that ticket
//   "Move: <game> <round> <player> <place name>"       one move of a player
//   "Leave: <game> <ticket> <reason> <role>"           the sender leaves the game, and why;
//                                                      game 0: a Nestseekers' window that has
//                                                      joined with <ticket> and has no set-up yet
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

// Why a window leaves a game before its end.
enum class leave_reason {
    unknown,   // a reason this window does not know
    differ,    // the two games differ
    new_game,  // its player started another game
    exit,      // its player closed Nestseek
    cancel,    // its player cancelled before the game ran there
    lost,      // it lost its connection to the game server
    told,      // it was told that the other window had left
    silent,    // the other window did not answer its "Here?"
    unable,    // the game could not start there
};

// The word for `a_reason` in a leave text, and back.
std::string reason_word(leave_reason a_reason);
leave_reason reason_of_word(const std::string& a_word);

struct leave {
    number game = 0;
    number ticket = 0;
    leave_reason reason = leave_reason::unknown;
    bool operator==(const leave&) const = default;
};

std::string leave_text(const leave& a_leave, const std::string& a_role);
// The game (or the join) that the sender leaves, and why.
std::optional<leave> read_leave(const std::string& a_text);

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
