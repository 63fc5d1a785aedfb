#include "client/network/our_client.hpp"

#include "support/contracts.hpp"

#include <array>
#include <cerrno>
#include <iostream>

namespace nestseek {

OUR_CLIENT::OUR_CLIENT(const std::string& a_host, int a_port) {
    support::require(a_port >= 1, "a_valid_port");
    support::require(!a_host.empty(), "a_valid_name");
    try {
        protocol::ignore_sigpipe();
        in_out_ = std::make_shared<protocol::tcp_socket>(
            protocol::tcp_socket::connect_to(a_host, a_port, connect_timeout));
        // Reads never wait; a send waits for room (see tcp_socket::send_all).
        in_out_->set_blocking(false);
        max_to_poll_ = in_out_->descriptor();
        connection_ = std::make_unique<CONNECTION>(in_out_);
        poll_.put_read_command(in_out_->descriptor(), connection_.get());
    } catch (...) {
        std::cerr << "IN RESCUE\n" << std::flush;
        message_out_ = std::make_shared<MESSAGE>();
        message_out_->set_over(true);
        // A goodbye only when there is a connection to say it on; the
        // first failure is the one the caller hears of.
        if (is_open()) {
            try {
                send(*message_out_);
            } catch (...) {
            }
        }
        cleanup();
        throw;
    }
}

void OUR_CLIENT::send(const MESSAGE& a_message) {
    support::require(is_open(), "connected");
    protocol::independent_store(a_message, *in_out_);
}

void OUR_CLIENT::pull() {
    std::array<std::uint8_t, 4096> chunk{};
    std::size_t total = 0;
    while (!ended_ && total < scan_budget) {
        const std::optional<std::size_t> n = in_out_->receive_some(chunk);
        if (!n) break;
        if (*n == 0) {
            ended_ = true;
            break;
        }
        input_.feed(std::span(chunk.data(), *n));
        total += *n;
    }
}

bool OUR_CLIENT::take() {
    std::optional<protocol::retrieved> r = input_.take();
    if (!r) {
        if (ended_) input_.fail_at_end();
        return false;
    }
    received_ = r->message;
    return true;
}

void OUR_CLIENT::receive() {
    support::require(is_open(), "connected");
    while (!take()) {
        in_out_->wait_readable(poll_timeout);
        pull();
    }
}

bool OUR_CLIENT::scan_from_server() {
    support::require(is_open(), "connected");
    pull();
    if (!take()) return false;
    message_in_ = received_;
    if (message_in_ != nullptr && message_in_->over()) over_ = true;
    return true;
}

void OUR_CLIENT::processing() {
    over_ = false;
    while (!over_) {
        if (scan_from_server()) continue;
        connection_->initialize();
        poll_.execute(poll_timeout);
    }
}

void OUR_CLIENT::cleanup() {
    if (in_out_) {
        if (in_out_->is_open()) poll_.remove(in_out_->descriptor());
        in_out_->close();
    }
}

}  // namespace nestseek
