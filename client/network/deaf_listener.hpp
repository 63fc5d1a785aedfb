// Test helper: a listener that answers no connect. Its accept queue is
// full and it takes nobody, so the system drops every further attempt
// without an answer, as a host that never answers would.
#pragma once

#include "protocol/socket.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <vector>

namespace nestseek::network_testing {

class deaf_listener {
public:
    deaf_listener() : listener_(protocol::tcp_listener::listen_on(0, 0, "127.0.0.1")) {
        for (int i = 0; i < 8; ++i) {
            protocol::unique_fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(listener_.port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
            pollfd p{fd.get(), POLLOUT, 0};
            const bool answered = ::poll(&p, 1, 200) > 0;
            fillers_.push_back(std::move(fd));
            if (!answered) return;
        }
        ADD_FAILURE() << "the listener kept answering";
    }
    int port() const { return listener_.port(); }

private:
    protocol::tcp_listener listener_;
    std::vector<protocol::unique_fd> fillers_;
};

}  // namespace nestseek::network_testing
