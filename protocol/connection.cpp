#include "protocol/connection.hpp"

#include "support/contracts.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace nestseek {

static_assert(POLLER::POLLIN_EVENTS == POLLIN && POLLER::POLLOUT_EVENTS == POLLOUT);

CONNECTION::CONNECTION(std::shared_ptr<protocol::tcp_socket> medium) : active_medium_(std::move(medium)) {}

void CONNECTION::set_client_name(const text_ref& s) {
    support::require(s != nullptr, "s_exists");
    client_name_ = s->twin();
}

void POLLER::put(int fd, POLL_COMMAND* command, short events) {
    support::require(fd >= 0, "valid_descriptor");
    support::require(command != nullptr, "command_exists");
    entries_.push_back({fd, events, command});
}

void POLLER::remove(int fd) {
    std::erase_if(entries_, [fd](const entry& e) { return e.fd == fd; });
}

void POLLER::remove(int fd, POLL_COMMAND* command) {
    std::erase_if(entries_, [fd, command](const entry& e) { return e.fd == fd && e.command == command; });
}

int POLLER::execute(std::chrono::milliseconds timeout, const sigset_t* mask) {
    std::vector<pollfd>& fds = fds_;
    fds.clear();
    for (const auto& e : entries_) fds.push_back({e.fd, e.events, 0});
    timespec wait{};
    timespec* wait_ptr = nullptr;
    if (timeout.count() >= 0) {
        wait.tv_sec = static_cast<time_t>(timeout.count() / 1000);
        wait.tv_nsec = static_cast<long>((timeout.count() % 1000) * 1000000);
        wait_ptr = &wait;
    }
    const int n = ::ppoll(fds.data(), fds.size(), wait_ptr, mask);
    if (n < 0) {
        if (errno == EINTR) return 0;
        throw protocol::socket_error("poll failed", errno);
    }
    // Commands may change the poller: run them from a copy.
    std::vector<entry>& ran = ran_;
    ran = entries_;
    int ready = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        ++ready;
        ran[i].command->execute(fds[i].revents);
    }
    return ready;
}

}  // namespace nestseek
