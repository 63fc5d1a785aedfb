/*
 * Tests the move stream writer and reader. They check the exact bytes of one transmission, the
 * zero-bit reduction of blocks in both directions, and round trips through read_move with sources
 * that hand out one byte or many per read. A table of broken transmissions must each be refused
 * with a RETRIEVE_FAILURE of an exact text. STRING_SOURCE feeds read_move from a string and
 * records how far it read, so the tests can prove that exactly one transmission is taken. record
 * and stored_transmission build records and one-block transmissions by hand, so that a single
 * field can be set wrong.
 */
#include "connect/move_stream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rowfall::move_stream {
namespace {

// Turns each pair of hex digits into one byte; a trailing odd digit is dropped, since the loop
// needs two characters left.
std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Hands out its bytes, at most `chunk` per read.
class STRING_SOURCE : public BYTE_SOURCE {
public:
    explicit STRING_SOURCE(std::string bytes, std::size_t chunk = 4096) : bytes_(std::move(bytes)), chunk_(chunk) {}
    std::size_t read_some(char* buffer, std::size_t size) override {
        // Hands out no more than the caller asks for, the chunk limit or what is left, and returns
        // 0 once all is read. With chunk 1 every byte needs a call of its own, so a reader that
        // expects a whole header from one read cannot pass.
        const std::size_t n = std::min({size, chunk_, bytes_.size() - position_});
        bytes_.copy(buffer, n, position_);
        position_ += n;
        return n;
    }
    // How many bytes read_move has taken so far; the split test uses it to show that reading stops
    // at the end of one transmission.
    std::size_t position() const { return position_; }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t position_ = 0;
};

// The textual header the writer puts before the record of one MOVE: the type count, the number of
// header lines (1), and one line with type number, class name, data size and 0. Its 20 bytes open
// every move content.
const std::string header_text = "452\n1\n438 MOVE 12 0\n";

// One object record, little-endian: count (4), a 4-byte field with a fixed value the reader
// accepts, flags and type number (4), length of the type list (2), y (4), x (4) and valid (1), 23
// bytes in all, so header plus record make the 43 bytes of a move content.
std::string record(std::uint32_t count, std::uint32_t flags_and_type, std::uint16_t types, std::int32_t x,
                   std::uint8_t valid) {
    std::string out;
    // Appends the low `width` bytes of v, least significant first; x is cast to unsigned, so a
    // negative x keeps its two's-complement bytes.
    auto le = [&](std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    le(count, 4);
    le(0x12345678, 4);
    le(flags_and_type, 4);
    le(types, 2);
    le(0, 4);
    le(static_cast<std::uint32_t>(x), 4);
    le(valid, 1);
    return out;
}

// Kind byte 7 and one stored block around any content, so the hostile table can give read_move
// arbitrary text behind a well-formed block header.
std::string stored_transmission(const std::string& content) {
    BLOCK block;
    block.payload = content;
    return std::string(1, '\x07') + block_bytes(block);
}

TEST(MOVE_STREAM, GoldenTransmissionOfAMoveIntoColumnSeven) {
    // 43 content bytes, 26 of them non-zero: 26 * 9 + 17 = 251 bits, 32 bytes, slack 5.
    const std::string content = move_content(MOVE(6));
    ASSERT_EQ(content.size(), 43u);
    EXPECT_EQ(content.substr(0, 20), header_text);
    EXPECT_EQ(content.substr(34), std::string("\0\0\0\0\x06\0\0\0\0", 9));  // y, x, valid
    // 39 bytes are expected: the kind byte, the 6-byte block header and the 32 compressed payload
    // bytes counted above.
    EXPECT_EQ(transmission(MOVE(6)),
              from_hex("070100000020059a4d6650a98c2a69339c4829b4fab516413199482610a808808db40480820c00"));
    // Column 0 makes x all zero bytes, one non-zero byte fewer than column 6: 25 * 9 + 18 = 243
    // bits fit in 31 bytes, with 5 bits unused.
    const BLOCK block = reduce(move_content(MOVE(0)));
    EXPECT_EQ(block.method, method_compressed);
    EXPECT_EQ(block.payload.size(), 31u);
    EXPECT_EQ(block.slack, 5);
}

TEST(MOVE_STREAM, BlockExamples) {
    struct CASE {
        std::string content;
        std::uint8_t method, slack;
        std::string payload;
    };
    std::string mixed(28, 'M');
    mixed += std::string(15, '\0');  // 28 * 9 + 15 = 267 bits
    // Compression is kept only when payload plus the 6 header bytes is not longer than the
    // content. "abc" would take 27 bits, so 4 bytes plus 6 makes 10 > 3, and it stays stored. 50
    // zeros take 50 bits, so 7 bytes with 6 bits to spare gives slack 6.
    const std::vector<CASE> cases = {
        {"abc", method_stored, 0, "abc"},
        {std::string(50, '\0'), method_compressed, 6, std::string(7, '\0')},
        {std::string(6, '\0'), method_stored, 0, std::string(6, '\0')},  // 1 + 6 > 6
        {std::string(7, '\0'), method_compressed, 1, std::string(1, '\0')},  // 1 + 6 <= 7
    };
    for (const CASE& c : cases) {
        const BLOCK block = reduce(c.content);
        EXPECT_EQ(block.method, c.method) << c.content.size();
        EXPECT_EQ(block.slack, c.slack) << c.content.size();
        EXPECT_EQ(block.payload, c.payload) << c.content.size();
        // Whatever method was chosen, expand must give back the exact content.
        EXPECT_EQ(expand(block), c.content);
    }
    // 267 bits take 34 bytes (272 bits), so 5 bits are slack; 34 + 6 = 40 is below the 43 content
    // bytes, so compression is chosen.
    const BLOCK block = reduce(mixed);
    EXPECT_EQ(block.method, method_compressed);
    EXPECT_EQ(block.payload.size(), 34u);
    EXPECT_EQ(block.slack, 5);
    EXPECT_EQ(expand(block), mixed);
    // On the wire a block is the method byte, the payload length in 4 bytes with the most
    // significant first, the slack byte, then the payload; here method 0, length 3, slack 0.
    EXPECT_EQ(block_bytes(reduce("abc")), std::string("\0\0\0\0\x03\0abc", 9));
}

TEST(MOVE_STREAM, RoundTrips) {
    std::vector<MOVE> moves;
    for (int column = -1; column <= 7; ++column) moves.push_back(MOVE(column));
    MOVE odd(3);
    odd.valid = true;
    odd.y = -123456;
    moves.push_back(odd);
    for (const MOVE& move : moves) {
        // Each move is read once through one-byte reads and once through large reads, so no field
        // may depend on how the bytes were split by reads.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
            STRING_SOURCE source(transmission(move), chunk);
            EXPECT_EQ(read_move(source), move) << move.x << " chunk " << chunk;
        }
    }
}

TEST(MOVE_STREAM, ReadsExactlyOneTransmissionAndBlocksInAnySplit) {
    const std::string first = transmission(MOVE(2));
    const std::string content = move_content(MOVE(5));
    // The same move written as two stored blocks.
    BLOCK a, b;
    a.payload = content.substr(0, 25);
    b.payload = content.substr(25);
    // Splitting at byte 25 cuts the record itself (the header ends at 20), so the reader must join
    // the contents of both blocks before it decodes.
    const std::string second = std::string(1, '\x07') + block_bytes(a) + block_bytes(b);
    // The trailing text must stay unread: read_move may not consume beyond the end of its
    // transmission even when the source offers 4096 bytes at once.
    STRING_SOURCE source(first + second + "trailing bytes of someone else");
    EXPECT_EQ(read_move(source).x, 2);
    EXPECT_EQ(source.position(), first.size());
    EXPECT_EQ(read_move(source).x, 5);
    EXPECT_EQ(source.position(), first.size() + second.size());
}

struct HOSTILE {
    const char* name;
    std::string bytes;
    std::string text;
};

std::vector<HOSTILE> hostile_cases() {
    const std::string good_record = record(1, 438, 1, 3, 0);
    const std::string mismatch = "Retrieve: compression header mismatch.";
    const std::string lines = "General retrieve: unable to read number of header lines.";
    const std::string type_text = "General retrieve: unable to read type description.";
    const std::string unexpected = "Retrieve: object record of an unexpected type.";
    // A compressed block of 262144 payload bytes, a length the header allows; every zero bit
    // decodes to a zero byte, so it would expand to eight times the block buffer.
    std::string big_zero_block = std::string("\x07\x01\x00\x04\x00\x00\x00", 7) + std::string(262144, '\0');
    // Each entry has a name, the bytes fed to read_move and the exact failure text. The entries go
    // through the kind byte, the block header (method 0 or 1, length from 1 to the buffer size,
    // slack below 8 and 0 on stored blocks), cut input, decoding limits, the header lines and the
    // object record.
    return {
        {"nothing", "", "Retrieve: unable to read type of storable."},
        {"recoverable_kind", "\x0e", "invalid retrieve type"},
        {"kind_zero", std::string(1, '\0'), "invalid retrieve type"},
        {"kind_255", "\xff", "invalid retrieve type"},
        {"kind_only", "\x07", mismatch},
        {"short_header", std::string("\x07\x01\x00\x00", 4), mismatch},
        {"method_2", std::string("\x07\x02\x00\x00\x00\x01\x00" "a", 8), mismatch},
        {"length_0", std::string("\x07\x00\x00\x00\x00\x00\x00", 7), mismatch},
        {"length_over_buffer", std::string("\x07\x00\x00\x04\x00\x01\x00", 7), mismatch},
        {"length_4_gib", std::string("\x07\x01\xff\xff\xff\xff\x00", 7), mismatch},
        {"slack_8", std::string("\x07\x01\x00\x00\x00\x01\x08", 7) + "a", mismatch},
        {"slack_on_stored", std::string("\x07\x00\x00\x00\x00\x01\x01", 7) + "a", mismatch},
        {"payload_cut", std::string("\x07\x00\x00\x00\x00\x10\x00", 7) + "452\n",
         "Retrieve: connection closed in the middle of a transmission."},
        {"decodes_beyond_buffer", big_zero_block, "Retrieve: block decodes beyond its buffer."},
        {"ends_inside_a_byte", std::string("\x07\x01\x00\x00\x00\x01\x00\x80", 8),
         "Retrieve: compressed block ends inside a byte."},
        {"content_cut", stored_transmission("452\n1\n"), mismatch},
        {"type_count_not_a_number", stored_transmission("x\n1\n438 MOVE 12 0\n" + good_record), lines},
        {"two_header_lines", stored_transmission("452\n2\n438 MOVE 12 0\n" + good_record), lines},
        {"endless_line", stored_transmission("452\n1\n" + std::string(300, '7')),
         "General retrieve: unable to read current header line."},
        {"three_fields", stored_transmission("452\n1\n438 MOVE 12\n" + good_record), type_text},
        {"negative_size", stored_transmission("452\n1\n438 MOVE -12 0\n" + good_record), type_text},
        {"type_number_too_big", stored_transmission("452\n1\n70000 MOVE 12 0\n" + good_record), type_text},
        {"other_class", stored_transmission("452\n1\n438 BOARD 12 0\n" + good_record),
         "Retrieve: class BOARD is not known here."},
        {"generic_move", stored_transmission("452\n1\n438 MOVE 12 1 5\n" + good_record), type_text},
        {"other_size", stored_transmission("452\n1\n438 MOVE 16 0\n" + good_record),
         "Retrieve: size mismatch for class MOVE."},
        {"two_objects", stored_transmission(header_text + record(2, 438, 1, 3, 0)),
         "Retrieve: a move transmission holds exactly one object."},
        {"other_type_number", stored_transmission(header_text + record(1, 439, 1, 3, 0)), unexpected},
        {"array_flag", stored_transmission(header_text + record(1, 438 | (1u << 24), 1, 3, 0)), unexpected},
        {"tuple_flag", stored_transmission(header_text + record(1, 438 | (1u << 30), 1, 3, 0)), unexpected},
        {"type_list_of_two", stored_transmission(header_text + record(1, 438, 2, 3, 0)), unexpected},
        {"boolean_2", stored_transmission(header_text + record(1, 438, 1, 3, 2)),
         "Retrieve: a boolean is neither 0 nor 1."},
        {"trailing_byte", stored_transmission(header_text + good_record + "x"), "Retrieve: bytes after the last object."},
    };
}

class MOVE_STREAM_HOSTILE : public ::testing::TestWithParam<HOSTILE> {};

// Every entry must end in a RETRIEVE_FAILURE with its text; an accepted transmission is reported,
// and any other exception escapes and fails the case.
TEST_P(MOVE_STREAM_HOSTILE, IsRefusedWithItsText) {
    STRING_SOURCE source(GetParam().bytes);
    try {
        read_move(source);
        ADD_FAILURE() << "accepted";
    } catch (const RETRIEVE_FAILURE& failure) {
        EXPECT_EQ(std::string(failure.what()), GetParam().text);
    }
}

// Names each case after its entry so that a failure shows which one; the names use only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Table, MOVE_STREAM_HOSTILE, ::testing::ValuesIn(hostile_cases()),
                         [](const ::testing::TestParamInfo<HOSTILE>& info) { return std::string(info.param.name); });

TEST(MOVE_STREAM, TheGoodRecordOfTheHostileTableIsAccepted) {
    // The record the table varies, with valid set to 1 and bit 20 of the flags word set, is
    // accepted, so the refusals for bits 24 and 30 come from those bits and not from any set flag.
    STRING_SOURCE source(stored_transmission(header_text + record(1, 438 | (1u << 20), 1, 3, 1)));
    const MOVE move = read_move(source);
    EXPECT_EQ(move.x, 3);
    EXPECT_TRUE(move.valid);
}

}  // namespace
}  // namespace rowfall::move_stream
