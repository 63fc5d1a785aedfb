/*
 * Writes and reads the one-line texts of the versus exchange, where each kind (join, setup, move,
 * leave, probe, answer) is a fixed prefix followed by fields separated by single blanks. Writers
 * join fields with one blank. Readers strip the prefix with starts_with, cut the expected number
 * of words with split, and check each field with whole, positive or in_range, returning nullopt on
 * any mismatch. read_setup first reads the game and ticket through read_setup_head, then checks
 * the map against known_maps. Leave reasons are turned into words and back through one table.
 */
#include "client/message/versus_text.hpp"

#include <algorithm>
#include <charconv>

namespace nestseek::versus {
namespace {

// rest is written only on a match. An s shorter than the prefix compares unequal, so it fails.
bool starts_with(const std::string& s, const char* prefix, std::string& rest) {
    const std::string p(prefix);
    if (s.compare(0, p.size(), p) != 0) return false;
    rest = s.substr(p.size());
    return true;
}

// A whole decimal number, no sign, no blanks.
template <typename N>
std::optional<N> whole(const std::string& s) {
    // The digit check runs before from_chars because from_chars would accept a leading minus for a
    // signed N. A value too large for N gives an error and nullopt.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    N value{};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Zero is refused: "0" gives nullopt, while "12" gives 12.
std::optional<number> positive(const std::string& s) {
    const std::optional<number> n = whole<number>(s);
    if (!n || *n == 0) return std::nullopt;
    return n;
}

// Bounds are inclusive: with most 8, "1" and "8" pass, but "0" and "9" fail.
std::optional<int> in_range(const std::string& s, int most) {
    const std::optional<int> n = whole<int>(s);
    if (!n || *n < 1 || *n > most) return std::nullopt;
    return n;
}

// The first `count` words of `s` separated by single blanks, and the rest
// after the blank that ends them (empty when the words end the text).
struct words {
    std::vector<std::string> first;
    std::optional<std::string> rest;
};

// With count 2, "3 7" gives first {"3","7"} and no rest, because the second find fails. "3 7 x"
// gives rest "x", and "3 7 " gives an empty rest. Text with fewer words than count returns early
// with rest unset. Two blanks in a row give an empty word.
words split(const std::string& s, std::size_t count) {
    words w;
    std::size_t from = 0;
    while (w.first.size() < count) {
        const std::size_t blank = s.find(' ', from);
        w.first.push_back(s.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos) return w;
        from = blank + 1;
    }
    w.rest = s.substr(from);
    return w;
}

std::string probe_like(const char* prefix, const probe& p) {
    return std::string(prefix) + std::to_string(p.game) + " " + std::to_string(p.serial);
}

// Exactly two words must follow the prefix. A trailing blank makes rest present, so the text
// fails.
std::optional<probe> read_probe_like(const char* prefix, const std::string& a_text) {
    std::string rest;
    if (!starts_with(a_text, prefix, rest)) return std::nullopt;
    const words w = split(rest, 2);
    if (w.first.size() != 2 || w.rest) return std::nullopt;
    const auto game = positive(w.first[0]);
    const auto serial = positive(w.first[1]);
    if (!game || !serial) return std::nullopt;
    return probe{*game, *serial};
}

}  // namespace

std::string join_text(number a_ticket) { return std::string(join_prefix) + std::to_string(a_ticket); }

// Everything after the prefix must be one positive number. Trailing blanks or text fail.
std::optional<number> read_join(const std::string& a_text) {
    std::string rest;
    if (!starts_with(a_text, join_prefix, rest)) return std::nullopt;
    return positive(rest);
}

std::string setup_text(const setup& a_setup) {
    return std::string(setup_prefix) + std::to_string(a_setup.game) + " " + std::to_string(a_setup.ticket) + " " +
           a_setup.map_file + " " + std::to_string(a_setup.seekers) + " " + std::to_string(a_setup.seed);
}

// Words after the ticket are not checked, so a setup with an unknown map or a bad seed still
// yields its head.
std::optional<setup_head> read_setup_head(const std::string& a_text) {
    std::string rest;
    if (!starts_with(a_text, setup_prefix, rest)) return std::nullopt;
    const words w = split(rest, 2);
    if (w.first.size() != 2) return std::nullopt;
    const auto game = positive(w.first[0]);
    const auto ticket = positive(w.first[1]);
    if (!game || !ticket) return std::nullopt;
    return setup_head{*game, *ticket};
}

std::optional<setup> read_setup(const std::string& a_text, const std::vector<std::string>& known_maps) {
    const std::optional<setup_head> head = read_setup_head(a_text);
    if (!head) return std::nullopt;
    // The prefix is known to be present because read_setup_head matched it. The map name is the
    // third word and must equal an entry of known_maps exactly.
    const words w = split(a_text.substr(std::string(setup_prefix).size()), 5);
    if (w.first.size() != 5 || w.rest) return std::nullopt;
    if (std::find(known_maps.begin(), known_maps.end(), w.first[2]) == known_maps.end()) return std::nullopt;
    const auto seekers = in_range(w.first[3], 8);
    // Unlike game and ticket, the seed may be zero. It must fit in std::uint32_t.
    const auto seed = whole<std::uint32_t>(w.first[4]);
    if (!seekers || !seed) return std::nullopt;
    return setup{head->game, head->ticket, w.first[2], *seekers, *seed};
}

std::string move_text(const move& a_move) {
    return std::string(move_prefix) + std::to_string(a_move.game) + " " + std::to_string(a_move.round) + " " +
           std::to_string(a_move.player) + " " + a_move.place;
}

std::optional<move> read_move(const std::string& a_text) {
    std::string rest;
    if (!starts_with(a_text, move_prefix, rest)) return std::nullopt;
    const words w = split(rest, 3);
    // The place is all text after the third blank, so it may contain blanks itself. It must be
    // non-empty and at most max_place_name characters long.
    if (!w.rest || w.rest->empty() || w.rest->size() > max_place_name) return std::nullopt;
    const auto game = positive(w.first[0]);
    const auto round = in_range(w.first[1], max_round);
    const auto player = in_range(w.first[2], max_player);
    if (!game || !round || !player) return std::nullopt;
    return move{*game, *round, *player, *w.rest};
}

namespace {

struct reason_name {
    leave_reason reason;
    const char* word;
};

// Each reason appears once, so reason_word and reason_of_word undo each other for these eight.
// leave_reason::unknown has no entry.
constexpr reason_name reason_names[] = {
    {leave_reason::differ, "differ"}, {leave_reason::new_game, "new"}, {leave_reason::exit, "exit"},
    {leave_reason::cancel, "cancel"}, {leave_reason::lost, "lost"},    {leave_reason::told, "told"},
    {leave_reason::silent, "silent"}, {leave_reason::unable, "unable"},
};

}  // namespace

// A reason missing from the table is written as "unknown", which reason_of_word reads back as
// leave_reason::unknown.
std::string reason_word(leave_reason a_reason) {
    for (const reason_name& r : reason_names)
        if (r.reason == a_reason) return r.word;
    return "unknown";
}

leave_reason reason_of_word(const std::string& a_word) {
    for (const reason_name& r : reason_names)
        if (a_word == r.word) return r.reason;
    return leave_reason::unknown;
}

// read_leave does not read the role that is appended last.
std::string leave_text(const leave& a_leave, const std::string& a_role) {
    return std::string(leave_prefix) + std::to_string(a_leave.game) + " " + std::to_string(a_leave.ticket) + " " +
           reason_word(a_leave.reason) + " " + a_role;
}

std::optional<leave> read_leave(const std::string& a_text) {
    std::string rest;
    if (!starts_with(a_text, leave_prefix, rest)) return std::nullopt;
    const words w = split(rest, 3);
    // The reason word is optional, and any words after it, such as the role, are ignored. An
    // unrecognised word gives leave_reason::unknown rather than a failure.
    if (w.first.size() < 2) return std::nullopt;
    const auto game = whole<number>(w.first[0]);
    const auto ticket = whole<number>(w.first[1]);
    // Some game, or the join of a window that has none yet.
    if (!game || !ticket || (*game == 0 && *ticket == 0)) return std::nullopt;
    const leave_reason reason = w.first.size() > 2 ? reason_of_word(w.first[2]) : leave_reason::unknown;
    return leave{*game, *ticket, reason};
}

// Probe and answer share one layout, game then serial, and differ only in their prefix.
std::string probe_text(const probe& a_probe) { return probe_like(probe_prefix, a_probe); }

std::optional<probe> read_probe(const std::string& a_text) { return read_probe_like(probe_prefix, a_text); }

std::string answer_text(const probe& a_probe) { return probe_like(answer_prefix, a_probe); }

std::optional<probe> read_answer(const std::string& a_text) { return read_probe_like(answer_prefix, a_text); }

}  // namespace nestseek::versus
