// Shared by the codec tests and the fuzz corpus replay: the 438-byte stream
// of a MESSAGE with client_name and text two separate texts "Nestseeker",
// and helpers to put streams together by hand.
#pragma once

#include "protocol/message.hpp"
#include "protocol/stream_writer.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nestseek_test {

// Reads hex digits of either case in pairs, high nibble first, and skips every other character, so
// spaces between bytes do not matter: "0E 1a" gives 0x0E, 0x1A. A lone digit left at the end is
// dropped, since a nibble is only written out together with its partner.
inline std::vector<std::uint8_t> from_hex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else continue;
        // high is -1 between bytes and holds the first digit of a pair until the second one
        // arrives.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// Offset and bytes, row by row.
inline const std::vector<std::pair<std::size_t, const char*>>& golden_rows() {
    // Each row's offset must equal the total length of the rows before it. golden_stream checks
    // this, so changing a row without fixing the offsets that follow gives an empty stream. The
    // table is built on the first call and returned by reference.
    static const std::vector<std::pair<std::size_t, const char*>> rows{
    {0, "0E"},
    {1, "00 00 01 B1"},
    {5, "00 08"},
    {7, "00 07"},
    {9, "00 06"},
    {11, "00 07 53 50 45 43 49 41 4C"},
    {20, "00 00 00 00 00 01 00 01 08 00 00 00 00 00"},
    {34, "00 07 42 4F 4F 4C 45 41 4E"},
    {43, "00 00 03 01 00 02 00 00 00 01"},
    {53, "00 04 69 74 65 6D 04 00 01 00 02"},
    {64, "00 09 43 48 41 52 41 43 54 45 52"},
    {75, "00 00 03 02 00 03 00 00 00 01"},
    {85, "00 04 69 74 65 6D 08 00 01 00 03"},
    {96, "00 07 49 4E 54 45 47 45 52"},
    {105, "00 00 03 08 00 04 00 00 00 01"},
    {115, "00 04 69 74 65 6D 10 00 01 00 04"},
    {126, "00 06 53 54 52 49 4E 47"},
    {134, "00 00 00 00 00 05 00 00 00 04"},
    {144, "00 04 61 72 65 61 F8 00 02 00 01 00 03"},
    {157, "00 11 6F 62 6A 65 63 74 5F 63 6F 6D 70 61 72 69 73 6F 6E 04 00 01 00 02"},
    {181, "00 12 69 6E 74 65 72 6E 61 6C 5F 68 61 73 68 5F 63 6F 64 65 10 00 01 00 04"},
    {206, "00 05 63 6F 75 6E 74 10 00 01 00 04"},
    {218, "00 07 4D 45 53 53 41 47 45"},
    {227, "00 00 00 00 00 06 00 00 00 04"},
    {237, "00 0B 63 6C 69 65 6E 74 5F 6E 61 6D 65 F8 00 01 00 05"},
    {255, "00 04 74 65 78 74 F8 00 01 00 05"},
    {266, "00 04 6F 76 65 72 04 00 01 00 02"},
    {277, "00 07 6D 79 5F 74 75 72 6E 04 00 01 00 02"},
    {291, "00 00 00 05"},
    {295, "04 00 00 00 10 01 00 00 01 00 00 00 01 00 00 00 0B 00 00 00 01"},
    {316, "4E 65 73 74 73 65 65 6B 65 72 00"},
    {327, "04 00 00 00 20 00 00 00 05 00 00 00 01"},
    {340, "00 00 00 0A 00 00 00 00 00 04 00 00 00 10"},
    {354, "04 00 00 00 30 01 00 00 01 00 00 00 01 00 00 00 0B 00 00 00 01"},
    {375, "4E 65 73 74 73 65 65 6B 65 72 00"},
    {386, "04 00 00 00 40 00 00 00 05 00 00 00 01"},
    {399, "00 00 00 0A 00 00 00 00 00 04 00 00 00 30"},
    {413, "04 00 00 00 50 00 00 00 06 00 00 00 01"},
    {426, "00 00 04 00 00 00 40 04 00 00 00 20"},
    };
    return rows;
}

// Appends the rows in order. Any row whose offset is not the length so far makes the result empty,
// so a test comparing against it fails instead of checking shifted bytes.
inline std::vector<std::uint8_t> golden_stream() {
    std::vector<std::uint8_t> out;
    for (const auto& [offset, hex] : golden_rows()) {
        if (offset != out.size()) return {};  // the table itself is wrong
        const auto bytes = from_hex(hex);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Hand-made streams: type records and object records value by value.
struct attribute_row {
    std::string name;
    // The kind byte, written right after the name.
    std::uint8_t kind;
    // Type numbers the attribute declares, written as a count and then each number.
    std::vector<std::int16_t> types;
};

// Writes a type record field by field: name, flags (left out when with_flags is false), type
// number, pattern count and patterns, then for each attribute its name, kind byte, type count and
// type numbers. Counts are cast to int16 without checks.
inline void put_type(nestseek::protocol::block_writer& w, const std::string& name, std::int32_t flags,
                     std::int16_t number, const std::vector<std::int32_t>& patterns,
                     const std::vector<attribute_row>& attributes, bool with_flags = true) {
    w.put_name(name);
    if (with_flags) w.put_i32(flags);
    w.put_i16(number);
    w.put_i16(static_cast<std::int16_t>(patterns.size()));
    for (auto p : patterns) w.put_i32(p);
    w.put_i16(static_cast<std::int16_t>(attributes.size()));
    for (const auto& a : attributes) {
        w.put_name(a.name);
        w.put_u8(a.kind);
        w.put_i16(static_cast<std::int16_t>(a.types.size()));
        for (auto t : a.types) w.put_i16(t);
    }
}

// The six types of a MESSAGE graph under the given numbers
// (special, boolean, character, integer, string, message).
struct numbering {
    // The defaults match those of stream_layout, so a hand-made stream and store() with a default
    // layout number the classes the same way.
    std::int16_t special = 1, boolean = 2, character = 3, integer = 4, string = 5, message = 6;
};

// Writes only the four basic types; the caller writes STRING and MESSAGE, whose attribute lists
// vary.
inline void put_basic_types(nestseek::protocol::block_writer& w, const numbering& n, bool with_flags = true) {
    put_type(w, "SPECIAL", 0, n.special, {0x08000000}, {}, with_flags);
    put_type(w, "BOOLEAN", 0x0301, n.boolean, {}, {{"item", 0x04, {n.boolean}}}, with_flags);
    put_type(w, "CHARACTER", 0x0302, n.character, {}, {{"item", 0x08, {n.character}}}, with_flags);
    put_type(w, "INTEGER", 0x0308, n.integer, {}, {{"item", 0x10, {n.integer}}}, with_flags);
}

// Same names, order and declared classes as the STRING table of attributes_of in
// stream_writer.cpp.
inline std::vector<attribute_row> string_attributes(const numbering& n) {
    return {{"area", 0xF8, {n.special, n.character}},
            {"object_comparison", 0x04, {n.boolean}},
            {"internal_hash_code", 0x10, {n.integer}},
            {"count", 0x10, {n.integer}}};
}

// Declaration order is client_name, text, over, my_turn; object records hold these values in the
// reverse order (see put_message).
inline std::vector<attribute_row> message_attributes(const numbering& n) {
    return {{"client_name", 0xF8, {n.string}},
            {"text", 0xF8, {n.string}},
            {"over", 0x04, {n.boolean}},
            {"my_turn", 0x04, {n.boolean}}};
}

// Same field order as the writer's SPECIAL object: identity, a type word with 0x01 in its top
// byte, 1, capacity, 1, then the items. The capacity counts the added zero byte, so "Nestseeker"
// (10 characters) gives 11.
inline void put_area(nestseek::protocol::block_writer& w, std::uint32_t id, std::int16_t type, const std::string& s) {
    w.put_identity(id);
    // The type goes through uint16 so that a negative number fills only the low two bytes: -1
    // gives 0x0100FFFF, not all ones.
    w.put_u32(0x01000000u | static_cast<std::uint16_t>(type));
    w.put_i32(1);
    w.put_i32(static_cast<std::int32_t>(s.size() + 1));
    w.put_i32(1);
    std::string items = s;
    items.push_back('\0');
    w.put_items(items.data(), items.size());
}

// Matches the writer's STRING object: identity, type, 1, count, internal_hash_code 0,
// object_comparison 0, then the identity of its area.
inline void put_string(nestseek::protocol::block_writer& w, std::uint32_t id, std::int16_t type, std::int32_t count,
                       std::uint32_t area) {
    w.put_identity(id);
    w.put_u32(static_cast<std::uint16_t>(type));
    w.put_i32(1);
    w.put_i32(count);
    w.put_i32(0);
    w.put_u8(0);
    w.put_identity(area);
}

// text is written before client_name and my_turn before over, the reverse of the declaration
// order, as graph_writer does; the parameters keep declaration order.
inline void put_message(nestseek::protocol::block_writer& w, std::uint32_t id, std::int16_t type,
                        std::uint32_t client_name, std::uint32_t text, bool over = false, bool my_turn = false) {
    w.put_identity(id);
    w.put_u32(static_cast<std::uint16_t>(type));
    w.put_i32(1);
    w.put_u8(my_turn);
    w.put_u8(over);
    w.put_identity(text);
    w.put_identity(client_name);
}

// A valid MESSAGE stream with every value in a block of its own, whose
// client_name and text are one text holding `text`. Its MESSAGE class has
// `padding` INTEGER attributes more than ours, which a reader drops: some
// 41 bytes and 6 blocks each. With a larger `block_limit` the same stream
// in fewer, larger blocks; `spare` characters make one more area that
// nothing refers to (read, then dropped).
inline std::vector<std::uint8_t> tiny_block_stream(int padding, const std::string& text,
                                                   std::size_t block_limit = 1, std::size_t spare = 0) {
    nestseek::protocol::block_writer w;
    w.set_block_limit(block_limit);
    // The default numbering, so the stream describes the same classes as store() with a default
    // layout.
    const numbering n;
    // The header as graph_writer::run writes it: an int16 (8 here, where run writes
    // body_overhead), the system type count 7, then the count of the six type records that follow.
    w.put_i16(8);
    w.put_i16(7);
    w.put_i16(6);
    put_basic_types(w, n);
    put_type(w, "STRING", 0, n.string, {}, string_attributes(n));
    auto attributes = message_attributes(n);
    // The extra attributes are named p0, p1 and onward, each an INTEGER.
    for (int i = 0; i < padding; ++i) attributes.push_back({"p" + std::to_string(i), 0x10, {n.integer}});
    put_type(w, "MESSAGE", 0, n.message, {}, attributes);
    // Three objects (area, text, message), or four when a spare area comes first.
    w.put_i32(spare > 0 ? 4 : 3);
    // The spare area gets spare - 1 characters plus its zero byte, so its capacity is spare; the
    // spare > 0 test also keeps spare - 1 from wrapping.
    if (spare > 0) put_area(w, 0x40, n.special, std::string(spare - 1, 'x'));
    put_area(w, 0x10, n.special, text);
    // Text 0x20 counts only the characters of text and points at area 0x10, so its count is one
    // less than that area's capacity.
    put_string(w, 0x20, n.string, static_cast<std::int32_t>(text.size()), 0x10);
    w.put_identity(0x30);
    w.put_u32(static_cast<std::uint16_t>(n.message));
    w.put_i32(1);
    // Attribute values go in reverse declaration order, so the padding comes first, from
    // p(padding-1) down to p0, each holding its own index. With padding 2 the values are 1, then
    // 0, followed by my_turn and over.
    for (int i = padding - 1; i >= 0; --i) w.put_i32(i);
    w.put_u8(0);
    w.put_u8(0);
    // Both text and client_name refer to text 0x20, so the two share one text.
    w.put_identity(0x20);
    w.put_identity(0x20);
    return w.finish();
}

// The first difference between two messages' graphs, "" when they have
// the same texts, capacities, flags and sharing.
inline std::string graph_difference(const nestseek::MESSAGE& a, const nestseek::MESSAGE& b) {
    const auto text_difference = [](const char* which, const nestseek::text_ref& x,
                                    const nestseek::text_ref& y) -> std::string {
        if ((x == nullptr) != (y == nullptr)) return std::string(which) + ": void in one only";
        if (!x) return "";
        if (x->count() != y->count()) return std::string(which) + ": counts differ";
        // Compares every item of both areas, including unused capacity and the trailing zero, so
        // "abc" in an area of 4 and "abc" in an area of 8 differ.
        if (x->area()->items != y->area()->items) return std::string(which) + ": areas differ";
        return "";
    };
    if (a.over() != b.over()) return "over differs";
    if (a.my_turn() != b.my_turn()) return "my_turn differs";
    if (auto d = text_difference("client_name", a.client_name(), b.client_name()); !d.empty()) return d;
    if (auto d = text_difference("text", a.text(), b.text()); !d.empty()) return d;
    // Sharing is compared only when a has both texts; if b lacked one of them, text_difference has
    // already reported it.
    if (a.client_name() && a.text()) {
        // Here shared means the same STRING object; the next test compares areas, which two
        // distinct texts can still share.
        if ((a.client_name() == a.text()) != (b.client_name() == b.text())) return "one text shared in one only";
        if ((a.client_name()->area() == a.text()->area()) != (b.client_name()->area() == b.text()->area()))
            return "one area shared in one only";
    }
    return "";
}

}  // namespace nestseek_test
