// The texts that two "Versus" clients send each other through the relay.
// Each begins with a fixed prefix, so none can be taken for a role name,
// "Halleluja" or "Down":
//   "Join: <role>"                            the Nestseekers ask for the game
//   "Setup: <map file> <Nestseekers> <seed>"  the agent's game, once
//   "Move: <place name>"                      one move of a player
//   "Leave: <role>"                           the sender is going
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
// Longer place names are not taken from the network.
inline constexpr std::size_t max_place_name = 200;

struct setup {
    std::string map_file;
    int seekers = 0;
    std::uint32_t seed = 0;
    bool operator==(const setup&) const = default;
};

std::string join_text(const std::string& a_role);
bool is_join(const std::string& a_text);

std::string setup_text(const setup& a_setup);
// Only a map of `known_maps`, 1 to 8 Nestseekers and a whole seed; nothing else.
std::optional<setup> read_setup(const std::string& a_text, const std::vector<std::string>& known_maps);

std::string move_text(const std::string& a_place_name);
// The place name of a move text.
std::optional<std::string> read_move(const std::string& a_text);

std::string leave_text(const std::string& a_role);
bool is_leave(const std::string& a_text);

}  // namespace nestseek::versus
