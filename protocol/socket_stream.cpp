#include "protocol/socket_stream.hpp"

#include "protocol/stream_errors.hpp"
#include "protocol/stream_writer.hpp"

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
    growing_input(const std::vector<std::uint8_t>& bytes, std::size_t from) : bytes_(&bytes) {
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
        memory_.data = bytes_->data();
        memory_.size = bytes_->size();
    }
    std::size_t position() const { return memory_.pos; }
    // The bytes moved to another assembler.
    void rebind(const std::vector<std::uint8_t>& bytes) {
        bytes_ = &bytes;
        refresh();
    }

private:
    const std::vector<std::uint8_t>* bytes_;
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
    input_ = std::move(other.input_);
    parser_ = std::move(other.parser_);
    recheck_ = std::exchange(other.recheck_, false);
    other.buffer_.clear();
    if (input_) input_->rebind(buffer_);
    return *this;
}

void stream_assembler::feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<retrieved> stream_assembler::take() {
    recheck_ = false;
    if (empty()) return std::nullopt;
    if (!parser_) {
        input_ = std::make_unique<growing_input>(buffer_, head_);
        parser_ = std::make_unique<stream_parser>(*input_);
    }
    std::optional<retrieved> r = parser_->resume();
    if (!r) return std::nullopt;
    head_ = input_->position();
    parser_.reset();
    input_.reset();
    // Bytes of streams taken go once they are the larger part.
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (2 * head_ >= buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    recheck_ = !empty();
    return r;
}

void stream_assembler::fail_at_end() const {
    buffer_input in(std::span<const std::uint8_t>(buffer_).subspan(head_), true);
    retrieve(in);
    // The bytes held a whole stream after all, with the rest cut off.
    throw io_error("");
}

}  // namespace nestseek::protocol
