// The texts the relay and its clients agree on: the two role names, and
// the relay's own messages.
#pragma once

namespace nestseek::relay {

inline constexpr const char* agent_role = "Estate Agent";
inline constexpr const char* seeker_role = "Nestseeker";
// With `over`, to every registered client, at each registration once both
// roles were seen.
inline constexpr const char* halleluja = "Halleluja";
// Without `over`, to every client, when the relay ends.
inline constexpr const char* down = "Down";
// With `over` and the role of a registered client that has gone (left,
// closed, reset or dropped), to the clients of the other role.
inline constexpr const char* gone = "Gone";
// Without `over`, to a newcomer the relay refuses because every place is
// taken by a registered client; the relay closes the connection after it.
inline constexpr const char* full = "Full";

}  // namespace nestseek::relay
