// Constants of the recoverable object stream (kind 14) and its framing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nestseek::protocol {

inline constexpr std::uint8_t recoverable_kind = 14;
inline constexpr std::uint8_t recoverable_kind_old = 12;  // type records without flags
inline constexpr std::size_t block_capacity = 262144;
// No stream we accept is longer than this, kind byte and block lengths included.
inline constexpr std::size_t stream_limit = 1024 * 1024;

inline constexpr std::int16_t body_overhead = 8;

// Kind codes (top byte of an attribute's type word).
enum kind_code : std::uint8_t {
    kind_boolean = 0x04,
    kind_character = 0x08,
    kind_integer_8 = 0x0C,
    kind_integer = 0x10,
    kind_integer_16 = 0x14,
    kind_real = 0x18,
    kind_wide_character = 0x1C,
    kind_double = 0x20,
    kind_integer_64 = 0x24,
    kind_bit = 0x28,
    kind_pointer = 0x40,
    kind_expanded = 0x80,
    kind_reference = 0xF8,
};

// Object flags (upper half of an object record's flags word).
inline constexpr std::uint32_t object_special = 0x01000000;
inline constexpr std::uint32_t object_special_of_references = 0x00800000;
inline constexpr std::uint32_t object_special_of_expanded = 0x00010000;
inline constexpr std::uint32_t object_tuple = 0x40000000;

// Type flags.
inline constexpr std::int32_t type_expanded = 0x0200;
inline constexpr std::int32_t type_basic = 0x0300;

inline constexpr std::int32_t pattern_of_characters = 0x08000000;
inline constexpr std::uint8_t identity_marker = 4;

}  // namespace nestseek::protocol
