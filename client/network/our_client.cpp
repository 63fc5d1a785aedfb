#include "client/network/our_client.hpp"

#include "protocol/socket_stream.hpp"
#include "protocol/stream_reader.hpp"
#include "support/contracts.hpp"

#include <iostream>

namespace nestseek {

OUR_CLIENT::OUR_CLIENT(const std::string& a_host, int a_port) {
    support::require(a_port >= 1, "a_valid_port");
    support::require(!a_host.empty(), "a_valid_name");
    try {
        protocol::ignore_sigpipe();
        in_out_ = std::make_shared<protocol::tcp_socket>(protocol::tcp_socket::connect_to(a_host, a_port));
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

void OUR_CLIENT::receive() {
    support::require(is_open(), "connected");
    received_ = protocol::retrieve_from(*in_out_).message;
}

void OUR_CLIENT::scan_from_server() {
    support::require(is_open(), "connected");
    connection_->initialize();
    poll_.execute(poll_timeout);
    if (connection_->is_waiting()) {
        receive();
        message_in_ = received_;
        if (message_in_ != nullptr && message_in_->over()) over_ = true;
    }
}

void OUR_CLIENT::processing() {
    over_ = false;
    while (!over_) scan_from_server();
}

void OUR_CLIENT::cleanup() {
    if (in_out_) {
        if (in_out_->is_open()) poll_.remove(in_out_->descriptor());
        in_out_->close();
    }
}

}  // namespace nestseek
