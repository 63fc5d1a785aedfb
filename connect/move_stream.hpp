// The move stream: one MOVE per transmission in the general flavour of the
// object stream (kind byte 7, then blocks holding a textual type header and
// the object records, each block stored or zero-bit compressed).
#pragma once

#include "connect/move.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rowfall {

class RETRIEVE_FAILURE : public std::runtime_error {
public:
    explicit RETRIEVE_FAILURE(const std::string& text) : std::runtime_error(text) {}
};

namespace move_stream {

inline constexpr std::uint8_t general_kind = 7;
inline constexpr std::size_t block_buffer_size = 262144;
inline constexpr std::size_t block_header_size = 6;
inline constexpr std::uint8_t method_stored = 0;
inline constexpr std::uint8_t method_compressed = 1;
// Type numbering of this writer.
inline constexpr int type_count = 452;
inline constexpr int move_type_number = 438;
inline constexpr int move_data_size = 12;
// Longest header line the reader takes.
inline constexpr std::size_t max_line_length = 120;

struct BLOCK {
    std::uint8_t method = method_stored;
    std::uint8_t slack = 0;
    std::string payload;
};

// A zero byte becomes the bit 0, any other byte the bit 1 and its 8 bits;
// compressed only when the result plus the header is not longer.
BLOCK reduce(const std::string& content);
// The content of a block; a compressed payload may not decode to more than
// the block buffer.
std::string expand(const BLOCK& block);
// The 6 header bytes and the payload.
std::string block_bytes(const BLOCK& block);

// The object records of one MOVE (type header, count, record).
std::string move_content(const MOVE& move, std::uint32_t identity = 1);
// Kind byte and blocks, all in one buffer for a single send.
std::string transmission(const MOVE& move);

class BYTE_SOURCE {
public:
    virtual ~BYTE_SOURCE() = default;
    // Reads up to `size` bytes; 0 at the end of the stream.
    virtual std::size_t read_some(char* buffer, std::size_t size) = 0;
};

// Reads exactly one transmission and nothing after it.
MOVE read_move(BYTE_SOURCE& source);

}  // namespace move_stream
}  // namespace rowfall
