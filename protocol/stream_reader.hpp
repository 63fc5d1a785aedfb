// Reading the recoverable object stream. The reader pulls its bytes from a
// byte_input: a buffer (pure, for the codec and the fuzzer), a blocking
// socket or a buffer that may still grow (the reassembly of what a
// non-blocking socket delivers). It reads exactly one stream and nothing past
// its last block.
#pragma once

#include "protocol/message.hpp"
#include "protocol/stream_format.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nestseek::protocol {

class byte_input {
public:
    virtual ~byte_input() = default;
    // Fills `out` with exactly `n` bytes; false when the input ends first.
    virtual bool read(std::uint8_t* out, std::size_t n) = 0;
    // An upper bound of the bytes still to come.
    virtual std::size_t available_bound() const { return std::numeric_limits<std::size_t>::max(); }
    // Whether `n` bytes can be read without waiting for more input to come
    // (an input that ends or blocks has them: read tells).
    virtual bool has(std::size_t) const { return true; }
    // `n` bytes taken where they lie (valid until the input grows), or
    // nullptr, taking nothing, when they are not all there or the input
    // cannot show them so; has and read then decide.
    virtual const std::uint8_t* view(std::size_t) { return nullptr; }

    // An input that holds its bytes in memory may show them to the reader,
    // which then takes whole blocks from [data + pos, data + size) without
    // a call; refresh brings data and size up to date once the input grew.
    struct memory {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::size_t pos = 0;
    };
    virtual memory* in_memory() { return nullptr; }
    virtual void refresh() {}
};

// Thrown by a growing buffer that has no more bytes yet.
struct need_more_bytes {};

// A buffer read from its start. When `complete` is false, running out of
// bytes throws need_more_bytes instead of ending the input.
class buffer_input : public byte_input {
public:
    explicit buffer_input(std::span<const std::uint8_t> bytes, bool complete = true)
        : bytes_(bytes), complete_(complete) {}
    bool read(std::uint8_t* out, std::size_t n) override;
    std::size_t available_bound() const override;
    bool has(std::size_t n) const override { return complete_ || bytes_.size() - pos_ >= n; }
    const std::uint8_t* view(std::size_t n) override;
    std::size_t consumed() const { return pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    bool complete_;
    std::size_t pos_ = 0;
};

// A stream byte for byte as store() writes it for its message (one block,
// our layout), read where it lies: its bytes, as long as their source
// keeps them, and what its message holds.
struct stored_message {
    std::span<const std::uint8_t> bytes;
    std::size_t over_at = 0;  // the index of the `over` byte in `bytes`
    bool over = false;
    bool my_turn = false;
    std::optional<std::string_view> client_name;  // nullopt when void
    std::optional<std::string_view> text;

    // The message these bytes hold, as retrieve gives it.
    std::shared_ptr<MESSAGE> make_message() const;
};

struct retrieved {
    // Void when the root is not a MESSAGE, or when only `stored` was asked
    // for.
    std::shared_ptr<MESSAGE> message;
    std::string root_class;  // the stored class name of the root
    // Set for a stream in our own layout.
    std::optional<stored_message> stored;
};

// Reads one stream; fails with the stream's errors (stream_errors.hpp).
retrieved retrieve(byte_input& in);

// Reads one stream from an input that grows: each resume reads on as far as
// the input has bytes and keeps its place, so every byte is read once
// however the bytes are cut up.
class stream_parser {
public:
    explicit stream_parser(byte_input& in);
    ~stream_parser();
    stream_parser(const stream_parser&) = delete;
    stream_parser& operator=(const stream_parser&) = delete;

    // The stream once it is complete; fails with the stream's errors.
    std::optional<retrieved> resume();

private:
    struct state;
    std::unique_ptr<state> state_;
};

// The stream at the start of `bytes` when it is complete and exactly what
// store() writes for the message it holds, in one block: read in one pass
// without the general reader's tables. Nothing for any other bytes (a
// stream in another layout, broken or incomplete), which retrieve then
// reads; for the bytes taken here it gives the same message.
std::optional<stored_message> read_stored(std::span<const std::uint8_t> bytes);
// The same, with the message made (`message` and `stored` set).
std::optional<retrieved> retrieve_stored(std::span<const std::uint8_t> bytes);

// One whole stream in `bytes` (nothing may follow it).
retrieved retrieve_bytes(std::span<const std::uint8_t> bytes);

}  // namespace nestseek::protocol
