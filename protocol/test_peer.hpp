// Test helper: a client that speaks the message stream over loopback, for
// tests of the relay and of its clients.
#pragma once

#include "protocol/message.hpp"
#include "protocol/printable.hpp"
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"
#include "protocol/stream_writer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace nestseek::protocol::testing {

// Generous: only a broken peer makes a wait run out.
inline constexpr auto patience = std::chrono::seconds(20);

class test_client {
public:
    explicit test_client(int port) : socket_(tcp_socket::connect_to("127.0.0.1", port)) {}

    void send(const MESSAGE& m) { independent_store(m, socket_); }
    void send_bytes(const std::vector<std::uint8_t>& b) { socket_.send_all(b); }
    void send(const std::string& client_name, const std::string& text, bool over = false, bool my_turn = false) {
        send(*make_message(client_name, text, over, my_turn));
    }
    void leave() {
        MESSAGE m;
        m.set_over(true);
        send(m);
    }

    // The next message; fails the test when none comes.
    std::shared_ptr<MESSAGE> receive() {
        if (!socket_.wait_readable(patience)) {
            ADD_FAILURE() << "no message came";
            return make_message("", "(nothing)");
        }
        return retrieve_from(socket_).message;
    }
    void expect(const std::string& client_name, const std::string& text, bool over = true, bool my_turn = false) {
        const auto m = receive();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(printable(text_of(m->client_name()), 40), client_name);
        EXPECT_EQ(printable(text_of(m->text()), 40), text);
        EXPECT_EQ(m->over(), over);
        EXPECT_EQ(m->my_turn(), my_turn);
    }
    // True when the server closed this connection.
    bool closed_by_server() {
        if (!socket_.wait_readable(patience)) return false;
        std::uint8_t b;
        const auto n = socket_.receive_some({&b, 1});
        return n && *n == 0;
    }
    void close() { socket_.close(); }
    tcp_socket& socket() { return socket_; }

private:
    tcp_socket socket_;
};

}  // namespace nestseek::protocol::testing
