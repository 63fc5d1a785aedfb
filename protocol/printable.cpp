/*
 * Copies at most `limit` bytes of `s`, keeping printable ASCII and writing each other byte as
 * \xHH, then marks a cut input with "...".
 */
#include "protocol/printable.hpp"

#include <cstdio>

namespace nestseek::protocol {

std::string printable(std::string_view s, std::size_t limit) {
    std::string out;
    const std::size_t n = s.size() < limit ? s.size() : limit;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            // Four characters and the terminator fit exactly, so snprintf never truncates.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (n < s.size()) out += "...";
    return out;
}

}  // namespace nestseek::protocol
