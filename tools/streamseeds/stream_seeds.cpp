#include "tools/streamseeds/stream_seeds.hpp"

#include "protocol/message.hpp"
#include "protocol/stream_format.hpp"
#include "protocol/stream_test_support.hpp"
#include "protocol/stream_writer.hpp"

#include <string>

namespace stream_seeds {

namespace {

std::vector<std::uint8_t> message_stream(std::size_t text_length) {
    return nestseek::protocol::store(*nestseek::make_message("Nestseeker", std::string(text_length, 'x')));
}

}  // namespace

std::size_t longest_text_within_limit() {
    // The stream grows with the text: the largest length that fits.
    std::size_t fits = 0;
    std::size_t too_long = nestseek::protocol::stream_limit;
    while (too_long - fits > 1) {
        const std::size_t middle = fits + (too_long - fits) / 2;
        if (message_stream(middle).size() <= nestseek::protocol::stream_limit) fits = middle;
        else too_long = middle;
    }
    return fits;
}

std::vector<seed> multi_block_seeds() {
    using nestseek::protocol::block_capacity;
    using nestseek_test::tiny_block_stream;
    const std::size_t longest = longest_text_within_limit();
    return {
        // A MESSAGE with every value in a block of its own.
        {"blocks_one_value_each.bin", tiny_block_stream(0, "Nestseeker", 1)},
        // Blocks of at most 64 bytes; two attributes the reader drops.
        {"blocks_of_64_bytes.bin", tiny_block_stream(2, "Estate Agent", 64)},
        // An area nothing refers to, longer than the blocks around it: a
        // block of its own.
        {"spare_area_among_64_byte_blocks.bin", tiny_block_stream(0, "Halleluja", 64, 20000)},
        // A text whose area begins a second block.
        {"text_across_two_blocks.bin", message_stream(block_capacity + 1000)},
        // The longest message the reader takes, and one character more.
        {"text_at_the_limit.bin", message_stream(longest)},
        {"text_over_the_limit.bin", message_stream(longest + 1)},
    };
}

}  // namespace stream_seeds
