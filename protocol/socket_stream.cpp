#include "protocol/socket_stream.hpp"

#include "protocol/stream_errors.hpp"
#include "protocol/stream_writer.hpp"
#include "support/contracts.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <utility>

namespace nestseek::protocol {
namespace {

// The bytes of one stream from a socket: each piece is first looked at and
// taken from the socket only as far as the reader finds it its own, so
// nothing past the stream leaves the socket.
class peeked_input : public byte_input {
public:
    bool read(std::uint8_t* out, std::size_t n) override {
        if (bytes.size() - pos < n) return false;
        if (n > 0) std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return true;
    }
    // At the end every read tells that the input ended.
    bool has(std::size_t n) const override { return ended || bytes.size() - pos >= n; }
    const std::uint8_t* view(std::size_t n) override {
        if (bytes.size() - pos < n) return nullptr;
        pos += n;
        return bytes.data() + pos - n;
    }

    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    bool ended = false;
};

constexpr std::size_t look_size = 16 * 1024;

}  // namespace

void independent_store(const MESSAGE& m, tcp_socket& medium) {
    const auto bytes = store(m);
    try {
        medium.send_all(bytes);
    } catch (const socket_error& e) {
        std::throw_with_nested(io_error(""));
    }
}

retrieved retrieve_from(tcp_socket& medium) {
    // Waiting is done by poll, so the socket's mode stays as it is: a
    // message that has arrived costs a look and a take.
    peeked_input in;
    stream_parser parser(in);
    std::array<std::uint8_t, look_size> look;
    std::size_t taken = 0;  // bytes of in.bytes already taken from the socket
    for (;;) {
        const auto got = medium.receive_now(look, true);
        if (!got) {
            medium.wait_readable(std::chrono::milliseconds(-1));
            continue;
        }
        if (*got == 0) {
            in.ended = true;
        } else {
            in.bytes.insert(in.bytes.end(), look.begin(), look.begin() + static_cast<std::ptrdiff_t>(*got));
        }
        std::optional<retrieved> r = parser.resume();
        const std::size_t own = r ? in.pos : in.bytes.size();
        for (std::size_t left = own - taken; left > 0;) {
            const auto n = medium.receive_now({look.data(), std::min(left, look.size())});
            if (!n || *n == 0) throw io_error("");
            left -= *n;
        }
        taken = own;
        if (r) return std::move(*r);
        if (in.ended) throw io_error("");
    }
}

// The assembler's bytes from a place on; it never waits, it says when it
// has too few.
class stream_assembler::growing_input : public byte_input {
public:
    growing_input(const stream_assembler& owner, std::size_t from) : owner_(&owner) {
        memory_.pos = from;
        refresh();
    }
    bool read(std::uint8_t* out, std::size_t n) override {
        if (memory_.size - memory_.pos < n) return false;
        if (n > 0) std::memcpy(out, memory_.data + memory_.pos, n);
        memory_.pos += n;
        return true;
    }
    bool has(std::size_t n) const override { return memory_.size - memory_.pos >= n; }
    const std::uint8_t* view(std::size_t n) override {
        if (memory_.size - memory_.pos < n) return nullptr;
        memory_.pos += n;
        return memory_.data + memory_.pos - n;
    }
    memory* in_memory() override { return &memory_; }
    void refresh() override {
        memory_.data = owner_->buffer_.data();
        memory_.size = owner_->tail_;
    }
    std::size_t position() const { return memory_.pos; }
    // The bytes moved to another assembler.
    void rebind(const stream_assembler& owner) {
        owner_ = &owner;
        refresh();
    }

private:
    const stream_assembler* owner_;
    memory memory_;
};

stream_assembler::stream_assembler() = default;
stream_assembler::~stream_assembler() = default;

stream_assembler::stream_assembler(stream_assembler&& other) noexcept { *this = std::move(other); }

stream_assembler& stream_assembler::operator=(stream_assembler&& other) noexcept {
    if (this == &other) return *this;
    parser_.reset();
    buffer_ = std::move(other.buffer_);
    head_ = std::exchange(other.head_, 0);
    tail_ = std::exchange(other.tail_, 0);
    input_ = std::move(other.input_);
    parser_ = std::move(other.parser_);
    recheck_ = std::exchange(other.recheck_, false);
    other.buffer_.clear();
    if (input_) input_->rebind(*this);
    return *this;
}

std::span<std::uint8_t> stream_assembler::space(std::size_t n) {
    // A stream being read keeps its place; otherwise what is unread moves
    // to the front when the room at the end is short.
    if (!parser_ && buffer_.size() - tail_ < n) to_front();
    if (buffer_.size() - tail_ < n) buffer_.resize(std::max(tail_ + n, 2 * buffer_.size()));
    return {buffer_.data() + tail_, n};
}

void stream_assembler::to_front() {
    if (head_ == 0) return;
    std::memmove(buffer_.data(), buffer_.data() + head_, tail_ - head_);
    tail_ -= head_;
    head_ = 0;
}

void stream_assembler::commit(std::size_t k) {
    support::require(k <= buffer_.size() - tail_, "within_space");
    tail_ += k;
}

void stream_assembler::feed(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const auto room = space(bytes.size());
    std::memcpy(room.data(), bytes.data(), bytes.size());
    commit(bytes.size());
}

std::optional<retrieved> stream_assembler::take_as(bool with_message) {
    recheck_ = false;
    if (empty()) return std::nullopt;
    std::optional<retrieved> r;
    std::size_t next = head_;
    if (!parser_) {
        // Our own layout, once the whole block is in; anything else goes
        // to the general reader, which takes a block only when all of it
        // is in too.
        const std::span<const std::uint8_t> unread(buffer_.data() + head_, tail_ - head_);
        if (unread[0] == recoverable_kind) {
            if (unread.size() < 5) return std::nullopt;
            const std::size_t length = (std::size_t{unread[1]} << 24) | (std::size_t{unread[2]} << 16) |
                                       (std::size_t{unread[3]} << 8) | unread[4];
            if (length > 0 && length <= block_capacity) {
                if (unread.size() - 5 < length) return std::nullopt;
                if (with_message) {
                    r = retrieve_stored(unread);
                } else if (auto stored = read_stored(unread)) {
                    r.emplace();
                    r->root_class = "MESSAGE";
                    r->stored = std::move(stored);
                }
                if (r) next = head_ + r->stored->bytes.size();
            }
        }
    }
    if (!r) {
        if (!parser_) {
            // The stream keeps its place until it is read, so it begins
            // near the front, once what was read before it is the larger
            // part: the room never grows past some two streams.
            if (head_ >= buffered()) to_front();
            input_ = std::make_unique<growing_input>(*this, head_);
            parser_ = std::make_unique<stream_parser>(*input_);
        }
        r = parser_->resume();
        if (!r) return std::nullopt;
        next = input_->position();
        parser_.reset();
        input_.reset();
    }
    head_ = next;
    if (head_ == tail_) {
        // All read: the next bytes go to the front (the stored ones stay
        // where they are until then). The room stays for the next stream.
        head_ = tail_ = 0;
    }
    recheck_ = !empty();
    return r;
}

void stream_assembler::fail_at_end() const {
    buffer_input in(std::span<const std::uint8_t>(buffer_).subspan(head_, tail_ - head_), true);
    retrieve(in);
    // The bytes held a whole stream after all, with the rest cut off.
    throw io_error("");
}

}  // namespace nestseek::protocol
