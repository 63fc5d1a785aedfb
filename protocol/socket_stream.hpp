// The object stream on sockets: a store is one send; a blocking retrieve
// reads exactly one stream; the assembler puts streams together from what a
// non-blocking socket delivers, bit by bit.
#pragma once

#include "protocol/message.hpp"
#include "protocol/socket.hpp"
#include "protocol/stream_reader.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace nestseek::protocol {

// Writes the graph of `m` as one stream on `medium` (independent_store).
void independent_store(const MESSAGE& m, tcp_socket& medium);

// Reads one stream from `medium`, waiting for its bytes whatever the
// socket's mode (which stays as it is); bytes after the stream stay in the
// socket.
retrieved retrieve_from(tcp_socket& medium);

class stream_assembler {
public:
    stream_assembler();
    ~stream_assembler();
    stream_assembler(stream_assembler&&) noexcept;
    stream_assembler& operator=(stream_assembler&&) noexcept;

    void feed(std::span<const std::uint8_t> bytes);
    // Room for `n` more bytes at the end of the input, for a receive
    // straight into it; commit then adds the `k` bytes that came.
    std::span<std::uint8_t> space(std::size_t n);
    void commit(std::size_t k);
    // The next complete stream, if its last block is in; fails with the
    // stream's errors as soon as the bytes cannot become a valid stream.
    // Reading goes on where the last take stopped: every byte is read once.
    // A stream in our own layout is read in one go once its block is in;
    // its `stored` bytes stay until the next feed, space or take.
    std::optional<retrieved> take() { return take_as(true); }
    // The same, but a stream in our own layout comes as `stored` alone,
    // without a message made (for a relay, which forwards it as it came).
    std::optional<retrieved> take_stored() { return take_as(false); }
    // The peer closed: fails with the reason when a stream was begun (or
    // with "Retrieve: unable to read type of storable." when none was).
    [[noreturn]] void fail_at_end() const;

    bool empty() const { return buffered() == 0; }
    std::size_t buffered() const { return tail_ - head_; }
    // Whether a take could give a stream without further bytes.
    bool may_have_stream() const { return recheck_; }

private:
    class growing_input;
    std::optional<retrieved> take_as(bool with_message);
    // What is unread moves to the front.
    void to_front();

    // The input is buffer_[head_, tail_); what lies beyond tail_ is room.
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;  // where the stream being read begins
    std::size_t tail_ = 0;
    std::unique_ptr<growing_input> input_;
    std::unique_ptr<stream_parser> parser_;
    bool recheck_ = false;
};

}  // namespace nestseek::protocol
