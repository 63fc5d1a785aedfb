/*
 * Reads one recoverable object stream into MESSAGE, STRING and CHARACTER_AREA objects from any
 * byte_input, including one whose bytes arrive over time. block_reader splits the stream into
 * length-prefixed blocks and hands out values. graph_reader drives a coroutine, body, that reads
 * the type table, maps stored types onto local classes, then reads every object, suspending
 * whenever the block holding a value is not all in. Each step refreshes the input and resumes the
 * coroutine only once the bytes it waits for are loaded; a failure is kept, so every later step
 * throws it again. When the body ends, resolve checks the references and builds the result, whose
 * root is the last object read.
 */
#include "protocol/stream_reader.hpp"

#include "protocol/printable.hpp"
#include "protocol/stream_errors.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <coroutine>
#include <exception>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nestseek::protocol {

// Short of n bytes, an input still growing throws need_more_bytes so the caller can come back
// later; a complete one moves to its end and answers false, which the callers turn into the
// stream's own end-of-input errors.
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

// Gives n bytes in place and moves past them, or gives nullptr and stays put, so a caller can fall
// back to read.
const std::uint8_t* buffer_input::view(std::size_t n) {
    if (bytes_.size() - pos_ < n) return nullptr;
    const std::uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
}

// How many bytes can still come: the exact rest when the input is complete, otherwise unlimited,
// which leaves stream_limit as the only bound in check_count.
std::size_t buffer_input::available_bound() const {
    return complete_ ? bytes_.size() - pos_ : std::numeric_limits<std::size_t>::max();
}

namespace {

// Every rule that the bytes break ends here, as a retrieval_error carrying the given text.
[[noreturn]] void fail(const std::string& text) { throw retrieval_error(text); }

// Big-endian 16 bits read as signed: bytes 0xFF 0xFE give -2, which the counts and name lengths
// read with it then reject as negative.
std::int16_t be16(const std::uint8_t* p) { return static_cast<std::int16_t>((p[0] << 8) | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
// The same 32 bits read as signed, so values from 0x80000000 up come out as negative counts.
std::int32_t sbe32(const std::uint8_t* p) { return static_cast<std::int32_t>(be32(p)); }

// The block framing: values are taken from the current block; a value that
// does not fit into what is left of it starts at the next block. A block is
// taken in only when the input has all of it, so every byte is looked at
// once, however the input is cut up.
class block_reader {
public:
    explicit block_reader(byte_input& in) : in_(in) {}

    // The kind byte; false when the input has none yet.
    bool load_kind(std::uint8_t& k) {
        // No byte yet means the reading has not begun. An input that has ended may still answer
        // true here; the read then fails and the stream ends with text_no_kind.
        if (!in_.has(1)) return false;
        if (!in_.read(&k, 1)) throw runtime_io_error(text_no_kind);
        // The kind byte counts towards stream_limit, like all the framing after it.
        taken_ = 1;
        return true;
    }

    // Whether `n` bytes of a value are ready to be taken; false when the
    // input has to grow first.
    bool load(std::size_t n) {
        // The rest of the current block serves if it still holds n bytes; otherwise what is left
        // of it is never read and the value starts at the next block. For example, a 10-byte block
        // at position 8 asked for 4 bytes moves on and drops its last 2.
        if (size_ - pos_ >= n) return true;
        // A whole block in memory: taken in place, without a call.
        if (memory_ != nullptr && !have_length_) {
            const std::size_t left = memory_->size - memory_->pos;
            if (left >= 4) {
                const std::uint8_t* head = memory_->data + memory_->pos;
                const std::uint32_t length = be32(head);
                // These are the same rules as next_block: a length from 1 to block_capacity, the
                // stream within stream_limit, a block large enough for the value, and all of its
                // bytes present; if any fails, next_block runs the checks again and names the
                // failure.
                if (length != 0 && length <= block_capacity && taken_ + 4 + length <= stream_limit && length >= n &&
                    left - 4 >= length) {
                    data_ = head + 4;
                    size_ = length;
                    pos_ = 0;
                    // The block is used where it lies; the memory position moves past it so the
                    // input counts it as consumed.
                    memory_->pos += 4 + length;
                    taken_ += 4 + length;
                    return true;
                }
            }
        }
        return next_block(n);
    }

    // After load(n).    // After load(n).
    const std::uint8_t* take(std::size_t n) {
        // Nothing is checked here: callers call load(n) first, which leaves at least n bytes in
        // the block.
        const std::uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

    // Waits (suspending the reading) until `n` bytes are loaded, then takes them.
    struct need_awaiter {
        block_reader& r;
        std::size_t n;
        // A ready value costs no suspension. Otherwise the wanted size is kept for step_on, which
        // resumes only once a load of that size succeeds, so await_resume can take the bytes at
        // once.
        bool await_ready() { return r.load(n); }
        void await_suspend(std::coroutine_handle<>) noexcept { r.wanted_ = n; }
        const std::uint8_t* await_resume() { return r.take(n); }
    };
    need_awaiter need(std::size_t n) { return {*this, n}; }
    // What the suspended reading waits for.
    std::size_t wanted() const { return wanted_; }

    // An upper bound of the body bytes that can still follow: where the
    // input ends, or where the stream would pass its limit.
    std::size_t bound() const {
        // For example, with 100 bytes left in the block, 1,000,000 bytes framed so far and a
        // growing input, the bound is 100 + 48,576 = 48,676.
        const std::size_t framed_left = stream_limit - taken_;
        return (size_ - pos_) + std::min(framed_left, in_.available_bound());
    }

    // `count` items of at least `each` bytes must fit into what can follow.
    void check_count(std::int64_t count, std::size_t each, const char* what) const {
        // The per-item sizes are lower bounds, so a count that cannot fit fails before any reserve
        // or loop spends memory or time on it.
        if (count < 0) fail(std::string("Recoverable retrieve: negative ") + what + ".");
        if (static_cast<std::uint64_t>(count) * each > bound()) {
            // If the input ends before the limit would, the count runs past the stream's bytes;
            // otherwise only the limit stops it, and text_over_limit names that. For example,
            // 200,000 items of 8 bytes on a growing input fail as over the limit.
            if (in_.available_bound() < stream_limit - taken_)
                fail(std::string("Recoverable retrieve: ") + what + " beyond the stream.");
            fail(text_over_limit);
        }
    }

    // Before reading on: the input may have grown.
    void refresh() {
        // Called before each step's reading: a growing input may have moved its bytes, so the
        // memory pointer is fetched again.
        in_.refresh();
        memory_ = in_.in_memory();
    }

private:
    // The next block through the input's calls: also where a block is not
    // all there yet or breaks a rule, which the checks here name.
    bool next_block(std::size_t n) {
        // Once read, the length is kept in length_, so a block whose body is not yet in never has
        // its 4 length bytes read twice.
        if (!have_length_) {
            std::uint8_t copy[4];
            const std::uint8_t* head = in_.view(4);
            if (head == nullptr) {
                // With fewer than 4 bytes present, the reading waits; an input that has ended lets
                // the read fail instead, naming the missing size.
                if (!in_.has(4)) return false;
                if (!in_.read(copy, 4)) throw runtime_io_error(text_no_block_size);
                head = copy;
            }
            length_ = be32(head);
            // The order of these checks decides which error a bad length gets: a length of 0 or
            // above block_capacity is an invalid size before the limit is even looked at.
            if (length_ == 0 || length_ > block_capacity) fail("Independent retrieve: invalid buffer size.");
            if (taken_ + 4 + length_ > stream_limit) fail(text_over_limit);
            if (length_ < n) fail("Independent retrieve: value longer than its block.");
            have_length_ = true;
        }
        data_ = in_.view(length_);
        if (data_ == nullptr) {
            // A block that cannot be viewed in place is copied into block_ only once all of it is
            // there, so no byte is taken twice; an ended input that is short of it fails with
            // io_error.
            if (!in_.has(length_)) return false;
            block_.resize(length_);
            if (!in_.read(block_.data(), length_)) throw io_error("");
            data_ = block_.data();
        }
        size_ = length_;
        have_length_ = false;
        // taken_ counts the 4 length bytes as well, so stream_limit covers the framing.
        taken_ += 4 + length_;
        pos_ = 0;
        return true;
    }

    byte_input& in_;
    byte_input::memory* memory_ = nullptr;
    // The current block: in the input where it can show it in place (it
    // stays there at least until the reading suspends, and a suspended
    // reading never goes back to its block), else copied.
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::vector<std::uint8_t> block_;
    std::size_t pos_ = 0;
    // Bytes of the stream framed so far: the kind byte, every length word and every block body.
    std::size_t taken_ = 0;
    std::uint32_t length_ = 0;
    // True between reading a block's length and taking its body.
    bool have_length_ = false;
    // The size the suspended body waits for; step_on loads it before resuming.
    std::size_t wanted_ = 0;
};

// The reading of one stream as a coroutine: it suspends where the input has
// no more bytes yet and goes on from there when it has.
struct reading {
    // The reading starts suspended, so body runs only when step_on first resumes it. It suspends
    // again at its end, so done() can be checked and the frame lives until the reading is
    // destroyed.
    struct promise_type {
        std::exception_ptr failure;
        reading get_return_object() { return reading{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // A failure inside the body ends the coroutine and is kept here for step_on to throw
        // again.
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };
    explicit reading(std::coroutine_handle<promise_type> h) : handle(h) {}
    // Moving empties the source, so only one reading ever destroys the frame.
    reading(reading&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    reading& operator=(reading&&) = delete;
    ~reading() {
        if (handle) handle.destroy();
    }
    std::coroutine_handle<promise_type> handle;
};

// Our classes, as a stored type maps to them.
enum class local { none, message, string, characters, basic };

// One attribute as the stream declares it; map_types sets its slot when it matches a local
// attribute.
struct stored_attribute {
    std::string name;
    std::uint8_t kind = 0;
    // The declared type list: `type_count` numbers from `first_type` on in
    // the reader's one list of them.
    std::size_t first_type = 0;
    std::size_t type_count = 0;
    int slot = -1;  // the local attribute it goes into, -1 when dropped
};

struct stored_type {
    std::string name;
    std::int32_t flags = 0;
    std::int16_t number = 0;
    // The generic parameter patterns: local_of compares them, and the top byte of the first one
    // gives a special object's item kind.
    std::vector<std::int32_t> patterns;
    std::vector<stored_attribute> attributes;
    // Both set by map_types. mismatched marks a MESSAGE or STRING type that lacks one of the local
    // attributes, which fails only if an object of that type is read.
    local maps_to = local::none;
    bool mismatched = false;
};

// Bytes of one basic value. Kinds without a fixed size here, such as pointer, reference, expanded
// and bit, give 0, which callers with no other case for them reject.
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

// The names that local_of accepts as basic types when they have no generic parameters.
bool is_basic_name(const std::string& n) {
    static const char* const names[] = {"BOOLEAN", "CHARACTER", "INTEGER_8", "INTEGER_16", "INTEGER", "INTEGER_32",
                                        "INTEGER_64", "REAL", "DOUBLE", "WIDE_CHARACTER", "POINTER",
                                        "NATURAL_8", "NATURAL_16", "NATURAL_32", "NATURAL_64", "REAL_32",
                                        "REAL_64", "CHARACTER_8", "CHARACTER_32"};
    return std::find(std::begin(names), std::end(names), n) != std::end(names);
}

// A STRING object as read: its count, and the identity of its area, which resolve looks up later.
struct text_record {
    std::int32_t count = 0;
    std::uint32_t area = 0;
};

// The identities of the two texts, 0 for void, together with the two flags; resolve turns the
// identities into objects.
struct message_record {
    std::uint32_t client_name = 0;
    std::uint32_t text = 0;
    bool over = false;
    bool my_turn = false;
};

// Where an object went: its stored type and, for the three kinds kept, its index in areas_, texts_
// or messages_; any other object keeps index 0 and serves only as a reference target to check.
struct object_slot {
    const stored_type* type = nullptr;
    std::size_t index = 0;  // into the table of its local class
};

class graph_reader {
public:
    explicit graph_reader(byte_input& in) : in_(in) {}

    // Reads on as far as the input goes: true when the stream is complete.
    bool step() {
        // A failed reading stays failed: each later step throws the first error again without
        // touching the input.
        if (failure_) std::rethrow_exception(failure_);
        try {
            return step_on();
        } catch (...) {
            failure_ = std::current_exception();
            throw;
        }
    }

    retrieved result() { return resolve(); }

private:
    bool step_on() {
        // The input may have grown or moved since the last step.
        in_.refresh();
        if (!started_) {
            std::uint8_t kind = 0;
            if (!in_.load_kind(kind)) return false;
            // Kinds 6, 7, 9, 10 and 11 fail naming the flavour; any other kind besides 14 and 12
            // fails as invalid.
            if (kind == 6 || kind == 7 || kind == 9 || kind == 10 || kind == 11)
                fail("Retrieve: flavour " + std::to_string(kind) + " not supported.");
            if (kind != recoverable_kind && kind != recoverable_kind_old) fail(text_invalid_kind);
            // Kind 12 streams have type records without a flags word, and local_of maps their
            // basic types by name alone.
            with_flags_ = kind == recoverable_kind;
            started_ = true;
            // The body is created suspended and is first resumed below.
            body_.emplace(body());
        } else if (body_->handle.done()) {
            return true;
        } else if (!in_.load(in_.wanted())) {
            return false;
        }
        body_->handle.resume();
        // The coroutine caught the exception; throwing it again here lets step record it in
        // failure_.
        if (body_->handle.promise().failure) std::rethrow_exception(body_->handle.promise().failure);
        return body_->handle.done();
    }

    reading body() {
        // Header.
        co_await in_.need(2);  // overhead
        co_await in_.need(2);  // system type count
        const std::int16_t h = be16(co_await in_.need(2));
        // 8 bytes is the smallest type record: name length, number, generic count and attribute
        // count.
        in_.check_count(h, 8, "type count");
        // At most 16 are reserved ahead, because h is checked only against the bytes that may
        // still come.
        types_.reserve(static_cast<std::size_t>(std::min<std::int16_t>(h, 16)));
        for (int i = 0; i < h; ++i) {
            stored_type t;
            {
                const std::int16_t length = be16(co_await in_.need(2));
                if (length < 0) fail("Recoverable retrieve: negative name length.");
                // A name must fit into one block; a longer one fails in next_block.
                const std::uint8_t* p = co_await in_.need(static_cast<std::size_t>(length));
                t.name.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
            }
            // Only kind 14 streams carry the flags word.
            if (with_flags_) t.flags = sbe32(co_await in_.need(4));
            t.number = be16(co_await in_.need(2));
            const std::int16_t g = be16(co_await in_.need(2));
            in_.check_count(g, 4, "generic parameter count");
            for (int j = 0; j < g; ++j) t.patterns.push_back(sbe32(co_await in_.need(4)));
            const std::int16_t a = be16(co_await in_.need(2));
            // Each attribute takes at least 5 bytes: name length, kind and type list length.
            in_.check_count(a, 5, "attribute count");
            t.attributes.reserve(static_cast<std::size_t>(a));
            for (int j = 0; j < a; ++j) {
                stored_attribute at;
                const std::int16_t length = be16(co_await in_.need(2));
                if (length < 0) fail("Recoverable retrieve: negative name length.");
                const std::uint8_t* p = co_await in_.need(static_cast<std::size_t>(length));
                at.name.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
                at.kind = *co_await in_.need(1);
                if (at.kind == kind_bit) fail(text_bit_unsupported);
                const std::int16_t m = be16(co_await in_.need(2));
                in_.check_count(m, 2, "type list length");
                // An attribute's declared types go into the one shared list; the attribute keeps
                // their start and count.
                at.first_type = type_lists_.size();
                at.type_count = static_cast<std::size_t>(m);
                for (int k = 0; k < m; ++k) type_lists_.push_back(be16(co_await in_.need(2)));
                t.attributes.push_back(std::move(at));
            }
            // Type numbers must be unique, because objects name their type by number.
            if (types_.count(t.number)) fail("Recoverable retrieve: duplicate type number.");
            types_.emplace(t.number, std::move(t));
        }
        // Mapping needs every type already read, because an attribute's declared types may name
        // types that come later.
        map_types();

        // Objects.
        const std::int32_t count = sbe32(co_await in_.need(4));
        // 13 bytes is the least one object takes: marker, identity, flags and description count.
        in_.check_count(count, 13, "object count");
        objects_.reserve(static_cast<std::size_t>(std::min(count, 16)));
        for (std::int32_t i = 0; i < count; ++i) {
            co_await in_.need(1);  // the marker byte 4
            const std::uint32_t id = be32(co_await in_.need(4));
            // Identity 0 means void in references, and both 0 and 1 are refused as object
            // identities.
            if (id == 0 || id == 1) fail("Recoverable retrieve: invalid identity.");
            if (objects_.count(id)) fail("Recoverable retrieve: duplicate identity.");
            const std::uint32_t flags = be32(co_await in_.need(4));
            // The low 16 bits of the flags word give the object's type number.
            const stored_type* type = type_named(static_cast<std::int16_t>(flags & 0xFFFF));
            if (type == nullptr) fail(text_unknown_type);
            const std::int32_t descriptions = sbe32(co_await in_.need(4));
            if (descriptions < 1) fail("Recoverable retrieve: invalid type description count.");
            // One description needs no further bytes; more than one brings that many 4-byte words,
            // all of them skipped.
            if (descriptions > 1) {
                in_.check_count(descriptions, 4, "type description count");
                for (std::int32_t j = 0; j < descriptions; ++j) co_await in_.need(4);
            }
            object_slot slot{type, 0};
            if (flags & object_special) {
                // A special: its items.
                const std::int32_t items = sbe32(co_await in_.need(4));
                co_await in_.need(4);  // item size
                // Tuples and specials of expanded items are refused.
                if (flags & (object_tuple | object_special_of_expanded))
                    throw runtime_io_error(text_unsupported_special);
                // For references, one byte comes first, then one 4-byte identity per item, all
                // skipped.
                if (flags & object_special_of_references) {
                    in_.check_count(items, 4, "item count");
                    co_await in_.need(1);
                    for (std::int32_t j = 0; j < items; ++j) co_await in_.need(4);
                } else {
                    if (type->patterns.empty()) throw runtime_io_error(text_unsupported_special);
                    // The item kind is the top byte of the type's first pattern; for example,
                    // 0x08000000 gives 0x08, character, 1 byte per item.
                    const std::size_t size =
                        value_size(static_cast<std::uint8_t>(static_cast<std::uint32_t>(type->patterns[0]) >> 24));
                    if (size == 0) throw runtime_io_error(text_unsupported_special);
                    in_.check_count(items, size, "item count");
                    // Items of more than one byte are read and dropped; only one-byte items are
                    // copied.
                    if (size != 1) {
                        for (std::int32_t j = 0; j < items; ++j) co_await in_.need(size);
                    } else {
                        std::vector<char> chars(static_cast<std::size_t>(items));
                        std::size_t done = 0;
                        while (done < chars.size()) {
                            // Taken in pieces of at most block_capacity, since need cannot give
                            // more than one block holds; each piece must sit within a single
                            // block.
                            const std::size_t piece = std::min(chars.size() - done, block_capacity);
                            const std::uint8_t* p = co_await in_.need(piece);
                            std::memcpy(chars.data() + done, p, piece);
                            done += piece;
                        }
                        // The characters are kept only for a SPECIAL of characters; other one-byte
                        // specials are read and dropped.
                        if (type->maps_to == local::characters) {
                            auto area = std::make_shared<CHARACTER_AREA>();
                            area->items = std::move(chars);
                            slot.index = areas_.size();
                            areas_.push_back(std::move(area));
                        }
                    }
                }
            } else {
                // An ordinary object: its attributes, the last first.
                message_record m;
                text_record t;
                // Values come in reverse of the declared order, so the last attribute's value is
                // read first.
                for (auto it = type->attributes.rbegin(); it != type->attributes.rend(); ++it) {
                    const stored_attribute& a = *it;
                    std::uint32_t ref = 0;
                    std::int32_t number = 0;
                    bool flag = false;
                    switch (a.kind) {
                        case kind_reference:
                        case kind_pointer: {
                            // One byte before each reference is skipped, then its identity is
                            // read.
                            co_await in_.need(1);
                            ref = be32(co_await in_.need(4));
                            break;
                        }
                        case kind_boolean: flag = *co_await in_.need(1) != 0; break;
                        case kind_integer: number = sbe32(co_await in_.need(4)); break;
                        default: {
                            const std::size_t size = value_size(a.kind);
                            if (size == 0) throw runtime_io_error(text_unsupported_attribute);
                            co_await in_.need(size);
                        }
                    }
                    // Dropped attributes are still read, so the reading stays in step with the
                    // stream.
                    if (a.slot < 0) continue;
                    if (type->maps_to == local::message) {
                        if (a.slot == 0) m.client_name = ref;
                        if (a.slot == 1) m.text = ref;
                        if (a.slot == 2) m.over = flag;
                        if (a.slot == 3) m.my_turn = flag;
                    } else if (type->maps_to == local::string) {
                        // Slots follow string_locals: 0 is the area and 3 the count;
                        // object_comparison and internal_hash_code are matched but not kept.
                        if (a.slot == 0) t.area = ref;
                        if (a.slot == 3) t.count = number;
                    }
                }
                if (type->maps_to == local::message) {
                    slot.index = messages_.size();
                    messages_.push_back(m);
                } else if (type->maps_to == local::string) {
                    slot.index = texts_.size();
                    texts_.push_back(t);
                }
            }
            objects_.emplace(id, slot);
            // The last object read becomes the root in resolve.
            last_ = id;
        }
    }

    // Which of our classes a stored type is.
    static local local_of(const stored_type& t, bool with_flags) {
        // An expanded type, and every type in a kind 12 stream, may be basic by name, while an
        // expanded type with any other name maps to nothing. For example, a non-expanded INTEGER
        // in a kind 14 stream maps to none.
        const bool expanded = (t.flags & type_expanded) != 0;
        if (expanded || !with_flags) {
            if (is_basic_name(t.name) && t.patterns.empty()) return local::basic;
            if (expanded) return local::none;
        }
        if (t.name == "MESSAGE" && t.patterns.empty()) return local::message;
        if (t.name == "STRING" && t.patterns.empty()) return local::string;
        // A SPECIAL maps to characters only when its single pattern is pattern_of_characters.
        if (t.name == "SPECIAL" && t.patterns == std::vector<std::int32_t>{pattern_of_characters})
            return local::characters;
        return local::none;
    }

    const stored_type* type_named(std::int16_t number) const {
        auto it = types_.find(number);
        return it == types_.end() ? nullptr : &it->second;
    }

    // True when the declared type list has exactly want's length and each entry is a known type of
    // the wanted class, with the given name where a name is given.
    bool names(const stored_attribute& a, const std::vector<std::pair<local, const char*>>& want) const {
        if (a.type_count != want.size()) return false;
        std::size_t i = a.first_type;
        for (const auto& [l, basic] : want) {
            const stored_type* t = type_named(type_lists_[i++]);
            if (t == nullptr || t->maps_to != l) return false;
            if (basic != nullptr && t->name != basic) return false;
        }
        return true;
    }

    void map_types() {
        // Classes are set for all types first, because names() looks at the classes of the
        // declared types.
        for (auto& [number, t] : types_) t.maps_to = local_of(t, with_flags_);
        struct wanted {
            const char* name;
            std::uint8_t kind;
            std::vector<std::pair<local, const char*>> declared;
        };
        static const std::vector<wanted> message_locals{
            {"client_name", kind_reference, {{local::string, nullptr}}},
            {"text", kind_reference, {{local::string, nullptr}}},
            {"over", kind_boolean, {{local::basic, "BOOLEAN"}}},
            {"my_turn", kind_boolean, {{local::basic, "BOOLEAN"}}}};
        static const std::vector<wanted> string_locals{
            {"area", kind_reference, {{local::characters, nullptr}, {local::basic, "CHARACTER"}}},
            {"object_comparison", kind_boolean, {{local::basic, "BOOLEAN"}}},
            {"internal_hash_code", kind_integer, {{local::basic, "INTEGER"}}},
            {"count", kind_integer, {{local::basic, "INTEGER"}}}};
        for (auto& [number, t] : types_) {
            if (t.maps_to != local::message && t.maps_to != local::string) continue;
            const std::vector<wanted>& locals = t.maps_to == local::message ? message_locals : string_locals;
            for (std::size_t i = 0; i < locals.size(); ++i) {
                bool matched = false;
                for (auto& s : t.attributes) {
                    // Each local attribute claims the first unclaimed stored attribute with its
                    // name, kind and declared types; stored attributes left unclaimed are dropped.
                    if (s.slot < 0 && s.name == locals[i].name && s.kind == locals[i].kind &&
                        names(s, locals[i].declared)) {
                        s.slot = static_cast<int>(i);
                        matched = true;
                        break;
                    }
                }
                // A missing local attribute fails only in resolve, and only if an object of this
                // type was read.
                if (!matched) t.mismatched = true;
            }
        }
    }

    // The object `id` refers to, which must be of class `want`.
    const object_slot* target(std::uint32_t id, local want) const {
        // 0 is a void reference.
        if (id == 0) return nullptr;
        auto it = objects_.find(id);
        if (it == objects_.end()) fail("Recoverable retrieve: dangling reference.");
        // A target whose class this reader has no class for fails with its type name, made
        // printable.
        if (it->second.type->maps_to == local::none) fail(printable(it->second.type->name));
        if (it->second.type->maps_to != want) fail("Recoverable retrieve: reference of the wrong class.");
        return &it->second;
    }

    retrieved resolve() {
        // At least one object must have been read for a root to exist.
        support::ensure(!objects_.empty(), "result_exists");
        // Any object of a mismatched type fails the whole stream, even one that nothing refers to.
        for (const auto& [id, slot] : objects_)
            if (slot.type->mismatched) fail(std::string(text_mismatch) + slot.type->name);
        const object_slot& root = objects_.at(last_);
        if (root.type->maps_to == local::none) fail(printable(root.type->name));

        // Texts are built before the root is checked, so a bad text fails even a stream whose root
        // is no message.
        std::vector<text_ref> texts(texts_.size());
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            const text_record& r = texts_[i];
            const object_slot* a = target(r.area, local::characters);
            std::shared_ptr<CHARACTER_AREA> area;
            if (a != nullptr) {
                area = areas_[a->index];
            } else {
                // A void area becomes a fresh one holding a single '\0', so a text with it may
                // only have count 0 or 1.
                area = std::make_shared<CHARACTER_AREA>();
                area->items.push_back('\0');
            }
            // For example, an area of 5 characters accepts counts 0 to 5; 6 or any negative count
            // fails.
            if (r.count < 0 || static_cast<std::size_t>(r.count) > area->items.size())
                fail("Recoverable retrieve: text count beyond its area.");
            texts[i] = std::make_shared<STRING>(std::move(area), r.count);
        }
        retrieved result;
        result.root_class = root.type->name;
        // A root of another known class gives its name and no message.
        if (root.type->maps_to != local::message) return result;
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            const message_record& r = messages_[i];
            auto m = std::make_shared<MESSAGE>();
            const object_slot* c = target(r.client_name, local::string);
            const object_slot* t = target(r.text, local::string);
            // Every reference to one stored text gets the same text_ref from texts.
            m->set_client_name(c ? texts[c->index] : nullptr);
            m->set_text(t ? texts[t->index] : nullptr);
            m->set_over(r.over);
            m->set_my_turn(r.my_turn);
            // Every message is built, so its references are checked, but only the root's message
            // is kept.
            if (i == root.index) result.message = std::move(m);
        }
        return result;
    }

    block_reader in_;
    bool started_ = false;
    std::optional<reading> body_;
    std::exception_ptr failure_;
    bool with_flags_ = true;
    std::unordered_map<std::int16_t, stored_type> types_;
    std::vector<std::int16_t> type_lists_;
    std::unordered_map<std::uint32_t, object_slot> objects_;
    std::uint32_t last_ = 0;
    std::vector<std::shared_ptr<CHARACTER_AREA>> areas_;
    std::vector<text_record> texts_;
    std::vector<message_record> messages_;
};

}  // namespace

// One step on a fresh reader: a complete input is read to its end or fails.
retrieved retrieve(byte_input& in) {
    graph_reader reader(in);
    // An input that can grow asks for more here; any other has either
    // given its bytes or ended.
    if (!reader.step()) throw need_more_bytes{};
    return reader.result();
}

// Holds the graph reader across resume calls; stream_parser reaches it through state_.
struct stream_parser::state {
    explicit state(byte_input& in) : reader(in) {}
    graph_reader reader;
};

stream_parser::stream_parser(byte_input& in) : state_(std::make_unique<state>(in)) {}
stream_parser::~stream_parser() = default;

std::optional<retrieved> stream_parser::resume() {
    // Gives nullopt while the stream is unfinished; after a failure, every later call throws that
    // failure again.
    if (!state_->reader.step()) return std::nullopt;
    return state_->reader.result();
}

retrieved retrieve_bytes(std::span<const std::uint8_t> bytes) {
    buffer_input in(bytes);
    retrieved r = retrieve(in);
    // The buffer must hold the stream and nothing after it.
    if (in.consumed() != bytes.size()) fail("Independent retrieve: bytes after the end of the stream.");
    return r;
}

}  // namespace nestseek::protocol
