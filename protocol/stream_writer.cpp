/*
 * Turns a MESSAGE graph into the recoverable object stream. block_writer lays values out after a
 * single kind byte in blocks, each opened with a four-byte length that end_block fills in once the
 * block closes. graph_writer first collects the graph's objects, giving each an identity in
 * collection order and noting the classes they need. Only then does it write the header, the
 * needed type records sorted by type number, the object count and each object. Writing depends on
 * that collection because references are looked up by identity. store checks the layout's identity
 * scheme and runs one graph_writer per call.
 */
#include "protocol/stream_writer.hpp"

#include "support/contracts.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace nestseek::protocol {

block_writer::block_writer(std::uint8_t kind) {
    // A message with ordinary texts fits.
    out_.reserve(1024);
    out_.push_back(kind);
}

// Patches the placeholder at block_start_ with the payload count, big-endian: 300 bytes give 00 00
// 01 2C. With no open block it does nothing, so finish can always call it.
void block_writer::end_block() {
    if (!in_block_) return;
    const auto n = static_cast<std::uint32_t>(block_used_);
    out_[block_start_] = static_cast<std::uint8_t>(n >> 24);
    out_[block_start_ + 1] = static_cast<std::uint8_t>(n >> 16);
    out_[block_start_ + 2] = static_cast<std::uint8_t>(n >> 8);
    out_[block_start_ + 3] = static_cast<std::uint8_t>(n);
    in_block_ = false;
    block_used_ = 0;
}

// Zero-length values write nothing and open no block. A value that would push the block past
// limit_ closes it first, and a new block starts with four zero bytes to be patched later. With
// limit 1, each value after the first closes the previous block, so every value sits in a block of
// its own; a 4-byte value still goes into a block alone.
void block_writer::put_value(const std::uint8_t* data, std::size_t n) {
    support::require(n <= block_capacity, "value_fits_block");
    if (n == 0) return;
    if (in_block_ && block_used_ + n > limit_) end_block();
    if (!in_block_) {
        block_start_ = out_.size();
        out_.insert(out_.end(), 4, 0);
        in_block_ = true;
    }
    out_.insert(out_.end(), data, data + n);
    block_used_ += n;
}

void block_writer::put_u8(std::uint8_t v) { put_value(&v, 1); }

// Big-endian two's complement through the unsigned cast: -2 gives FF FE.
void block_writer::put_i16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    const std::array<std::uint8_t, 2> b{static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    put_value(b.data(), b.size());
}

void block_writer::put_u32(std::uint32_t u) {
    const std::array<std::uint8_t, 4> b{static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                                        static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    put_value(b.data(), b.size());
}

// Same bytes as the unsigned form: -1 gives FF FF FF FF.
void block_writer::put_i32(std::int32_t v) { put_u32(static_cast<std::uint32_t>(v)); }

// The cap keeps the length a non-negative int16. An empty name writes only its length, 00 00,
// because put_value skips empty values.
void block_writer::put_name(std::string_view name) {
    support::require(name.size() <= 0x7FFF, "name_fits");
    put_i16(static_cast<std::int16_t>(name.size()));
    put_value(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
}

// The marker and the identity are two separate values, so with a small limit they can land in
// different blocks.
void block_writer::put_identity(std::uint32_t id) {
    put_u8(identity_marker);
    put_u32(id);
}

void block_writer::put_items(const char* data, std::size_t n) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    if (n == 0) return;
    // The fit test uses block_capacity; the pieces then go through put_value, which still applies
    // limit_. With capacity C and 2C + 5 items, the pieces are C, C and 5, and each piece starts a
    // new block.
    if (in_block_ && block_used_ + n > block_capacity) end_block();
    while (n > 0) {
        const std::size_t piece = std::min(n, block_capacity);
        put_value(bytes, piece);
        bytes += piece;
        n -= piece;
    }
}

// out_ is moved out, so finish is the last call on a writer.
std::vector<std::uint8_t> block_writer::finish() {
    end_block();
    return std::move(out_);
}

namespace {

// Our classes of a MESSAGE graph, as the stream describes them.
enum class cls { special, boolean, character, integer, string, message };

struct attribute_description {
    const char* name;
    std::uint8_t kind;
    std::vector<cls> declared;
};

// The tables are built once, on the first call. SPECIAL has no attributes and gets the empty
// table. MESSAGE lists its attributes in declaration order, and write_object writes their values
// in reverse.
const std::vector<attribute_description>& attributes_of(cls c) {
    static const std::vector<attribute_description> none;
    static const std::vector<attribute_description> boolean{{"item", kind_boolean, {cls::boolean}}};
    static const std::vector<attribute_description> character{{"item", kind_character, {cls::character}}};
    static const std::vector<attribute_description> integer{{"item", kind_integer, {cls::integer}}};
    static const std::vector<attribute_description> string{
        {"area", kind_reference, {cls::special, cls::character}},
        {"object_comparison", kind_boolean, {cls::boolean}},
        {"internal_hash_code", kind_integer, {cls::integer}},
        {"count", kind_integer, {cls::integer}},
    };
    static const std::vector<attribute_description> message{
        {"client_name", kind_reference, {cls::string}},
        {"text", kind_reference, {cls::string}},
        {"over", kind_boolean, {cls::boolean}},
        {"my_turn", kind_boolean, {cls::boolean}},
    };
    switch (c) {
        case cls::boolean: return boolean;
        case cls::character: return character;
        case cls::integer: return integer;
        case cls::string: return string;
        case cls::message: return message;
        case cls::special: break;
    }
    return none;
}

const char* name_of(cls c) {
    switch (c) {
        case cls::special: return "SPECIAL";
        case cls::boolean: return "BOOLEAN";
        case cls::character: return "CHARACTER";
        case cls::integer: return "INTEGER";
        case cls::string: return "STRING";
        case cls::message: return "MESSAGE";
    }
    return "";
}

// Only the three basic value classes carry flags; SPECIAL, STRING and MESSAGE get 0.
std::int32_t type_flags_of(cls c) {
    switch (c) {
        case cls::boolean: return type_basic | 1;
        case cls::character: return type_basic | 2;
        case cls::integer: return type_basic | 8;
        default: return 0;
    }
}

std::int16_t number_of(cls c, const stream_layout& l) {
    switch (c) {
        case cls::special: return l.special;
        case cls::boolean: return l.boolean;
        case cls::character: return l.character;
        case cls::integer: return l.integer;
        case cls::string: return l.string;
        case cls::message: return l.message;
    }
    return 0;
}

class graph_writer {
public:
    // Reserves room for the five objects a graph can have: two areas, two texts and the message.
    // layout_ is a reference, so the layout must outlive the writer, as it does in store.
    explicit graph_writer(const stream_layout& l) : layout_(l) { order_.reserve(5); }

    // With the default layout and two distinct non-void texts, the areas get 0x10 and 0x30, the
    // texts 0x20 and 0x40 and the message 0x50, and all six classes are written in number order.
    std::vector<std::uint8_t> run(const MESSAGE& m) {
        collect(m);
        block_writer w;
        w.put_i16(body_overhead);
        w.put_i16(layout_.system_type_count);
        std::array<std::pair<std::int16_t, cls>, class_count> by_number;
        std::size_t used = 0;
        for (std::size_t c = 0; c < class_count; ++c)
            if (types_[c]) by_number[used++] = {number_of(static_cast<cls>(c), layout_), static_cast<cls>(c)};
        // Six at most: put each in its place.
        for (std::size_t i = 1; i < used; ++i)
            for (std::size_t j = i; j > 0 && by_number[j].first < by_number[j - 1].first; --j)
                std::swap(by_number[j], by_number[j - 1]);
        // Two classes with the same number would make the type records ambiguous, so the check
        // fails on a repeat, which sorting has made adjacent.
        for (std::size_t i = 1; i < used; ++i)
            support::check(by_number[i - 1].first != by_number[i].first, "distinct_type_numbers");
        w.put_i16(static_cast<std::int16_t>(used));
        for (std::size_t i = 0; i < used; ++i) write_type(w, by_number[i].second);
        w.put_i32(static_cast<std::int32_t>(order_.size()));
        // Objects go out in collection order, areas before their texts and texts before the
        // message, so every reference points to an identity already written.
        for (const auto& o : order_) write_object(w, o, m);
        return w.finish();
    }

private:
    struct entry {
        cls kind;
        const void* object;
        std::uint32_t id;
    };

    // Marks the class and the classes its attributes declare, one level deep: a MESSAGE with void
    // texts marks only MESSAGE, STRING and BOOLEAN.
    void record(cls c) {
        if (types_[static_cast<std::size_t>(c)]) return;
        types_[static_cast<std::size_t>(c)] = true;
        for (const auto& a : attributes_of(c))
            for (cls d : a.declared) types_[static_cast<std::size_t>(d)] = true;
    }

    std::uint32_t add(cls c, const void* object) {
        // Identities run first_identity, first_identity + step and so on: with 0x10 and 0x10, the
        // third object gets 0x30.
        const std::uint32_t id = layout_.first_identity + layout_.identity_step * static_cast<std::uint32_t>(order_.size());
        order_.push_back({c, object, id});
        record(c);
        return id;
    }

    // A MESSAGE graph has five objects at most: a look through them is enough.
    bool known(const void* object) const {
        return std::any_of(order_.begin(), order_.end(), [object](const entry& e) { return e.object == object; });
    }

    void collect_text(const text_ref& t) {
        if (!t || known(t.get())) return;
        // An area shared by both texts is added once, and it is added before the first text that
        // uses it.
        if (!known(t->area().get())) add(cls::special, t->area().get());
        add(cls::string, t.get());
    }

    // client_name is collected before text, so with distinct texts client_name's objects get the
    // lower identities; a text that is the same object as client_name is skipped.
    void collect(const MESSAGE& m) {
        collect_text(m.client_name());
        collect_text(m.text());
        add(cls::message, &m);
    }

    void write_type(block_writer& w, cls c) {
        w.put_name(name_of(c));
        w.put_i32(type_flags_of(c));
        w.put_i16(number_of(c, layout_));
        // SPECIAL carries one pattern; every other type has none.
        if (c == cls::special) {
            w.put_i16(1);
            w.put_i32(pattern_of_characters);
        } else {
            w.put_i16(0);
        }
        const auto& attributes = attributes_of(c);
        w.put_i16(static_cast<std::int16_t>(attributes.size()));
        for (const auto& a : attributes) {
            w.put_name(a.name);
            w.put_u8(a.kind);
            w.put_i16(static_cast<std::int16_t>(a.declared.size()));
            for (cls d : a.declared) w.put_i16(number_of(d, layout_));
        }
    }

    // 0 stands for a void reference; store keeps the first identity above 1.
    std::uint32_t id_of(const void* object) const {
        if (object == nullptr) return 0;
        for (const auto& e : order_)
            if (e.object == object) return e.id;
        // Reached only for an object that collect did not see.
        support::check(false, "object_collected");
        return 0;
    }

    void write_object(block_writer& w, const entry& e, const MESSAGE& m) {
        w.put_identity(e.id);
        // The number goes through uint16 so that a negative type number does not set the high
        // bytes before object_special is ORed in.
        const auto number = static_cast<std::uint16_t>(number_of(e.kind, layout_));
        switch (e.kind) {
            case cls::special: {
                const auto* area = static_cast<const CHARACTER_AREA*>(e.object);
                w.put_u32(object_special | number);
                w.put_i32(1);
                w.put_i32(static_cast<std::int32_t>(area->items.size()));
                w.put_i32(1);
                // The whole capacity is written, not just the count, so unused items and the zero
                // byte are kept.
                w.put_items(area->items.data(), area->items.size());
                break;
            }
            case cls::string: {
                const auto* s = static_cast<const STRING*>(e.object);
                w.put_u32(number);
                w.put_i32(1);
                w.put_i32(s->count());
                w.put_i32(0);  // internal_hash_code
                w.put_u8(0);   // object_comparison
                w.put_identity(id_of(s->area().get()));
                break;
            }
            case cls::message:
                w.put_u32(number);
                w.put_i32(1);
                // Values go in reverse declaration order: my_turn, over, text, client_name.
                w.put_u8(m.my_turn() ? 1 : 0);
                w.put_u8(m.over() ? 1 : 0);
                w.put_identity(id_of(m.text().get()));
                w.put_identity(id_of(m.client_name().get()));
                break;
            // collect only adds SPECIAL, STRING and MESSAGE objects, so no other case arises.
            default:
                break;
        }
    }

    // Must equal the number of cls enumerators.
    static constexpr std::size_t class_count = 6;
    const stream_layout& layout_;
    std::array<bool, class_count> types_{};
    std::vector<entry> order_;
};

}  // namespace

// Both layout rules are checked before anything is written: the first identity is above 1 so it is
// not void, and a positive step makes consecutive identities differ.
std::vector<std::uint8_t> store(const MESSAGE& m, const stream_layout& layout) {
    support::require(layout.first_identity > 1, "identities_not_void");
    support::require(layout.identity_step > 0, "identities_distinct");
    return graph_writer(layout).run(m);
}

}  // namespace nestseek::protocol
