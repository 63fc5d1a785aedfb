#include "protocol/socket_stream.hpp"

#include "protocol/stream_errors.hpp"
#include "protocol/stream_writer.hpp"

#include <cstring>
#include <utility>

namespace nestseek::protocol {
namespace {

class socket_input : public byte_input {
public:
    explicit socket_input(tcp_socket& s) : s_(s) {}
    bool read(std::uint8_t* out, std::size_t n) override { return s_.receive_exact(out, n); }

private:
    tcp_socket& s_;
};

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
    const bool was_blocking = medium.is_blocking();
    medium.set_blocking(true);
    struct restore {
        tcp_socket& s;
        bool blocking;
        ~restore() {
            try {
                if (!blocking && s.is_open()) s.set_blocking(false);
            } catch (...) {
            }
        }
    } guard{medium, was_blocking};
    socket_input in(medium);
    return retrieve(in);
}

// The assembler's bytes from a place on; it never waits, it says when it
// has too few.
class stream_assembler::growing_input : public byte_input {
public:
    growing_input(const std::vector<std::uint8_t>& bytes, std::size_t from) : bytes_(&bytes), pos_(from) {}
    bool read(std::uint8_t* out, std::size_t n) override {
        if (bytes_->size() - pos_ < n) return false;
        if (n > 0) std::memcpy(out, bytes_->data() + pos_, n);
        pos_ += n;
        return true;
    }
    bool has(std::size_t n) const override { return bytes_->size() - pos_ >= n; }
    std::size_t position() const { return pos_; }
    // The bytes moved to another assembler.
    void rebind(const std::vector<std::uint8_t>& bytes) { bytes_ = &bytes; }

private:
    const std::vector<std::uint8_t>* bytes_;
    std::size_t pos_;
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
