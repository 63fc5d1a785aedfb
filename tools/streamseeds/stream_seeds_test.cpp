/*
 * Checks the multi-block fuzz seeds from two sides: the files committed under protocol/fuzz/corpus
 * must match what multi_block_seeds() produces, byte for byte. Each seed must also frame into
 * whole blocks and read back through retrieve_bytes to the expected text or text length. The seed
 * just over stream_limit must instead be rejected with the over-limit error. Seeds are looked up
 * by file name, so the table below and the generator must use the same names.
 */
#include "tools/streamseeds/stream_seeds.hpp"

#include "protocol/stream_errors.hpp"
#include "protocol/stream_format.hpp"
#include "protocol/stream_reader.hpp"
#include "protocol/text.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

using nestseek::protocol::stream_limit;

// A missing file leaves the stream failed and yields an empty vector, so the comparison below
// fails rather than throwing.
std::vector<std::uint8_t> committed(const std::string& name) {
    std::ifstream in(std::filesystem::path(support::source_dir()) / "protocol/fuzz/corpus" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The blocks of a stream by their length fields; nullopt when the
// framing does not end exactly at the end of the bytes.
std::optional<int> blocks_of(const std::vector<std::uint8_t>& s) {
    // The stream's first byte comes before any length field and is skipped. Each block is then a
    // 4-byte big-endian length followed by that many bytes. For example, the bytes {x, 0,0,0,2,
    // a,b} step `at` from 1 to 7 and count one block.
    std::size_t at = 1;
    int blocks = 0;
    while (at + 4 <= s.size()) {
        const std::size_t length = (std::size_t{s[at]} << 24) | (std::size_t{s[at + 1]} << 16) |
                                   (std::size_t{s[at + 2]} << 8) | s[at + 3];
        at += 4 + length;
        ++blocks;
    }
    // Leftover bytes shorter than a length field, or a length that runs past the end, leave `at`
    // unequal to the size.
    if (at != s.size()) return std::nullopt;
    return blocks;
}

const stream_seeds::seed& seed_named(const std::vector<stream_seeds::seed>& seeds, const std::string& name) {
    for (const auto& s : seeds)
        if (s.name == name) return s;
    // Throwing here fails the calling test with the missing name instead of indexing nothing.
    throw std::runtime_error("no seed " + name);
}

TEST(StreamSeedsTest, CommittedSeedsAreWhatTheGeneratorWrites) {
    for (const auto& s : stream_seeds::multi_block_seeds())
        EXPECT_TRUE(committed(s.name) == s.bytes) << s.name << ": run make_stream_seeds protocol/fuzz/corpus";
}

struct expected_seed {
    std::string name;
    int least_blocks;
    std::string text;  // the message's text, or "" with `text_length`
    std::size_t text_length = 0;
};

// Lets gtest show a failing case by its seed name instead of its raw bytes.
void PrintTo(const expected_seed& e, std::ostream* os) { *os << e.name; }

class StreamSeedTest : public ::testing::TestWithParam<expected_seed> {};

TEST_P(StreamSeedTest, IsAValidStreamOfSeveralBlocks) {
    const auto seeds = stream_seeds::multi_block_seeds();
    const auto& s = seed_named(seeds, GetParam().name);
    const auto blocks = blocks_of(s.bytes);
    ASSERT_TRUE(blocks.has_value());
    EXPECT_GE(*blocks, GetParam().least_blocks);
    EXPECT_LE(s.bytes.size(), stream_limit);
    const auto r = nestseek::protocol::retrieve_bytes(s.bytes);
    ASSERT_TRUE(r.message);
    const std::string text = nestseek::text_of(r.message->text());
    // An empty expected text means only the length is checked, for texts too long to write out.
    if (GetParam().text.empty()) EXPECT_EQ(text.size(), GetParam().text_length);
    else EXPECT_EQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StreamSeedTest,
    ::testing::Values(expected_seed{"blocks_one_value_each.bin", 100, "Nestseeker"},
                      expected_seed{"blocks_of_64_bytes.bin", 6, "Estate Agent"},
                      expected_seed{"spare_area_among_64_byte_blocks.bin", 6, "Halleluja"},
                      expected_seed{"text_across_two_blocks.bin", 2, "", nestseek::protocol::block_capacity + 1000},
                      expected_seed{"text_at_the_limit.bin", 4, "", stream_seeds::longest_text_within_limit()}),
    [](const auto& info) { return info.param.name.substr(0, info.param.name.find('.')); });

TEST(StreamSeedsTest, TheLongestMessageEndsAtTheLimitAndOneCharacterMorePassesIt) {
    const auto seeds = stream_seeds::multi_block_seeds();
    const auto& at = seed_named(seeds, "text_at_the_limit.bin");
    const auto& over = seed_named(seeds, "text_over_the_limit.bin");
    // Within one value's room of the limit.
    EXPECT_GT(at.bytes.size(), stream_limit - 16);
    EXPECT_GT(over.bytes.size(), stream_limit);
    // The over-limit seed is still framed correctly, so its rejection must come from the size
    // limit and not from broken framing.
    ASSERT_TRUE(blocks_of(over.bytes).has_value());
    try {
        nestseek::protocol::retrieve_bytes(over.bytes);
        ADD_FAILURE() << "a stream over the limit was read";
    } catch (const nestseek::protocol::retrieval_error& e) {
        EXPECT_STREQ(e.what(), nestseek::protocol::text_over_limit);
    }
}

}  // namespace
