// OUR_CLIENT: Nestseek's end of the connection to the game server. It
// sends messages and waits, without processing user events, until the
// server sends one with `over` set. When the connection cannot be set up
// it writes "IN RESCUE" on the error stream, tries to say goodbye and
// lets the failure go on to the caller.
#pragma once

#include "protocol/connection.hpp"
#include "protocol/message.hpp"
#include "protocol/socket.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace nestseek {

class OUR_CLIENT {
public:
    static constexpr std::chrono::milliseconds poll_timeout{15000};

    // make_client: preconditions "a_valid_port", "a_valid_name".
    OUR_CLIENT(const std::string& a_host, int a_port);
    OUR_CLIENT(const OUR_CLIENT&) = delete;
    OUR_CLIENT& operator=(const OUR_CLIENT&) = delete;

    void send(const MESSAGE& a_message);
    void receive();
    // One poll pass: takes in at most one message.
    void scan_from_server();
    // Until a message with `over` set has been taken in.
    void processing();
    void set_message(std::shared_ptr<MESSAGE> a_message) { message_out_ = std::move(a_message); }
    void cleanup();

    const std::shared_ptr<MESSAGE>& received() const { return received_; }
    const std::shared_ptr<MESSAGE>& message_in() const { return message_in_; }
    const std::shared_ptr<MESSAGE>& message_out() const { return message_out_; }
    bool over() const { return over_; }
    int max_to_poll() const { return max_to_poll_; }
    bool is_open() const { return in_out_ && in_out_->is_open(); }

private:
    std::shared_ptr<protocol::tcp_socket> in_out_;
    std::shared_ptr<MESSAGE> received_;
    std::unique_ptr<CONNECTION> connection_;
    std::shared_ptr<MESSAGE> message_in_;
    std::shared_ptr<MESSAGE> message_out_;
    POLLER poll_;
    bool over_ = false;
    int max_to_poll_ = -1;
};

}  // namespace nestseek
