// Writing the recoverable object stream: the block framing (block_writer,
// also used to put together streams by hand) and the store of a MESSAGE
// graph.
#pragma once

#include "protocol/message.hpp"
#include "protocol/stream_format.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nestseek::protocol {

// Values go into blocks of at most block_capacity payload bytes; a value
// never straddles two blocks, long character data goes in pieces.
class block_writer {
public:
    explicit block_writer(std::uint8_t kind = recoverable_kind);

    void put_u8(std::uint8_t v);
    void put_i16(std::int16_t v);
    void put_i32(std::int32_t v);
    void put_u32(std::uint32_t v);
    // Length (int16) then the bytes.
    void put_name(std::string_view name);
    // The byte 4, then the identity.
    void put_identity(std::uint32_t id);
    // Raw items: in the current block when they fit, else from a new block
    // on, in pieces of at most block_capacity bytes.
    void put_items(const char* data, std::size_t n);
    // Any bytes as one value (at most block_capacity).
    void put_value(const std::uint8_t* data, std::size_t n);

    // Blocks end once they hold `n` payload bytes or a value would pass
    // that (a longer value still gets a block of its own). The default is
    // the block capacity; smaller only for streams put together by hand.
    void set_block_limit(std::size_t n) { limit_ = std::clamp<std::size_t>(n, 1, block_capacity); }

    // The whole stream: kind byte and every block.
    std::vector<std::uint8_t> finish();

private:
    void end_block();
    std::vector<std::uint8_t> out_;
    std::size_t block_start_ = 0;  // index of the current block's length field
    std::size_t block_used_ = 0;   // payload bytes in the current block
    bool in_block_ = false;
    std::size_t limit_ = block_capacity;
};

// The type numbers a writer gives the classes of a MESSAGE graph, its system
// type count and its identity scheme. The default is our own numbering.
struct stream_layout {
    std::int16_t special = 1;
    std::int16_t boolean = 2;
    std::int16_t character = 3;
    std::int16_t integer = 4;
    std::int16_t string = 5;
    std::int16_t message = 6;
    std::int16_t system_type_count = 7;
    std::uint32_t first_identity = 0x10;
    std::uint32_t identity_step = 0x10;
};

// One stream holding the graph of `m`.
std::vector<std::uint8_t> store(const MESSAGE& m, const stream_layout& layout = {});

}  // namespace nestseek::protocol
