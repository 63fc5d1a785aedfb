/*
 * Checks the object-stream writer and reader against a golden example, round trips, hand-built
 * conforming streams, failing and hostile streams, and mutated bytes. Streams come either from
 * store(), with a message and optionally a stream_layout, or are written piece by piece through
 * block_writer and the nestseek_test put_* helpers. They are then read by retrieve_bytes, by
 * retrieve, and by the one-pass read_stored/retrieve_stored. Whatever the one-pass reader takes
 * must give the same object graph as the general reader, and whatever it declines must still be
 * readable by the general one. Each parameterised suite names its tests and its printed cases by
 * the case's label.
 */
#include "protocol/allocation_probe.hpp"
#include "protocol/stream_errors.hpp"
#include "protocol/stream_reader.hpp"
#include "protocol/stream_test_support.hpp"
#include "protocol/stream_writer.hpp"
#include "support/contracts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace nestseek::protocol {
namespace {

using nestseek_test::golden_stream;
using nestseek_test::numbering;
using nestseek_test::put_area;
using nestseek_test::put_basic_types;
using nestseek_test::put_message;
using nestseek_test::put_string;
using nestseek_test::put_type;
using bytes = std::vector<std::uint8_t>;

// Joins four bytes from offset as a big-endian 32-bit count; bytes 0,0,0,5 give 5. With offset 291
// this is the object count that follows the type records store() writes for a MESSAGE.
std::int32_t object_count_of(const bytes& stream, std::size_t offset) {
    return (stream[offset] << 24) | (stream[offset + 1] << 16) | (stream[offset + 2] << 8) | stream[offset + 3];
}

// Two separately made texts with equal characters, so the stream must carry two STRING objects,
// not one.
MESSAGE two_nestseeker_texts() {
    MESSAGE m;
    m.set_client_name(make_text("Nestseeker"));
    m.set_text(make_text("Nestseeker"));
    return m;
}

// Bytes are compared one by one so that a mismatch reports its first offset, and ASSERT_EQ stops
// at that first one.
TEST(StreamGoldenTest, WriterReproducesTheWorkedExampleByteForByte) {
    const bytes golden = golden_stream();
    // The golden stream's size is fixed; a change to golden_stream() fails here before any byte is
    // compared.
    ASSERT_EQ(golden.size(), 438u);
    const bytes written = store(two_nestseeker_texts());
    ASSERT_EQ(written.size(), golden.size());
    for (std::size_t i = 0; i < golden.size(); ++i) ASSERT_EQ(written[i], golden[i]) << "offset " << i;
}

TEST(StreamGoldenTest, ReaderReadsTheWorkedExample) {
    const retrieved r = retrieve_bytes(golden_stream());
    ASSERT_NE(r.message, nullptr);
    EXPECT_EQ(r.root_class, "MESSAGE");
    EXPECT_EQ(text_of(r.message->client_name()), "Nestseeker");
    EXPECT_EQ(text_of(r.message->text()), "Nestseeker");
    // Equal characters still come back as two distinct STRING objects: the reader does not merge
    // equal values.
    EXPECT_NE(r.message->client_name(), r.message->text());
    // Ten characters of "Nestseeker" sit in an area of 11 items, one more than the text uses, and
    // the reader keeps that capacity as stored.
    EXPECT_EQ(r.message->text()->area()->items.size(), 11u);
    EXPECT_FALSE(r.message->over());
    EXPECT_FALSE(r.message->my_turn());
    // Storing what was read gives the golden bytes again, so reading loses and normalises nothing.
    EXPECT_EQ(store(*r.message), golden_stream());
}

// A fresh MESSAGE has two texts over one shared area; the stream carries that area once, giving
// four objects: the message, two STRINGs and the area.
TEST(StreamGoldenTest, FreshMessageWritesItsSharedAreaOnce) {
    const MESSAGE m;
    const bytes s = store(m);
    // Same type records as the example: the object count sits at offset 291.
    EXPECT_EQ(object_count_of(s, 291), 4);
    const retrieved r = retrieve_bytes(s);
    ASSERT_NE(r.message, nullptr);
    EXPECT_NE(r.message->client_name(), r.message->text());
    // The sharing survives reading: both texts point at one area object, not at equal copies.
    EXPECT_EQ(r.message->client_name()->area(), r.message->text()->area());
}

// Only the text is replaced, so client_name keeps the fresh message's area and "Down" adds its
// own: five objects, and four characters get an area of five items.
TEST(StreamGoldenTest, DownIsFiveObjectsWithAnAreaOfCapacityFive) {
    MESSAGE down;
    down.set_text(make_text("Down"));
    const bytes s = store(down);
    EXPECT_EQ(object_count_of(s, 291), 5);
    const retrieved r = retrieve_bytes(s);
    ASSERT_NE(r.message, nullptr);
    EXPECT_EQ(r.message->text()->area()->items.size(), 5u);
    EXPECT_EQ(text_of(r.message->text()), "Down");
    EXPECT_EQ(text_of(r.message->client_name()), "");
}

// A labelled round-trip case; make builds a new message on each call, so both tests on a case get
// their own.
struct round_trip_case {
    const char* label;
    std::function<std::shared_ptr<MESSAGE>()> make;
};

// All 128 byte values from 0x80 to 0xFF, so characters outside ASCII must pass through unchanged.
std::string high_bytes() {
    std::string s;
    for (int c = 0x80; c <= 0xFF; ++c) s.push_back(static_cast<char>(c));
    return s;
}

// Lets googletest print a case by its label rather than by its raw bytes.
void PrintTo(const round_trip_case& c, std::ostream* os) { *os << c.label; }

class StreamRoundTripTest : public ::testing::TestWithParam<round_trip_case> {};

// Beyond equal characters, the void-ness of each text and both flags must match, and storing the
// result must give the very bytes read, which also covers sharing and spare capacity.
TEST_P(StreamRoundTripTest, ReadsBackWhatWasWritten) {
    const auto m = GetParam().make();
    const bytes s = store(*m);
    const retrieved r = retrieve_bytes(s);
    ASSERT_NE(r.message, nullptr);
    EXPECT_EQ(text_of(r.message->client_name()), text_of(m->client_name()));
    EXPECT_EQ(text_of(r.message->text()), text_of(m->text()));
    EXPECT_EQ(r.message->client_name() == nullptr, m->client_name() == nullptr);
    EXPECT_EQ(r.message->text() == nullptr, m->text() == nullptr);
    EXPECT_EQ(r.message->over(), m->over());
    EXPECT_EQ(r.message->my_turn(), m->my_turn());
    EXPECT_EQ(store(*r.message), s);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, StreamRoundTripTest,
    ::testing::Values(
        round_trip_case{"EmptyTexts", [] { return std::make_shared<MESSAGE>(); }},
        round_trip_case{"Down", [] { return make_message("", "Down"); }},
        round_trip_case{"Halleluja", [] { return make_message("", "Halleluja", true); }},
        round_trip_case{"HighBytes", [] { return make_message(high_bytes(), std::string("a\0b", 3)); }},
        round_trip_case{"MyTurn", [] { return make_message("Estate Agent", "", false, true); }},
        round_trip_case{"VoidTexts",
                        [] {
                            // Void texts rather than empty ones: the round trip must keep a null
                            // reference null.
                            auto m = std::make_shared<MESSAGE>();
                            m->set_client_name(nullptr);
                            m->set_text(nullptr);
                            return m;
                        }},
        round_trip_case{"OneTextTwice",
                        [] {
                            // One STRING in both slots; it has to stay a single object for the
                            // stream to come back byte for byte.
                            auto m = std::make_shared<MESSAGE>();
                            auto t = make_text("Nestseeker");
                            m->set_client_name(t);
                            m->set_text(t);
                            return m;
                        }},
        round_trip_case{"SpareCapacity",
                        [] {
                            // Seven items of which the text counts only two, "ab"; the unused
                            // items and the capacity must survive the round trip.
                            auto area = std::make_shared<CHARACTER_AREA>();
                            area->items = {'a', 'b', 'c', 'd', 0, 0, 0};
                            auto m = std::make_shared<MESSAGE>();
                            m->set_text(std::make_shared<STRING>(area, 2));
                            return m;
                        }},
        round_trip_case{"TextOverOneBlock",
                        [] { return make_message("Estate Agent", std::string(block_capacity + 1000, 'x')); }},
        round_trip_case{"TwoLongTexts",
                        [] {
                            // 200000 and 300000 characters, 500000 together, spread over many
                            // blocks yet still read within the stream limit.
                            return make_message(std::string(200000, 'c'), std::string(300000, 't'), true);
                        }}),
    [](const auto& info) { return std::string(info.param.label); });

// For a stream of one block the one-pass reader must agree with the general reader in every field
// it reports and point into the caller's bytes; for more blocks it must decline.
TEST_P(StreamRoundTripTest, OurOwnLayoutInOneBlockIsReadInOnePassAsTheGeneralReaderReadsIt) {
    const auto m = GetParam().make();
    const bytes s = store(*m);
    const retrieved general = retrieve_bytes(s);
    const auto quick = retrieve_stored(s);
    // The first block's length, big-endian in bytes 1 to 4 after the stream's leading type byte,
    // so the first block ends at 5 plus that length.
    const std::size_t first_block = (std::size_t{s[1]} << 24) | (std::size_t{s[2]} << 16) | (std::size_t{s[3]} << 8) | s[4];
    // When the first block ends before the stream does, further blocks follow.
    if (5 + first_block < s.size()) {
        // More than one block: left to the general reader.
        EXPECT_FALSE(quick.has_value());
        EXPECT_FALSE(read_stored(s).has_value());
        return;
    }
    ASSERT_TRUE(quick.has_value());
    ASSERT_NE(quick->message, nullptr);
    EXPECT_EQ(quick->root_class, "MESSAGE");
    EXPECT_EQ(nestseek_test::graph_difference(*quick->message, *general.message), "");
    ASSERT_TRUE(quick->stored.has_value());
    const stored_message& stored = *quick->stored;
    // The stored bytes are the caller's buffer itself, not a copy: same start, whole stream.
    EXPECT_EQ(stored.bytes.data(), s.data());
    EXPECT_EQ(stored.bytes.size(), s.size());
    // The byte at over_at holds 1 when over is set and 0 when it is not.
    EXPECT_EQ(s[stored.over_at], m->over() ? 1 : 0);
    EXPECT_EQ(stored.over, m->over());
    EXPECT_EQ(stored.my_turn, m->my_turn());
    EXPECT_EQ(stored.client_name.has_value(), m->client_name() != nullptr);
    // A void text reads as an empty string here, so the has_value checks above tell void from
    // empty.
    EXPECT_EQ(std::string(stored.client_name.value_or("")), text_of(m->client_name()));
    EXPECT_EQ(stored.text.has_value(), m->text() != nullptr);
    EXPECT_EQ(std::string(stored.text.value_or("")), text_of(m->text()));
    EXPECT_EQ(nestseek_test::graph_difference(*stored.make_message(), *general.message), "");
    // The byte at over_at is the message's `over`: set, the stream is the
    // copy with `over` set.
    bytes with_over = s;
    with_over[stored.over_at] = 1;
    auto copy = m->deep_twin();
    copy->set_over(true);
    EXPECT_EQ(with_over, store(*copy));
    // read_stored on its own finds the same stream length and text as retrieve_stored did.
    const auto alone = read_stored(s);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(alone->bytes.size(), s.size());
    EXPECT_EQ(alone->text, stored.text);
}

TEST(StreamOwnLayoutTest, StreamsInAnotherLayoutAreLeftToTheGeneralReader) {
    const auto m = make_message("Estate Agent", "move");
    // Another type number for MESSAGE and another system type count make the same message a stream
    // in another layout.
    stream_layout other;
    other.message = 9;
    other.system_type_count = 10;
    // Only the first identity differs, which is already enough for the one-pass reader to decline.
    stream_layout identities;
    identities.first_identity = 0x20;
    // One attribute more in MESSAGE, in tiny blocks and in one block.
    for (const bytes& s : {store(*m, other), store(*m, identities), nestseek_test::tiny_block_stream(1, "tiny"),
                           nestseek_test::tiny_block_stream(1, "tiny", block_capacity)}) {
        // Each of these streams stays readable by the general reader; only the one-pass path
        // declines them.
        EXPECT_NE(retrieve_bytes(s).message, nullptr);
        EXPECT_FALSE(retrieve_stored(s).has_value());
    }
    // Every prefix is incomplete; a stream followed by more is taken alone.
    bytes s = store(*m);
    // No proper prefix, down to the empty one, may be taken as a stream.
    for (std::size_t n = 0; n < s.size(); ++n)
        EXPECT_FALSE(read_stored(std::span<const std::uint8_t>(s).first(n)).has_value()) << n;
    const std::size_t size = s.size();
    // One byte after a whole stream: read_stored takes the stream and stops before the byte,
    // whereas retrieve_bytes rejects trailing bytes.
    s.push_back(14);
    const auto quick = read_stored(s);
    ASSERT_TRUE(quick.has_value());
    EXPECT_EQ(quick->bytes.size(), size);
}

// Our types and identities, the objects in another order than the
// writer's: a valid stream, but not byte for byte ours.
bytes in_order(const std::vector<int>& order) {
    const numbering n;
    block_writer w;
    w.put_i16(8);
    w.put_i16(7);
    w.put_i16(6);
    put_basic_types(w, n);
    put_type(w, "STRING", 0, n.string, {}, nestseek_test::string_attributes(n));
    put_type(w, "MESSAGE", 0, n.message, {}, nestseek_test::message_attributes(n));
    // Five objects: two areas, two texts, and the message written last as the root.
    w.put_i32(5);
    // 0: the client_name's area, 1: its text, 2: the text's area, 3: its text.
    std::array<std::uint32_t, 4> id{};
    // The object at position i of order gets identity 0x10 times i+1; {0,1,2,3} gives 0x10 to 0x40
    // with the message at 0x50, as store() writes it, while {2,3,0,1} gives the text's area 0x10,
    // the text 0x20, the client_name's area 0x30 and its STRING 0x40.
    for (std::size_t i = 0; i < order.size(); ++i) id[static_cast<std::size_t>(order[i])] = 0x10 * static_cast<std::uint32_t>(i + 1);
    for (int o : order) {
        if (o == 0) put_area(w, id[0], n.special, "Estate Agent");
        // 12 and 4 are the character counts of "Estate Agent" and "move".
        if (o == 1) put_string(w, id[1], n.string, 12, id[0]);
        if (o == 2) put_area(w, id[2], n.special, "move");
        if (o == 3) put_string(w, id[3], n.string, 4, id[2]);
    }
    // put_message takes the client_name first and the text second; the message stays last in every
    // order.
    put_message(w, 0x50, n.message, id[1], id[3]);
    return w.finish();
}

TEST(StreamOwnLayoutTest, ObjectsInAnotherOrderAreLeftToTheGeneralReader) {
    // The writer's own order reproduces store() byte for byte, so the other orders below differ
    // from it only in object order.
    EXPECT_EQ(in_order({0, 1, 2, 3}), store(*make_message("Estate Agent", "move")));
    EXPECT_TRUE(retrieve_stored(in_order({0, 1, 2, 3})).has_value());
    // Each reordering is still valid for the general reader, but is no longer the writer's exact
    // layout.
    for (const auto& order : {std::vector<int>{0, 2, 1, 3}, std::vector<int>{2, 3, 0, 1}, std::vector<int>{2, 0, 1, 3}}) {
        const bytes s = in_order(order);
        const retrieved r = retrieve_bytes(s);
        ASSERT_NE(r.message, nullptr);
        EXPECT_EQ(text_of(r.message->client_name()), "Estate Agent");
        EXPECT_EQ(text_of(r.message->text()), "move");
        EXPECT_FALSE(retrieve_stored(s).has_value()) << order[0] << order[1] << order[2] << order[3];
    }
}

// Applies six XOR patterns to every byte of five base streams. Whenever the one-pass reader takes
// the result, the general reader must accept it too, stop at the same byte and build the same
// graph, and store() must reproduce the taken bytes exactly.
TEST(StreamOwnLayoutTest, EveryChangedByteIsReadAsTheGeneralReaderReadsItOrLeftToIt) {
    // A fresh message, whose two texts share one area.
    auto shared_area = std::make_shared<MESSAGE>();
    auto one_text = make_message("", "");
    // Both slots end up on the client_name's STRING.
    one_text->set_text(one_text->client_name());
    auto voids = std::make_shared<MESSAGE>();
    voids->set_client_name(nullptr);
    voids->set_text(nullptr);
    int taken = 0;
    int left = 0;
    for (const bytes& base : {golden_stream(), store(*shared_area), store(*one_text), store(*voids),
                              store(*make_message("Nestseeker", "", true, true))}) {
        for (std::size_t i = 0; i < base.size(); ++i) {
            // The patterns flip single low and high bits, and whole bytes.
            for (std::uint8_t change : {0x01, 0x02, 0x04, 0x10, 0x80, 0xFF}) {
                bytes b = base;
                b[i] ^= change;
                const auto quick = retrieve_stored(b);
                if (!quick) {
                    ++left;
                    continue;
                }
                ++taken;
                // A buffer_input over the whole mutated buffer, so consumed() shows where the
                // general reader stopped.
                buffer_input in(b);
                retrieved general;
                try {
                    general = retrieve(in);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "offset " << i << " ^" << int(change) << ": taken, yet the reader fails: " << e.what();
                    continue;
                }
                ASSERT_NE(general.message, nullptr) << "offset " << i;
                // The general reader must stop exactly where the one-pass reader's stream ends.
                EXPECT_EQ(in.consumed(), quick->stored->bytes.size()) << "offset " << i;
                EXPECT_EQ(nestseek_test::graph_difference(*quick->message, *general.message), "")
                    << "offset " << i << " ^" << int(change);
                // What was taken is what the writer writes for it, so a
                // relay may forward it as it came.
                const auto& kept = quick->stored->bytes;
                EXPECT_EQ(store(*general.message), bytes(kept.begin(), kept.end()))
                    << "offset " << i << " ^" << int(change);
            }
        }
    }
    // Changed characters and flags are still ours; changed framing is not.
    EXPECT_GT(taken, 0);
    // Both counts above zero show that the mutations reach both outcomes.
    EXPECT_GT(left, 0);
}

// Walks the stream block by block: after the leading type byte, each block is a 4-byte big-endian
// length followed by that many bytes.
TEST(StreamBlockTest, LongTextIsSpreadOverBlocksThatNeverExceedTheirCapacity) {
    const auto m = make_message("Estate Agent", std::string(block_capacity + 1000, 'x'));
    const bytes s = store(*m);
    // Starts at 1 to skip the leading type byte.
    std::size_t pos = 1;
    int blocks = 0;
    while (pos < s.size()) {
        const std::size_t n = (std::size_t{s[pos]} << 24) | (s[pos + 1] << 16) | (s[pos + 2] << 8) | s[pos + 3];
        // Every block holds at least one byte and at most block_capacity bytes.
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, block_capacity);
        pos += 4 + n;
        ++blocks;
    }
    // The lengths must add up exactly to the end of the stream, with no stray tail.
    EXPECT_EQ(pos, s.size());
    EXPECT_GE(blocks, 3);  // header block, a full piece, the rest
}

// Streams a conforming writer may produce, put together by hand.
struct conforming_case {
    // A hand-built stream and the two texts the reader must find in it.
    const char* label;
    std::function<bytes()> make;
    std::string client_name;
    std::string text;
};

bytes other_numbers_and_identities() {
    // Every type number, the system type count, the first identity and the identity step are set
    // explicitly; with step 3, the identities start just below the signed 32-bit maximum and stay
    // below it.
    stream_layout l;
    l.special = 40;
    l.boolean = 3;
    l.character = 17;
    l.integer = 2;
    l.string = 9;
    l.message = 1;
    l.system_type_count = 200;
    l.first_identity = 0x7FFF0001;
    l.identity_step = 3;
    return store(*make_message("Estate Agent", "move 12"), l);
}

bytes forward_references() {
    // Texts before the areas they refer to (the root stays last).
    const numbering n;
    block_writer w;
    w.put_i16(8);
    w.put_i16(7);
    w.put_i16(6);
    // Type records out of order too.
    put_type(w, "MESSAGE", 0, n.message, {}, nestseek_test::message_attributes(n));
    put_type(w, "STRING", 0, n.string, {}, nestseek_test::string_attributes(n));
    put_basic_types(w, n);
    w.put_i32(5);
    put_string(w, 0x900, n.string, 12, 0x300);  // refers forward to its area
    // The client_name's STRING, ten characters, refers forward to the area holding "Nestseeker".
    put_string(w, 0x901, n.string, 10, 0x301);
    put_area(w, 0x301, n.special, "Nestseeker");
    put_area(w, 0x300, n.special, "Estate Agent");
    // client_name then text, so the case expects "Nestseeker" first and "Estate Agent" second.
    put_message(w, 0x42, n.message, 0x901, 0x900);
    return w.finish();
}

bytes extra_attribute_and_unknown_object(bool old_kind) {
    const numbering n;
    // The stream's leading type byte is 12 or 14, and the choice reaches every type record through
    // the !old_kind argument.
    block_writer w(old_kind ? 12 : 14);
    w.put_i16(8);
    w.put_i16(30);
    w.put_i16(8);
    put_basic_types(w, n, !old_kind);
    auto string_attrs = nestseek_test::string_attributes(n);
    // Swapping the first and fourth STRING attributes puts count first in the stored order.
    std::swap(string_attrs[0], string_attrs[3]);  // another attribute order
    put_type(w, "STRING", 0, n.string, {}, string_attrs, !old_kind);
    auto message_attrs = nestseek_test::message_attributes(n);
    // "sequence" is inserted third and "stamp" appended last, two MESSAGE attributes that the
    // reader must skip to accept the stream.
    message_attrs.insert(message_attrs.begin() + 2, {"sequence", 0x10, {n.integer}});
    message_attrs.push_back({"stamp", 0x20, {20}});
    put_type(w, "MESSAGE", 0, n.message, {}, message_attrs, !old_kind);
    // AUDIT_TRAIL declares its own attributes; the reader has no such class.
    put_type(w, "AUDIT_TRAIL", 0, 21, {}, {{"note", 0xF8, {n.string}}, {"level", 0x14, {22}}}, !old_kind);
    put_type(w, "SPECIAL", 0, 23, {0x10000000}, {}, !old_kind);  // SPECIAL of integers
    w.put_i32(5);
    put_area(w, 0x10, n.special, "Nestseeker");
    // STRING with count first in the stored order: values go last first.
    w.put_identity(0x20);
    w.put_u32(n.string);
    w.put_i32(1);
    w.put_identity(0x10);  // area (stored last)
    w.put_i32(0);
    w.put_u8(0);
    w.put_i32(10);  // count (stored first)
    // An object of a class the reader does not have, referred to by nobody.
    w.put_identity(0x30);
    w.put_u32(21);
    w.put_i32(1);
    w.put_value(bytes{0x00, 0x07}.data(), 2);
    w.put_identity(0x20);
    // A special of integers nobody refers to.
    w.put_identity(0x31);
    w.put_u32(0x01000000u | 23);
    w.put_i32(1);
    w.put_i32(2);
    w.put_i32(4);
    w.put_i32(5);
    w.put_i32(6);
    // The MESSAGE object, values last attribute first: stamp, my_turn, over, sequence, then text
    // and client_name, both referring to the one STRING 0x20.
    w.put_identity(0x40);
    w.put_u32(n.message);
    w.put_i32(1);
    w.put_value(bytes{1, 2, 3, 4, 5, 6, 7, 8}.data(), 8);  // stamp
    w.put_u8(0);                                            // my_turn
    w.put_u8(1);                                            // over
    w.put_i32(99);                                          // sequence
    w.put_identity(0x20);                                   // text
    w.put_identity(0x20);                                   // client_name
    return w.finish();
}

void PrintTo(const conforming_case& c, std::ostream* os) { *os << c.label; }

class StreamConformingTest : public ::testing::TestWithParam<conforming_case> {};

TEST_P(StreamConformingTest, ReaderAcceptsIt) {
    // Reading must give a message with exactly the texts the case lists.
    const retrieved r = retrieve_bytes(GetParam().make());
    ASSERT_NE(r.message, nullptr);
    EXPECT_EQ(text_of(r.message->client_name()), GetParam().client_name);
    EXPECT_EQ(text_of(r.message->text()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamConformingTest,
    ::testing::Values(conforming_case{"OtherNumbersAndIdentities", other_numbers_and_identities, "Estate Agent", "move 12"},
                      conforming_case{"ForwardReferences", forward_references, "Nestseeker", "Estate Agent"},
                      conforming_case{"ExtraAttributeUnknownObject", [] { return extra_attribute_and_unknown_object(false); },
                                      "Nestseeker", "Nestseeker"},
                      conforming_case{"OlderKind12", [] { return extra_attribute_and_unknown_object(true); },
                                      "Nestseeker", "Nestseeker"}),
    [](const auto& info) { return std::string(info.param.label); });

// With no MESSAGE type, the last object, a STRING, is the root; the reader reports its class name
// and gives no message rather than failing.
TEST(StreamConformingTest, ARootOfAnotherKnownClassGivesNoMessage) {
    const numbering n;
    block_writer w;
    w.put_i16(8);
    w.put_i16(7);
    w.put_i16(5);
    put_basic_types(w, n);
    put_type(w, "STRING", 0, n.string, {}, nestseek_test::string_attributes(n));
    // Two objects: the area and the STRING that refers to it.
    w.put_i32(2);
    put_area(w, 0x10, n.special, "Down");
    put_string(w, 0x20, n.string, 4, 0x10);
    const retrieved r = retrieve_bytes(w.finish());
    EXPECT_EQ(r.message, nullptr);
    EXPECT_EQ(r.root_class, "STRING");
}

// A message stream whose MESSAGE type, objects or framing are changed.
bytes message_stream(const std::function<void(block_writer&, const numbering&)>& types,
                     const std::function<void(block_writer&, const numbering&)>& objects, int type_count = 6) {
    // Writes the header, the basic types and STRING, then lets types add the remaining type
    // records and objects write the object count and the objects. type_count must match the
    // records actually written, hence 7 when a case adds a record beside MESSAGE.
    const numbering n;
    block_writer w;
    w.put_i16(8);
    w.put_i16(30);
    // The third header value is the type count.
    w.put_i16(static_cast<std::int16_t>(type_count));
    put_basic_types(w, n);
    put_type(w, "STRING", 0, n.string, {}, nestseek_test::string_attributes(n));
    types(w, n);
    objects(w, n);
    return w.finish();
}

void standard_message_type(block_writer& w, const numbering& n) {
    // The MESSAGE record as store() writes it, for cases that change only the objects.
    put_type(w, "MESSAGE", 0, n.message, {}, nestseek_test::message_attributes(n));
}

struct failure_case {
    const char* label;
    std::function<bytes()> make;
    std::string message;
    // Which exception type the case must throw; for postcondition, message is the contract tag
    // rather than what() text.
    enum { runtime_io, io, retrieval, postcondition } nature;
};

bytes cut_golden(std::size_t n) {
    // The golden stream cut to its first n bytes.
    bytes g = golden_stream();
    g.resize(n);
    return g;
}

bytes golden_with(std::size_t offset, std::uint8_t value) {
    // The golden stream with one byte replaced.
    bytes g = golden_stream();
    g[offset] = value;
    return g;
}

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.label; }

class StreamFailureTest : public ::testing::TestWithParam<failure_case> {};

TEST_P(StreamFailureTest, FailsWithTheStreamsText) {
    const bytes input = GetParam().make();
    // Handlers are tried top to bottom, so the first listed type that matches decides which nature
    // is checked; an exception of any other type escapes and fails the test.
    try {
        retrieve_bytes(input);
        ADD_FAILURE() << "no failure";
    } catch (const runtime_io_error& e) {
        EXPECT_EQ(GetParam().nature, failure_case::runtime_io);
        EXPECT_EQ(e.what(), GetParam().message);
    } catch (const io_error& e) {
        EXPECT_EQ(GetParam().nature, failure_case::io);
        EXPECT_EQ(e.what(), GetParam().message);
    } catch (const retrieval_error& e) {
        EXPECT_EQ(GetParam().nature, failure_case::retrieval);
        EXPECT_EQ(e.what(), GetParam().message);
    } catch (const support::contract_violation& e) {
        EXPECT_EQ(GetParam().nature, failure_case::postcondition);
        EXPECT_EQ(e.kind(), support::violation_kind::postcondition);
        EXPECT_EQ(e.tag(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StreamFailureTest,
    ::testing::Values(
        failure_case{"NothingSent", [] { return bytes{}; }, "Retrieve: unable to read type of storable.",
                     failure_case::runtime_io},
        failure_case{"WrongKind", [] { return golden_with(0, 13); }, "invalid retrieve type", failure_case::retrieval},
        failure_case{"KindZero", [] { return golden_with(0, 0); }, "invalid retrieve type", failure_case::retrieval},
        failure_case{"NoBlockLength", [] { return cut_golden(3); }, "Independent retrieve: unable to read buffer size.",
                     failure_case::runtime_io},
        failure_case{"BlockCutShort", [] { return cut_golden(300); }, "", failure_case::io},
        failure_case{"UnknownType",
                     [] {
                         // An object of type number 77, which no record declares.
                         return message_stream(standard_message_type, [](block_writer& w, const numbering&) {
                             w.put_i32(1);
                             put_message(w, 0x10, 77, 0, 0);
                         });
                     },
                     "Independent retrieve: unknown type.", failure_case::retrieval},
        failure_case{"RootOfUnknownClass",
                     [] {
                         // GAME_STATE is declared but is not a class the reader builds, and the
                         // error text is the class name.
                         return message_stream(
                             [](block_writer& w, const numbering&) { put_type(w, "GAME_STATE", 0, 12, {}, {}); },
                             [](block_writer& w, const numbering&) {
                                 w.put_i32(1);
                                 w.put_identity(0x10);
                                 w.put_u32(12);
                                 w.put_i32(1);
                             });
                     },
                     "GAME_STATE", failure_case::retrieval},
        failure_case{"RootOfUnknownClassNamedWithControlBytes",
                     [] {
                         // The class name's control bytes come back in the error text as \x
                         // escapes with two hex digits.
                         return message_stream(
                             [](block_writer& w, const numbering&) { put_type(w, "BAD\nNAME\x1B", 0, 12, {}, {}); },
                             [](block_writer& w, const numbering&) {
                                 w.put_i32(1);
                                 w.put_identity(0x10);
                                 w.put_u32(12);
                                 w.put_i32(1);
                             });
                     },
                     "BAD\\x0ANAME\\x1B", failure_case::retrieval},
        failure_case{"ReferenceToUnknownClass",
                     [] {
                         // A GAME_STATE object referred to by the message's text; the type count
                         // is 7 for the added record.
                         return message_stream(
                             [](block_writer& w, const numbering& n) {
                                 put_type(w, "GAME_STATE", 0, 12, {}, {});
                                 standard_message_type(w, n);
                             },
                             [](block_writer& w, const numbering& n) {
                                 w.put_i32(2);
                                 w.put_identity(0x10);
                                 w.put_u32(12);
                                 w.put_i32(1);
                                 put_message(w, 0x20, n.message, 0, 0x10);
                             },
                             7);
                     },
                     "GAME_STATE", failure_case::retrieval},
        failure_case{"ExpandedAttribute",
                     [] {
                         return message_stream(
                             [](block_writer& w, const numbering& n) {
                                 // MESSAGE gains an attribute in a form the reader reports as not
                                 // a supported object.
                                 auto a = nestseek_test::message_attributes(n);
                                 a.push_back({"position", 0x80, {4}});
                                 put_type(w, "MESSAGE", 0, n.message, {}, a);
                             },
                             [](block_writer& w, const numbering& n) {
                                 w.put_i32(1);
                                 put_message(w, 0x10, n.message, 0, 0);
                             });
                     },
                     "Recoverable retrieve: not a supported object.", failure_case::runtime_io},
        failure_case{"TupleSpecial",
                     [] {
                         // A special object whose type word sets other high bits than one_area's
                         // does; the reader refuses it as unsupported.
                         return message_stream(standard_message_type, [](block_writer& w, const numbering& n) {
                             w.put_i32(1);
                             w.put_identity(0x10);
                             w.put_u32(0x41000000u | static_cast<std::uint16_t>(n.special));
                             w.put_i32(1);
                             w.put_i32(1);
                             w.put_i32(1);
                         });
                     },
                     "Recoverable retrieve: unsupported object.", failure_case::runtime_io},
        failure_case{"BitAttribute",
                     [] {
                         return message_stream(
                             [](block_writer& w, const numbering& n) {
                                 // The object count is zero, so this attribute is refused while
                                 // the type records are read.
                                 auto a = nestseek_test::message_attributes(n);
                                 a.push_back({"flags", 0x28, {4}});
                                 put_type(w, "MESSAGE", 0, n.message, {}, a);
                             },
                             [](block_writer& w, const numbering&) { w.put_i32(0); });
                     },
                     "BIT type unsupported", failure_case::retrieval},
        failure_case{"MessageWithoutMyTurn",
                     [] {
                         return message_stream(
                             [](block_writer& w, const numbering& n) {
                                 // MESSAGE loses its last attribute; the object writes one flag
                                 // byte and two identity 0 references, and the reader reports the
                                 // class as mismatched.
                                 auto a = nestseek_test::message_attributes(n);
                                 a.pop_back();
                                 put_type(w, "MESSAGE", 0, n.message, {}, a);
                             },
                             [](block_writer& w, const numbering& n) {
                                 w.put_i32(1);
                                 w.put_identity(0x10);
                                 w.put_u32(n.message);
                                 w.put_i32(1);
                                 w.put_u8(0);
                                 w.put_identity(0);
                                 w.put_identity(0);
                             });
                     },
                     "Mismatch: MESSAGE", failure_case::retrieval},
        failure_case{"TextOfAnotherDeclaredType",
                     [] {
                         return message_stream(
                             [](block_writer& w, const numbering& n) {
                                 // The second attribute's declared type becomes INTEGER instead of
                                 // what the reader expects.
                                 auto a = nestseek_test::message_attributes(n);
                                 a[1].types = {n.integer};
                                 put_type(w, "MESSAGE", 0, n.message, {}, a);
                             },
                             [](block_writer& w, const numbering& n) {
                                 w.put_i32(1);
                                 put_message(w, 0x10, n.message, 0, 0);
                             });
                     },
                     "Mismatch: MESSAGE", failure_case::retrieval},
        failure_case{"NoObjects",
                     [] {
                         // A stream with no objects has no root, which is reported as a broken
                         // postcondition tagged result_exists.
                         return message_stream(standard_message_type,
                                               [](block_writer& w, const numbering&) { w.put_i32(0); });
                     },
                     "result_exists", failure_case::postcondition}),
    [](const auto& info) { return std::string(info.param.label); });

// Hostile streams: each a clean retrieval error, and no allocation beyond
// what the stream limit allows.
struct hostile_case {
    const char* label;
    std::function<bytes()> make;
    std::string message;
};

bytes raw(std::initializer_list<std::uint8_t> b) { return bytes(b); }

// One area object with a freely chosen item count, so the count checks can be exercised.
bytes one_area(std::int32_t item_count) {
    return message_stream(standard_message_type, [item_count](block_writer& w, const numbering& n) {
        w.put_i32(1);
        w.put_identity(0x10);
        w.put_u32(0x01000000u | static_cast<std::uint16_t>(n.special));
        w.put_i32(1);
        w.put_i32(item_count);
        w.put_i32(1);
    });
}

// An area whose item count passes the count check but whose items, with
// their block lengths, carry the stream past the limit.
bytes area_over_the_limit() {
    // header(count) builds one block holding a single SPECIAL type record and one area object with
    // that item count.
    const auto header = [](std::int32_t count) {
        block_writer w;
        w.put_i16(8);
        w.put_i16(7);
        w.put_i16(1);
        put_type(w, "SPECIAL", 0, 1, {0x08000000}, {});
        w.put_i32(1);
        w.put_identity(0x10);
        w.put_u32(0x01000001u);
        w.put_i32(1);
        w.put_i32(count);
        w.put_i32(1);
        return w;
    };
    // Sizes the header with count 0, then sets count to stream_limit minus that size. The count
    // alone fits the limit, but the items, the header and the items' own block lengths together go
    // over it.
    const std::size_t first_block = header(0).finish().size();
    const auto count = static_cast<std::int32_t>(stream_limit - first_block);
    block_writer w = header(count);
    const std::string items(static_cast<std::size_t>(count), 'x');
    w.put_items(items.data(), items.size());
    return w.finish();
}

bytes objects(const std::function<void(block_writer&, const numbering&)>& body) {
    // A message stream with the standard MESSAGE type and the given objects.
    return message_stream(standard_message_type, body);
}

void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.label; }

class StreamHostileTest : public ::testing::TestWithParam<hostile_case> {};

TEST_P(StreamHostileTest, IsRejectedCleanly) {
    const bytes input = GetParam().make();
    // Armed after the input is built, so only the reader's allocations count.
    nestseek_test::arm_allocation_probe();
    try {
        retrieve_bytes(input);
        ADD_FAILURE() << "accepted";
    } catch (const retrieval_error& e) {
        EXPECT_EQ(e.what(), GetParam().message);
    }
    // Checked after the error as well: huge declared counts must be refused before anything of
    // that size is allocated.
    EXPECT_LE(nestseek_test::largest_allocation_since_armed(), stream_limit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StreamHostileTest,
    ::testing::Values(
        hostile_case{"EmptyBlock", [] { return raw({14, 0, 0, 0, 0}); }, "Independent retrieve: invalid buffer size."},
        hostile_case{"HugeBlock", [] { return raw({14, 0x7F, 0xFF, 0xFF, 0xFF, 0, 8}); },
                     "Independent retrieve: invalid buffer size."},
        hostile_case{"BlockJustOverCapacity", [] { return raw({14, 0x00, 0x04, 0x00, 0x01}); },
                     "Independent retrieve: invalid buffer size."},
        hostile_case{"StreamOverOneMebibyte",
                     [] { return area_over_the_limit(); },
                     "Independent retrieve: stream over the limit of 1 MiB."},
        hostile_case{"MessageOverOneMebibyte",
                     [] { return store(*make_message("Estate Agent", std::string(1500000, 'm'))); },
                     "Independent retrieve: stream over the limit of 1 MiB."},
        hostile_case{"TwoTextsTogetherOverOneMebibyte",
                     [] { return store(*make_message(std::string(600000, 'c'), std::string(600000, 't'))); },
                     "Independent retrieve: stream over the limit of 1 MiB."},
        hostile_case{"NegativeTypeCount", [] { return raw({14, 0, 0, 0, 6, 0, 8, 0, 7, 0xFF, 0xFF}); },
                     "Recoverable retrieve: negative type count."},
        hostile_case{"TypeCountBeyondTheStream", [] { return raw({14, 0, 0, 0, 6, 0, 8, 0, 7, 0x7F, 0xFF}); },
                     "Recoverable retrieve: type count beyond the stream."},
        hostile_case{"NegativeObjectCount", [] { return objects([](block_writer& w, const numbering&) { w.put_i32(-1); }); },
                     "Recoverable retrieve: negative object count."},
        hostile_case{"ObjectCountBeyondTheStream",
                     [] { return objects([](block_writer& w, const numbering&) { w.put_i32(0x7FFFFFFF); }); },
                     "Recoverable retrieve: object count beyond the stream."},
        hostile_case{"ItemCountBeyondTheStream", [] { return one_area(0x7FFFFFFF); },
                     "Recoverable retrieve: item count beyond the stream."},
        hostile_case{"NegativeItemCount", [] { return one_area(-5); }, "Recoverable retrieve: negative item count."},
        hostile_case{"DuplicateIdentity",
                     [] {
                         return objects([](block_writer& w, const numbering& n) {
                             // Two objects with the same identity 0x10.
                             w.put_i32(2);
                             put_area(w, 0x10, n.special, "a");
                             put_area(w, 0x10, n.special, "b");
                         });
                     },
                     "Recoverable retrieve: duplicate identity."},
        hostile_case{"VoidIdentity",
                     [] {
                         return objects([](block_writer& w, const numbering& n) {
                             // An object whose identity is 0 is refused.
                             w.put_i32(1);
                             put_message(w, 0, n.message, 0, 0);
                         });
                     },
                     "Recoverable retrieve: invalid identity."},
        hostile_case{"DanglingReference",
                     [] {
                         return objects([](block_writer& w, const numbering& n) {
                             w.put_i32(1);
                             // client_name refers to 0x99, which no object has.
                             put_message(w, 0x10, n.message, 0x99, 0);
                         });
                     },
                     "Recoverable retrieve: dangling reference."},
        hostile_case{"ReferenceOfTheWrongClass",
                     [] {
                         return objects([](block_writer& w, const numbering& n) {
                             w.put_i32(2);
                             put_area(w, 0x10, n.special, "Nestseeker");
                             // client_name refers to an area instead of a STRING.
                             put_message(w, 0x20, n.message, 0x10, 0);
                         });
                     },
                     "Recoverable retrieve: reference of the wrong class."},
        hostile_case{"MessageAsItsOwnText",
                     [] {
                         return objects([](block_writer& w, const numbering& n) {
                             w.put_i32(1);
                             // A message that names itself as both texts is caught by the same
                             // class check.
                             put_message(w, 0x10, n.message, 0x10, 0x10);
                         });
                     },
                     "Recoverable retrieve: reference of the wrong class."},
        hostile_case{"CountBeyondItsArea",
                     [] {
                         return objects([](block_writer& w, const numbering& n) {
                             w.put_i32(3);
                             put_area(w, 0x10, n.special, "ab");
                             // A count of 50 over an area of two items.
                             put_string(w, 0x20, n.string, 50, 0x10);
                             put_message(w, 0x30, n.message, 0x20, 0x20);
                         });
                     },
                     "Recoverable retrieve: text count beyond its area."},
        hostile_case{"DuplicateTypeNumber",
                     [] {
                         return message_stream(
                             [](block_writer& w, const numbering& n) {
                                 // MESSAGE declared with STRING's type number.
                                 put_type(w, "MESSAGE", 0, n.string, {}, nestseek_test::message_attributes(n));
                             },
                             [](block_writer& w, const numbering&) { w.put_i32(0); });
                     },
                     "Recoverable retrieve: duplicate type number."},
        hostile_case{"NegativeNameLength",
                     [] { return raw({14, 0, 0, 0, 16, 0, 8, 0, 7, 0, 1, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}); },
                     "Recoverable retrieve: negative name length."},
        hostile_case{"BytesAfterTheStream",
                     [] {
                         bytes g = golden_stream();
                         // One byte past a whole stream, which retrieve_bytes rejects.
                         g.push_back(14);
                         return g;
                     },
                     "Independent retrieve: bytes after the end of the stream."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(StreamRobustnessTest, EveryPrefixOfTheExampleIsAnErrorAndTheWholeAMessage) {
    const bytes g = golden_stream();
    // Every proper prefix, the empty one included, must throw; only the full stream gives a
    // message.
    for (std::size_t n = 0; n < g.size(); ++n) {
        const bytes prefix(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(retrieve_bytes(prefix), std::exception) << "prefix of " << n;
    }
    EXPECT_NE(retrieve_bytes(g).message, nullptr);
}

TEST(StreamRobustnessTest, EveryBitFlipOfTheExampleGivesAMessageOrAnError) {
    const bytes g = golden_stream();
    int messages = 0;
    int errors = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Each of the eight bits of each byte is flipped singly; reading must either give a
        // message or throw a std::exception.
        for (int bit = 0; bit < 8; ++bit) {
            bytes flipped = g;
            flipped[i] ^= static_cast<std::uint8_t>(1u << bit);
            try {
                const retrieved r = retrieve_bytes(flipped);
                ++messages;
            } catch (const std::exception&) {
                ++errors;
            }
        }
    }
    // 438 bytes times 8 bits gives 3504 attempts, each counted exactly once.
    EXPECT_EQ(messages + errors, static_cast<int>(g.size() * 8));
    // Flips in the characters keep a message; flips in the framing do not.
    EXPECT_GT(messages, 0);
    EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace nestseek::protocol
