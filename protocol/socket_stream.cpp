#include "protocol/socket_stream.hpp"

#include "protocol/stream_errors.hpp"
#include "protocol/stream_writer.hpp"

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

void stream_assembler::feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<retrieved> stream_assembler::take() {
    recheck_ = false;
    if (buffer_.empty()) return std::nullopt;
    // Find the blocks that are complete; try a read only when one more is.
    while (scan_ + 4 <= buffer_.size()) {
        const std::uint8_t* p = buffer_.data() + scan_;
        const std::size_t length =
            (std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3];
        if (length == 0 || length > block_capacity || scan_ + 4 + length > stream_limit) {
            force_ = true;  // the reader names the fault
            break;
        }
        if (scan_ + 4 + length > buffer_.size()) break;
        scan_ += 4 + length;
    }
    if (!force_ && scan_ == tried_at_) return std::nullopt;
    force_ = false;
    tried_at_ = scan_;
    buffer_input in(buffer_, false);
    retrieved r;
    try {
        r = retrieve(in);
    } catch (const need_more_bytes&) {
        return std::nullopt;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(in.consumed()));
    scan_ = 1;
    tried_at_ = 0;
    force_ = true;
    recheck_ = !buffer_.empty();
    return r;
}

void stream_assembler::fail_at_end() const {
    buffer_input in(buffer_, true);
    retrieve(in);
    // The bytes held a whole stream after all, with the rest cut off.
    throw io_error("");
}

}  // namespace nestseek::protocol
