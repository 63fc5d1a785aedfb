#include "client/message/versus_text.hpp"

#include <algorithm>
#include <charconv>

namespace nestseek::versus {
namespace {

bool starts_with(const std::string& s, const char* prefix, std::string& rest) {
    const std::string p(prefix);
    if (s.compare(0, p.size(), p) != 0) return false;
    rest = s.substr(p.size());
    return true;
}

// A whole decimal number, no sign, no blanks.
template <typename N>
std::optional<N> whole(const std::string& s) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    N value{};
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string join_text(const std::string& a_role) { return std::string(join_prefix) + a_role; }

bool is_join(const std::string& a_text) {
    std::string rest;
    return starts_with(a_text, join_prefix, rest);
}

std::string setup_text(const setup& a_setup) {
    return std::string(setup_prefix) + a_setup.map_file + " " + std::to_string(a_setup.seekers) + " " +
           std::to_string(a_setup.seed);
}

std::optional<setup> read_setup(const std::string& a_text, const std::vector<std::string>& known_maps) {
    std::string rest;
    if (!starts_with(a_text, setup_prefix, rest)) return std::nullopt;
    std::vector<std::string> words;
    std::size_t from = 0;
    for (;;) {
        const std::size_t blank = rest.find(' ', from);
        words.push_back(rest.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos) break;
        from = blank + 1;
    }
    if (words.size() != 3) return std::nullopt;
    if (std::find(known_maps.begin(), known_maps.end(), words[0]) == known_maps.end()) return std::nullopt;
    const auto seekers = whole<int>(words[1]);
    const auto seed = whole<std::uint32_t>(words[2]);
    if (!seekers || *seekers < 1 || *seekers > 8 || !seed) return std::nullopt;
    return setup{words[0], *seekers, *seed};
}

std::string move_text(const std::string& a_place_name) { return std::string(move_prefix) + a_place_name; }

std::optional<std::string> read_move(const std::string& a_text) {
    std::string rest;
    if (!starts_with(a_text, move_prefix, rest) || rest.empty() || rest.size() > max_place_name) return std::nullopt;
    return rest;
}

std::string leave_text(const std::string& a_role) { return std::string(leave_prefix) + a_role; }

bool is_leave(const std::string& a_text) {
    std::string rest;
    return starts_with(a_text, leave_prefix, rest);
}

}  // namespace nestseek::versus
