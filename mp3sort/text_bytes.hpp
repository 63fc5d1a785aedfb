// Byte-string helpers of the sorter: 1-based substrings that are never
// clipped, code page 1252 to UTF-8, and turning tag text into a single
// safe path component.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tunesift {

// Characters a to b (1-based, inclusive); empty when a < 1, b < a or b is
// past the end.
std::string substring(std::string_view s, long a, long b);

// 1-based position of the first occurrence, 0 when absent.
long position_of(std::string_view s, std::string_view what);

bool contains(std::string_view s, std::string_view what);

// Code page 1252 bytes as UTF-8 (the five unassigned bytes become the C1
// control characters of the same number).
std::string cp1252_to_utf8(std::string_view bytes);

// Only A-Z are lowered; every other byte stays.
std::string ascii_lower(std::string_view s);

inline constexpr std::size_t max_component_bytes = 255;

// One path component that cannot leave its directory: "/" becomes "_",
// "." and ".." alone become "_" and "__", and a name longer than 255
// bytes is cut at a character boundary (an ".mp3" ending is kept).
std::string safe_component(std::string_view name);

// The name with " (k)" before its ".mp3" ending (or at its end), still
// at most 255 bytes; k = 1 gives the name itself.
std::string numbered_component(std::string_view safe_name, int k);

// "%g" of the value, with "-0" written as 0.
std::string format_size(double value);

}  // namespace tunesift
