// Streams exactly as our writer writes them, read in one pass over one
// block: the type records are compared with ours as a whole, the few
// object records are taken in the order the writer puts them.
#include "protocol/stream_reader.hpp"
#include "protocol/stream_writer.hpp"
#include "support/contracts.hpp"

#include <array>
#include <cstring>

namespace nestseek::protocol {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A message record: identity, flags, type description count, my_turn,
// over and two references.
constexpr std::size_t message_record_size = 5 + 4 + 4 + 1 + 1 + 5 + 5;
// The `over` byte, counted back from the end of the stream.
constexpr std::size_t over_from_end = 1 + 5 + 5;
// An empty area (capacity 1) and a text over it.
constexpr std::size_t empty_area_record_size = 5 + 4 + 4 + 4 + 4 + 1;
constexpr std::size_t text_record_size = 5 + 4 + 4 + 4 + 4 + 1 + 5;

// The body up to the object count as store() writes it: with all six
// types (a message with a text) and with the three a message without
// texts needs.
struct own_headers {
    std::vector<std::uint8_t> with_texts;
    std::vector<std::uint8_t> without_texts;
};

const own_headers& headers() {
    static const own_headers h = [] {
        own_headers made;
        // Two empty texts over one area: area, two texts, the message.
        const auto with = store(MESSAGE{});
        const std::size_t with_end = with.size() - 4 - empty_area_record_size - 2 * text_record_size - message_record_size;
        support::check(be32(with.data() + with_end) == 4, "object_count_found");
        made.with_texts.assign(with.begin() + 5, with.begin() + static_cast<std::ptrdiff_t>(with_end));
        MESSAGE bare;
        bare.set_client_name(nullptr);
        bare.set_text(nullptr);
        const auto without = store(bare);
        const std::size_t without_end = without.size() - 4 - message_record_size;
        support::check(be32(without.data() + without_end) == 1, "object_count_found");
        made.without_texts.assign(without.begin() + 5, without.begin() + static_cast<std::ptrdiff_t>(without_end));
        return made;
    }();
    return h;
}

enum class record { area, text, message };

struct own_object {
    record kind = record::area;
    // An area: its items. A text: its count and the index of its area.
    const std::uint8_t* items = nullptr;
    std::int32_t count = 0;
    std::size_t area = 0;
};

// Reads forward through one block; any shortfall ends the reading.
class cursor {
public:
    cursor(const std::uint8_t* p, const std::uint8_t* end) : p_(p), end_(end) {}
    bool has(std::size_t n) const { return static_cast<std::size_t>(end_ - p_) >= n; }
    std::uint32_t u32() {
        const std::uint32_t v = be32(p_);
        p_ += 4;
        return v;
    }
    std::uint8_t u8() { return *p_++; }
    const std::uint8_t* skip(std::size_t n) {
        const std::uint8_t* at = p_;
        p_ += n;
        return at;
    }
    bool at_end() const { return p_ == end_; }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

constexpr std::size_t most_objects = 5;  // two areas, two texts, the message
// The numbers and identities store() gives.
constexpr stream_layout ours{};

// The index of the object a reference names, when the writer would have
// written that object before the reference; -1 for void, -2 for no such.
int referred(std::uint8_t marker, std::uint32_t id, std::size_t before) {
    if (marker != identity_marker) return -2;
    if (id == 0) return -1;
    if (id < ours.first_identity || (id - ours.first_identity) % ours.identity_step != 0) return -2;
    const std::uint32_t index = (id - ours.first_identity) / ours.identity_step;
    return index < before ? static_cast<int>(index) : -2;
}

// The objects of one stream in our layout, in the order they came.
struct own_graph {
    std::array<own_object, most_objects> objects;
    std::size_t count = 0;  // the message is the last
    int client_name = -1;   // index of the text, -1 for void
    int text = -1;
    bool over = false;
    bool my_turn = false;
    std::size_t size = 0;  // of the whole stream
};

std::optional<own_graph> read_graph(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 5 || bytes[0] != recoverable_kind) return std::nullopt;
    const std::uint32_t length = be32(bytes.data() + 1);
    if (length == 0 || length > block_capacity || bytes.size() - 5 < length) return std::nullopt;
    const std::uint8_t* body = bytes.data() + 5;
    const std::uint8_t* end = body + length;

    const own_headers& h = headers();
    bool with_texts = false;
    std::size_t header = 0;
    if (length >= h.with_texts.size() && std::memcmp(body, h.with_texts.data(), h.with_texts.size()) == 0) {
        with_texts = true;
        header = h.with_texts.size();
    } else if (length >= h.without_texts.size() &&
               std::memcmp(body, h.without_texts.data(), h.without_texts.size()) == 0) {
        header = h.without_texts.size();
    } else {
        return std::nullopt;
    }
    cursor in(body + header, end);
    if (!in.has(4)) return std::nullopt;
    own_graph g;
    const std::uint32_t count = in.u32();
    if (count < 1 || count > most_objects) return std::nullopt;
    g.count = count;
    g.size = 5 + length;

    const auto special_flags = object_special | static_cast<std::uint16_t>(ours.special);
    const auto text_flags = static_cast<std::uint32_t>(static_cast<std::uint16_t>(ours.string));
    const auto message_flags = static_cast<std::uint32_t>(static_cast<std::uint16_t>(ours.message));
    for (std::size_t i = 0; i < count; ++i) {
        if (!in.has(13)) return std::nullopt;
        if (in.u8() != identity_marker) return std::nullopt;
        if (in.u32() != ours.first_identity + ours.identity_step * i) return std::nullopt;
        const std::uint32_t flags = in.u32();
        if (in.u32() != 1) return std::nullopt;  // type description count
        own_object& o = g.objects[i];
        if (flags == special_flags) {
            if (!in.has(8)) return std::nullopt;
            const std::uint32_t items = in.u32();
            if (in.u32() != 1 || items > block_capacity || !in.has(items)) return std::nullopt;
            o.kind = record::area;
            o.count = static_cast<std::int32_t>(items);
            o.items = in.skip(items);
        } else if (flags == text_flags) {
            if (!in.has(14)) return std::nullopt;
            o.kind = record::text;
            o.count = static_cast<std::int32_t>(in.u32());
            if (in.u32() != 0 || in.u8() != 0) return std::nullopt;  // hash code, object comparison
            const std::uint8_t marker = in.u8();
            const int area = referred(marker, in.u32(), i);
            if (area < 0 || g.objects[static_cast<std::size_t>(area)].kind != record::area) return std::nullopt;
            if (o.count < 0 || o.count > g.objects[static_cast<std::size_t>(area)].count) return std::nullopt;
            o.area = static_cast<std::size_t>(area);
        } else if (flags == message_flags && i + 1 == count) {
            if (!in.has(12)) return std::nullopt;
            o.kind = record::message;
            const std::uint8_t turn = in.u8();
            const std::uint8_t leaving = in.u8();
            if (turn > 1 || leaving > 1) return std::nullopt;
            g.my_turn = turn == 1;
            g.over = leaving == 1;
            const std::uint8_t text_marker = in.u8();
            g.text = referred(text_marker, in.u32(), i);
            const std::uint8_t name_marker = in.u8();
            g.client_name = referred(name_marker, in.u32(), i);
            if (g.text == -2 || g.client_name == -2) return std::nullopt;
            for (int t : {g.text, g.client_name})
                if (t >= 0 && g.objects[static_cast<std::size_t>(t)].kind != record::text) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!in.at_end() || g.objects[count - 1].kind != record::message) return std::nullopt;
    // The writer's order: each text after its area, the client_name's first,
    // the message last; nothing twice, nothing left over.
    std::size_t written = 0;
    std::array<bool, most_objects> seen{};
    for (int t : {g.client_name, g.text}) {
        if (t < 0 || seen[static_cast<std::size_t>(t)]) continue;
        const std::size_t area = g.objects[static_cast<std::size_t>(t)].area;
        if (!seen[area]) {
            seen[area] = true;
            if (area != written++) return std::nullopt;
        }
        seen[static_cast<std::size_t>(t)] = true;
        if (static_cast<std::size_t>(t) != written++) return std::nullopt;
    }
    if (written + 1 != count || with_texts != (written > 0)) return std::nullopt;
    return g;
}

std::optional<std::string_view> characters(const own_graph& g, int t) {
    if (t < 0) return std::nullopt;
    const own_object& o = g.objects[static_cast<std::size_t>(t)];
    return std::string_view(reinterpret_cast<const char*>(g.objects[o.area].items), static_cast<std::size_t>(o.count));
}

stored_message stored_of(const own_graph& g, std::span<const std::uint8_t> bytes) {
    stored_message m;
    m.bytes = bytes.first(g.size);
    m.over_at = g.size - over_from_end;
    m.over = g.over;
    m.my_turn = g.my_turn;
    m.client_name = characters(g, g.client_name);
    m.text = characters(g, g.text);
    return m;
}

std::shared_ptr<MESSAGE> message_of(const own_graph& g) {
    std::array<std::shared_ptr<CHARACTER_AREA>, most_objects> areas;
    std::array<text_ref, most_objects> texts;
    for (std::size_t i = 0; i + 1 < g.count; ++i) {
        const own_object& o = g.objects[i];
        if (o.kind == record::area) {
            areas[i] = std::make_shared<CHARACTER_AREA>();
            const auto* chars = reinterpret_cast<const char*>(o.items);
            areas[i]->items.assign(chars, chars + o.count);
        } else {
            texts[i] = std::make_shared<STRING>(areas[o.area], o.count);
        }
    }
    const auto text_at = [&](int t) { return t >= 0 ? texts[static_cast<std::size_t>(t)] : nullptr; };
    return std::make_shared<MESSAGE>(text_at(g.client_name), text_at(g.text), g.over, g.my_turn);
}

}  // namespace

std::optional<stored_message> read_stored(std::span<const std::uint8_t> bytes) {
    const auto g = read_graph(bytes);
    if (!g) return std::nullopt;
    return stored_of(*g, bytes);
}

std::optional<retrieved> retrieve_stored(std::span<const std::uint8_t> bytes) {
    const auto g = read_graph(bytes);
    if (!g) return std::nullopt;
    retrieved r;
    r.message = message_of(*g);
    r.root_class = "MESSAGE";
    r.stored = stored_of(*g, bytes);
    return r;
}

std::shared_ptr<MESSAGE> stored_message::make_message() const {
    const auto g = read_graph(bytes);
    support::check(g.has_value(), "bytes_in_own_layout");
    return message_of(*g);
}

}  // namespace nestseek::protocol
