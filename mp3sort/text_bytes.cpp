/*
 * Turns tag bytes into file-name text: 1-based substring and search, a code page 1252 to UTF-8
 * converter that maps each byte to one code point and encodes it, ASCII-only lowering, and path
 * component cleanup. safe_component and numbered_component share cut_at_boundary and
 * has_mp3_ending, so a shortened name keeps whole UTF-8 characters and its ".mp3" ending in any
 * letter case. numbered_component does no cleanup of its own, so its input should come from
 * safe_component.
 */
#include "mp3sort/text_bytes.hpp"

#include <cmath>
#include <cstdio>

namespace tunesift {

std::string substring(std::string_view s, long a, long b) {
    long length = static_cast<long>(s.size());
    // For example, with "abcde": (3,5) gives "cde", while (4,6) gives "" because 6 is past the
    // end.
    if (a < 1 || b < a || b > length) return {};
    // Converts to a zero-based start a - 1 and a count of b - a + 1.
    return std::string(s.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)));
}

long position_of(std::string_view s, std::string_view what) {
    std::size_t at = s.find(what);
    // Adding one keeps a hit from ever returning 0; an empty `what` is found at position 1.
    return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

namespace {

// 0x80 to 0x9F; the unassigned ones keep their own number.
const char16_t high_block[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Encodes only code points below 0x10000, in one to three bytes, which covers every value
// cp1252_to_utf8 passes in. For example, 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool has_mp3_ending(std::string_view name) {
    if (name.size() < 4) return false;
    // Lowers only the last four bytes, so ".MP3" and ".Mp3" count too.
    return ascii_lower(name.substr(name.size() - 4)) == ".mp3";
}

// Longest prefix of at most `limit` bytes that does not split a UTF-8
// sequence.
std::string_view cut_at_boundary(std::string_view s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t end = limit;
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
    // Steps back over at most three continuation bytes from the first byte past the cut, so the
    // cut falls before a lead byte. For example, with two-byte characters from byte 0 and a limit
    // of 251, byte 251 is a continuation, so end becomes 250.
    for (int steps = 0; steps < 3 && end > 0 && continuation(end); ++steps) --end;
    // Still on a continuation byte after three steps, or at the start, means the bytes are not
    // UTF-8 there.
    if (continuation(end)) end = limit;  // not UTF-8 there: cut the bytes
    return s.substr(0, end);
}

}  // namespace

std::string cp1252_to_utf8(std::string_view bytes) {
    std::string out;
    // Two bytes per input byte is only a first guess; bytes that map to U+20xx need three, and the
    // string grows as needed.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        unsigned code = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F differ from Latin-1; every other byte, NUL included, is its own code
        // point.
        if (code >= 0x80 && code < 0xA0) code = high_block[code - 0x80];
        append_utf8(out, code);
    }
    return out;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string safe_component(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '/') c = '_';
    // Only a name that is exactly "." or ".." is replaced; "..." and "../x" (after slash
    // replacement) stay as they are.
    if (out == ".") return "_";
    if (out == "..") return "__";
    if (out.size() <= max_component_bytes) return out;
    // For example, 300 'a' + ".mp3" (304 bytes) keeps 251 bytes of stem, then ".mp3", for 255 in
    // total.
    if (has_mp3_ending(out)) {
        std::string ending = out.substr(out.size() - 4);
        std::string_view stem = std::string_view(out).substr(0, out.size() - 4);
        return std::string(cut_at_boundary(stem, max_component_bytes - 4)) + ending;
    }
    return std::string(cut_at_boundary(out, max_component_bytes));
}

std::string numbered_component(std::string_view safe_name, int k) {
    if (k <= 1) return std::string(safe_name);
    std::string mark = " (" + std::to_string(k) + ")";
    std::string_view stem = safe_name;
    std::string ending;
    if (has_mp3_ending(safe_name)) {
        stem = safe_name.substr(0, safe_name.size() - 4);
        ending = std::string(safe_name.substr(safe_name.size() - 4));
    }
    // The stem gets 255 bytes minus the ending and the mark. For example, a 255-byte ".mp3" name
    // with k = 12 has the mark " (12)" of 5 bytes, so 246 stem bytes remain and the result is
    // again 255 bytes.
    return std::string(cut_at_boundary(stem, max_component_bytes - ending.size() - mark.size())) + mark + ending;
}

std::string format_size(double value) {
    // -0.0 == 0.0 holds, so the assignment replaces a negative zero with a positive one, which
    // "%g" prints without a sign.
    if (value == 0.0) value = 0.0;  // no "-0"
    char text[64];
    // "%g" keeps six significant digits, so for example 1234567 comes out as "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace tunesift
