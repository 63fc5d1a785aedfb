// The object stream on sockets: a store is one send; a blocking retrieve
// reads exactly one stream; the assembler puts streams together from what a
// non-blocking socket delivers, bit by bit.
#pragma once

#include "protocol/message.hpp"
#include "protocol/socket.hpp"
#include "protocol/stream_reader.hpp"

#include <optional>
#include <vector>

namespace nestseek::protocol {

// Writes the graph of `m` as one stream on `medium` (independent_store).
void independent_store(const MESSAGE& m, tcp_socket& medium);

// Reads one stream from `medium`, in blocking mode for the read; the
// socket's mode is restored afterwards.
retrieved retrieve_from(tcp_socket& medium);

class stream_assembler {
public:
    void feed(std::span<const std::uint8_t> bytes);
    // The next complete stream, if its last block is in; fails with the
    // stream's errors as soon as the bytes cannot become a valid stream.
    std::optional<retrieved> take();
    // The peer closed: fails with the reason when a stream was begun (or
    // with "Retrieve: unable to read type of storable." when none was).
    [[noreturn]] void fail_at_end() const;

    bool empty() const { return buffer_.empty(); }
    std::size_t buffered() const { return buffer_.size(); }
    // Whether a take could give a stream without further bytes.
    bool may_have_stream() const { return recheck_; }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t scan_ = 1;        // where the next block header starts
    std::size_t tried_at_ = 0;    // scan_ at the last attempt
    bool force_ = true;
    bool recheck_ = false;
};

}  // namespace nestseek::protocol
