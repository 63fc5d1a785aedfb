#include "protocol/stream_reader.hpp"

#include "protocol/printable.hpp"
#include "protocol/stream_errors.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace nestseek::protocol {

bool buffer_input::read(std::uint8_t* out, std::size_t n) {
    if (bytes_.size() - pos_ < n) {
        if (!complete_) throw need_more_bytes{};
        pos_ = bytes_.size();
        return false;
    }
    if (n > 0) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
}

std::size_t buffer_input::available_bound() const {
    return complete_ ? bytes_.size() - pos_ : std::numeric_limits<std::size_t>::max();
}

namespace {

[[noreturn]] void fail(const std::string& text) { throw retrieval_error(text); }

// The block framing: values are taken from the current block; a value that
// does not fit into what is left of it starts at the next block.
class block_reader {
public:
    explicit block_reader(byte_input& in) : in_(in) {}

    std::uint8_t kind() {
        std::uint8_t k = 0;
        if (!in_.read(&k, 1)) throw runtime_io_error(text_no_kind);
        taken_ = 1;
        return k;
    }

    const std::uint8_t* take(std::size_t n) {
        if (block_.size() - pos_ < n) next_block(n);
        const std::uint8_t* p = block_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::uint8_t u8() { return *take(1); }
    std::int16_t i16() {
        const auto* p = take(2);
        return static_cast<std::int16_t>((p[0] << 8) | p[1]);
    }
    std::uint32_t u32() {
        const auto* p = take(4);
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // An upper bound of the body bytes that can still follow.
    std::size_t bound() const {
        const std::size_t framed_left = stream_limit - taken_;
        return (block_.size() - pos_) + std::min(framed_left, in_.available_bound());
    }

    // `count` items of at least `each` bytes must fit into what can follow.
    void check_count(std::int64_t count, std::size_t each, const char* what) const {
        if (count < 0) fail(std::string("Recoverable retrieve: negative ") + what + ".");
        if (static_cast<std::uint64_t>(count) * each > bound())
            fail(std::string("Recoverable retrieve: ") + what + " beyond the stream.");
    }

private:
    void next_block(std::size_t n) {
        std::uint8_t head[4];
        if (!in_.read(head, 4)) throw runtime_io_error(text_no_block_size);
        const std::uint32_t length =
            (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) | (std::uint32_t{head[2]} << 8) | head[3];
        if (length == 0 || length > block_capacity) fail("Independent retrieve: invalid buffer size.");
        if (taken_ + 4 + length > stream_limit) fail("Independent retrieve: stream too large.");
        if (length < n) fail("Independent retrieve: value longer than its block.");
        block_.resize(length);
        if (!in_.read(block_.data(), length)) throw io_error("");
        taken_ += 4 + length;
        pos_ = 0;
    }

    byte_input& in_;
    std::vector<std::uint8_t> block_;
    std::size_t pos_ = 0;
    std::size_t taken_ = 0;
};

// Our classes, as a stored type maps to them.
enum class local { none, message, string, characters, basic };

struct stored_attribute {
    std::string name;
    std::uint8_t kind = 0;
    std::vector<std::int16_t> types;
    int slot = -1;  // the local attribute it goes into, -1 when dropped
};

struct stored_type {
    std::string name;
    std::int32_t flags = 0;
    std::int16_t number = 0;
    std::vector<std::int32_t> patterns;
    std::vector<stored_attribute> attributes;
    local maps_to = local::none;
    bool mismatched = false;
};

std::size_t value_size(std::uint8_t kind) {
    switch (kind) {
        case kind_boolean:
        case kind_character:
        case kind_integer_8: return 1;
        case kind_integer_16: return 2;
        case kind_integer:
        case kind_wide_character: return 4;
        case kind_real:
        case kind_double:
        case kind_integer_64: return 8;
        default: return 0;
    }
}

bool is_basic_name(const std::string& n) {
    static const char* const names[] = {"BOOLEAN", "CHARACTER", "INTEGER_8", "INTEGER_16", "INTEGER", "INTEGER_32",
                                        "INTEGER_64", "REAL", "DOUBLE", "WIDE_CHARACTER", "POINTER",
                                        "NATURAL_8", "NATURAL_16", "NATURAL_32", "NATURAL_64", "REAL_32",
                                        "REAL_64", "CHARACTER_8", "CHARACTER_32"};
    return std::find(std::begin(names), std::end(names), n) != std::end(names);
}

struct text_record {
    std::int32_t count = 0;
    std::uint32_t area = 0;
};

struct message_record {
    std::uint32_t client_name = 0;
    std::uint32_t text = 0;
    bool over = false;
    bool my_turn = false;
};

struct object_slot {
    const stored_type* type = nullptr;
    std::size_t index = 0;  // into the table of its local class
};

class graph_reader {
public:
    explicit graph_reader(byte_input& in) : in_(in) {}

    retrieved run() {
        const std::uint8_t kind = in_.kind();
        if (kind == 6 || kind == 7 || kind == 9 || kind == 10 || kind == 11)
            fail("Retrieve: flavour " + std::to_string(kind) + " not supported.");
        if (kind != recoverable_kind && kind != recoverable_kind_old) fail(text_invalid_kind);
        with_flags_ = kind == recoverable_kind;
        read_header();
        map_types();
        read_objects();
        return resolve();
    }

private:
    void read_header() {
        in_.i16();  // overhead
        in_.i16();  // system type count
        const std::int16_t h = in_.i16();
        in_.check_count(h, 8, "type count");
        for (int i = 0; i < h; ++i) read_type();
    }

    std::string read_name() {
        const std::int16_t length = in_.i16();
        if (length < 0) fail("Recoverable retrieve: negative name length.");
        const auto* p = in_.take(static_cast<std::size_t>(length));
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
    }

    void read_type() {
        stored_type t;
        t.name = read_name();
        t.flags = with_flags_ ? in_.i32() : 0;
        t.number = in_.i16();
        const std::int16_t g = in_.i16();
        in_.check_count(g, 4, "generic parameter count");
        for (int i = 0; i < g; ++i) t.patterns.push_back(in_.i32());
        const std::int16_t a = in_.i16();
        in_.check_count(a, 5, "attribute count");
        for (int i = 0; i < a; ++i) {
            stored_attribute s;
            s.name = read_name();
            s.kind = in_.u8();
            if (s.kind == kind_bit) fail(text_bit_unsupported);
            const std::int16_t m = in_.i16();
            in_.check_count(m, 2, "type list length");
            for (int j = 0; j < m; ++j) s.types.push_back(in_.i16());
            t.attributes.push_back(std::move(s));
        }
        if (types_.count(t.number)) fail("Recoverable retrieve: duplicate type number.");
        types_.emplace(t.number, std::move(t));
    }

    // Which of our classes a stored type is.
    static local local_of(const stored_type& t, bool with_flags) {
        const bool expanded = (t.flags & type_expanded) != 0;
        if (expanded || !with_flags) {
            if (is_basic_name(t.name) && t.patterns.empty()) return local::basic;
            if (expanded) return local::none;
        }
        if (t.name == "MESSAGE" && t.patterns.empty()) return local::message;
        if (t.name == "STRING" && t.patterns.empty()) return local::string;
        if (t.name == "SPECIAL" && t.patterns == std::vector<std::int32_t>{pattern_of_characters})
            return local::characters;
        return local::none;
    }

    const stored_type* type_named(std::int16_t number) const {
        auto it = types_.find(number);
        return it == types_.end() ? nullptr : &it->second;
    }

    bool names(const std::vector<std::int16_t>& list, const std::vector<std::pair<local, const char*>>& want) const {
        if (list.size() != want.size()) return false;
        std::size_t i = 0;
        for (const auto& [l, basic] : want) {
            const stored_type* t = type_named(list[i++]);
            if (t == nullptr || t->maps_to != l) return false;
            if (basic != nullptr && t->name != basic) return false;
        }
        return true;
    }

    void map_types() {
        for (auto& [number, t] : types_) t.maps_to = local_of(t, with_flags_);
        for (auto& [number, t] : types_) {
            struct wanted {
                const char* name;
                std::uint8_t kind;
                std::vector<std::pair<local, const char*>> declared;
            };
            std::vector<wanted> locals;
            if (t.maps_to == local::message) {
                locals = {{"client_name", kind_reference, {{local::string, nullptr}}},
                          {"text", kind_reference, {{local::string, nullptr}}},
                          {"over", kind_boolean, {{local::basic, "BOOLEAN"}}},
                          {"my_turn", kind_boolean, {{local::basic, "BOOLEAN"}}}};
            } else if (t.maps_to == local::string) {
                locals = {{"area", kind_reference, {{local::characters, nullptr}, {local::basic, "CHARACTER"}}},
                          {"object_comparison", kind_boolean, {{local::basic, "BOOLEAN"}}},
                          {"internal_hash_code", kind_integer, {{local::basic, "INTEGER"}}},
                          {"count", kind_integer, {{local::basic, "INTEGER"}}}};
            } else {
                continue;
            }
            for (std::size_t i = 0; i < locals.size(); ++i) {
                bool matched = false;
                for (auto& s : t.attributes) {
                    if (s.slot < 0 && s.name == locals[i].name && s.kind == locals[i].kind &&
                        names(s.types, locals[i].declared)) {
                        s.slot = static_cast<int>(i);
                        matched = true;
                        break;
                    }
                }
                if (!matched) t.mismatched = true;
            }
        }
    }

    std::uint32_t read_identity() {
        in_.u8();  // the marker byte 4
        return in_.u32();
    }

    void read_objects() {
        const std::int32_t count = in_.i32();
        in_.check_count(count, 13, "object count");
        for (std::int32_t i = 0; i < count; ++i) read_object();
    }

    void read_object() {
        const std::uint32_t id = read_identity();
        if (id == 0 || id == 1) fail("Recoverable retrieve: invalid identity.");
        if (objects_.count(id)) fail("Recoverable retrieve: duplicate identity.");
        const std::uint32_t flags = in_.u32();
        const stored_type* type = type_named(static_cast<std::int16_t>(flags & 0xFFFF));
        if (type == nullptr) fail(text_unknown_type);
        const std::int32_t descriptions = in_.i32();
        if (descriptions < 1) fail("Recoverable retrieve: invalid type description count.");
        if (descriptions > 1) {
            in_.check_count(descriptions, 4, "type description count");
            for (std::int32_t i = 0; i < descriptions; ++i) in_.i32();
        }
        object_slot slot{type, 0};
        if (flags & object_special) {
            read_special(*type, flags, slot);
        } else {
            read_ordinary(*type, slot);
        }
        objects_.emplace(id, slot);
        last_ = id;
    }

    void read_special(const stored_type& type, std::uint32_t flags, object_slot& slot) {
        const std::int32_t count = in_.i32();
        in_.i32();  // item size
        if (flags & (object_tuple | object_special_of_expanded)) throw runtime_io_error(text_unsupported_special);
        if (flags & object_special_of_references) {
            in_.check_count(count, 4, "item count");
            in_.u8();
            for (std::int32_t i = 0; i < count; ++i) in_.u32();
            return;
        }
        if (type.patterns.empty()) throw runtime_io_error(text_unsupported_special);
        const std::size_t size = value_size(static_cast<std::uint8_t>(static_cast<std::uint32_t>(type.patterns[0]) >> 24));
        if (size == 0) throw runtime_io_error(text_unsupported_special);
        in_.check_count(count, size, "item count");
        if (size != 1) {
            for (std::int32_t i = 0; i < count; ++i) in_.take(size);
            return;
        }
        std::vector<char> items(static_cast<std::size_t>(count));
        std::size_t done = 0;
        while (done < items.size()) {
            const std::size_t piece = std::min(items.size() - done, block_capacity);
            std::memcpy(items.data() + done, in_.take(piece), piece);
            done += piece;
        }
        if (type.maps_to == local::characters) {
            auto area = std::make_shared<CHARACTER_AREA>();
            area->items = std::move(items);
            slot.index = areas_.size();
            areas_.push_back(std::move(area));
        }
    }

    void read_ordinary(const stored_type& type, object_slot& slot) {
        message_record m;
        text_record t;
        for (auto it = type.attributes.rbegin(); it != type.attributes.rend(); ++it) {
            const stored_attribute& a = *it;
            std::uint32_t ref = 0;
            std::int32_t number = 0;
            bool flag = false;
            switch (a.kind) {
                case kind_reference:
                case kind_pointer: {
                    ref = read_identity();
                    break;
                }
                case kind_boolean: flag = in_.u8() != 0; break;
                case kind_integer: number = in_.i32(); break;
                default: {
                    const std::size_t size = value_size(a.kind);
                    if (size == 0) throw runtime_io_error(text_unsupported_attribute);
                    in_.take(size);
                }
            }
            if (a.slot < 0) continue;
            if (type.maps_to == local::message) {
                if (a.slot == 0) m.client_name = ref;
                if (a.slot == 1) m.text = ref;
                if (a.slot == 2) m.over = flag;
                if (a.slot == 3) m.my_turn = flag;
            } else if (type.maps_to == local::string) {
                if (a.slot == 0) t.area = ref;
                if (a.slot == 3) t.count = number;
            }
        }
        if (type.maps_to == local::message) {
            slot.index = messages_.size();
            messages_.push_back(m);
        } else if (type.maps_to == local::string) {
            slot.index = texts_.size();
            texts_.push_back(t);
        }
    }

    // The object `id` refers to, which must be of class `want`.
    const object_slot* target(std::uint32_t id, local want) const {
        if (id == 0) return nullptr;
        auto it = objects_.find(id);
        if (it == objects_.end()) fail("Recoverable retrieve: dangling reference.");
        if (it->second.type->maps_to == local::none) fail(printable(it->second.type->name));
        if (it->second.type->maps_to != want) fail("Recoverable retrieve: reference of the wrong class.");
        return &it->second;
    }

    retrieved resolve() {
        support::ensure(!objects_.empty(), "result_exists");
        for (const auto& [id, slot] : objects_)
            if (slot.type->mismatched) fail(std::string(text_mismatch) + slot.type->name);
        const object_slot& root = objects_.at(last_);
        if (root.type->maps_to == local::none) fail(printable(root.type->name));

        std::vector<text_ref> texts(texts_.size());
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            const text_record& r = texts_[i];
            const object_slot* a = target(r.area, local::characters);
            std::shared_ptr<CHARACTER_AREA> area;
            if (a != nullptr) {
                area = areas_[a->index];
            } else {
                area = std::make_shared<CHARACTER_AREA>();
                area->items.push_back('\0');
            }
            if (r.count < 0 || static_cast<std::size_t>(r.count) > area->items.size())
                fail("Recoverable retrieve: text count beyond its area.");
            texts[i] = std::make_shared<STRING>(std::move(area), r.count);
        }
        retrieved result;
        result.root_class = root.type->name;
        if (root.type->maps_to != local::message) return result;
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            const message_record& r = messages_[i];
            auto m = std::make_shared<MESSAGE>();
            const object_slot* c = target(r.client_name, local::string);
            const object_slot* t = target(r.text, local::string);
            m->set_client_name(c ? texts[c->index] : nullptr);
            m->set_text(t ? texts[t->index] : nullptr);
            m->set_over(r.over);
            m->set_my_turn(r.my_turn);
            if (i == root.index) result.message = std::move(m);
        }
        return result;
    }

    block_reader in_;
    bool with_flags_ = true;
    std::unordered_map<std::int16_t, stored_type> types_;
    std::unordered_map<std::uint32_t, object_slot> objects_;
    std::uint32_t last_ = 0;
    std::vector<std::shared_ptr<CHARACTER_AREA>> areas_;
    std::vector<text_record> texts_;
    std::vector<message_record> messages_;
};

}  // namespace

retrieved retrieve(byte_input& in) { return graph_reader(in).run(); }

retrieved retrieve_bytes(std::span<const std::uint8_t> bytes) {
    buffer_input in(bytes);
    retrieved r = retrieve(in);
    if (in.consumed() != bytes.size()) fail("Independent retrieve: bytes after the end of the stream.");
    return r;
}

}  // namespace nestseek::protocol
