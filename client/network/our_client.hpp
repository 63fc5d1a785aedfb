// OUR_CLIENT: Nestseek's end of the connection to the game server. It
// connects (giving up after connect_timeout), sends messages, and takes
// in what the server sends without ever blocking the caller: the bytes
// that have arrived are gathered in a buffer until a whole message is in.
// A caller that wants to wait may use processing, which blocks until a
// message with `over` set has come. When the connection cannot be set up
// it writes "IN RESCUE" on the error stream and lets the failure go on.
#pragma once

#include "protocol/connection.hpp"
#include "protocol/message.hpp"
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace nestseek {

class OUR_CLIENT {
public:
    static constexpr std::chrono::milliseconds poll_timeout{15000};
    static constexpr std::chrono::milliseconds connect_timeout{5000};
    // What one scan reads from the socket at most.
    static constexpr std::size_t scan_budget = 64 * 1024;

    // make_client: preconditions "a_valid_port", "a_valid_name".
    OUR_CLIENT(const std::string& a_host, int a_port);
    OUR_CLIENT(const OUR_CLIENT&) = delete;
    OUR_CLIENT& operator=(const OUR_CLIENT&) = delete;

    void send(const MESSAGE& a_message);
    // Blocks until one whole message is in: `received`.
    void receive();
    // Takes in at most one message from what has arrived, never waiting:
    // true when one became `message_in`. Fails when the server closed the
    // connection or sent bytes that are no message.
    bool scan_from_server();
    // Blocks until a message with `over` set has been taken in.
    void processing();
    // Blocks until bytes (or the end of the connection) have come or the
    // time is up; true when they have.
    bool wait_readable(std::chrono::milliseconds a_timeout) const { return in_out_->wait_readable(a_timeout); }
    void set_message(std::shared_ptr<MESSAGE> a_message) { message_out_ = std::move(a_message); }
    void cleanup();

    const std::shared_ptr<MESSAGE>& received() const { return received_; }
    const std::shared_ptr<MESSAGE>& message_in() const { return message_in_; }
    const std::shared_ptr<MESSAGE>& message_out() const { return message_out_; }
    bool over() const { return over_; }
    int max_to_poll() const { return max_to_poll_; }
    bool is_open() const { return in_out_ && in_out_->is_open(); }
    // The socket to watch for readability; -1 once closed.
    int descriptor() const { return is_open() ? in_out_->descriptor() : -1; }
    // Bytes of a message not yet complete.
    std::size_t buffered() const { return input_.buffered(); }

private:
    // Reads what the socket holds now into the buffer.
    void pull();
    // The next whole message of the buffer, if there is one.
    bool take();

    std::shared_ptr<protocol::tcp_socket> in_out_;
    std::shared_ptr<MESSAGE> received_;
    std::unique_ptr<CONNECTION> connection_;
    std::shared_ptr<MESSAGE> message_in_;
    std::shared_ptr<MESSAGE> message_out_;
    POLLER poll_;
    bool over_ = false;
    int max_to_poll_ = -1;
    protocol::stream_assembler input_;
    bool ended_ = false;
};

}  // namespace nestseek
