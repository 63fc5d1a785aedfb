/*
 * Copies the role name into CONNECTION and implements POLLER, which keeps a list of (descriptor,
 * events, command) registrations and waits with ppoll on a cached pollfd array merged per
 * descriptor. put and remove only edit the list and mark it changed. execute rebuilds the array
 * when needed, waits, then runs every registration whose descriptor reported one of its events or
 * an error.
 */
#include "protocol/connection.hpp"

#include "support/contracts.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace nestseek {


CONNECTION::CONNECTION(std::shared_ptr<protocol::tcp_socket> medium) : active_medium_(std::move(medium)) {}

void CONNECTION::set_client_name(const text_ref& s) {
    support::require(s != nullptr, "s_exists");
    // twin gives the connection its own text, so a later set on the caller's text does not reach
    // it.
    client_name_ = s->twin();
}

void POLLER::put(int fd, POLL_COMMAND* command, short events) {
    support::require(fd >= 0, "valid_descriptor");
    support::require(command != nullptr, "command_exists");
    // Duplicates are not checked: the same fd and command put twice make two entries and run
    // twice.
    entries_.push_back({fd, events, command});
    changed_ = true;
}

void POLLER::remove(int fd) {
    std::erase_if(entries_, [fd](const entry& e) { return e.fd == fd; });
    changed_ = true;
}

void POLLER::remove(int fd, POLL_COMMAND* command) {
    std::erase_if(entries_, [fd, command](const entry& e) { return e.fd == fd && e.command == command; });
    changed_ = true;
}

int POLLER::execute(std::chrono::milliseconds timeout, const sigset_t* mask) {
    if (changed_) {
        watched_.clear();
        for (const auto& e : entries_) {
            // Commands of one descriptor share one pollfd with their events ORed together; for
            // example, a read and a write command on fd 5 give one entry with POLLIN|POLLOUT.
            auto it = std::find_if(watched_.begin(), watched_.end(), [&](const pollfd& p) { return p.fd == e.fd; });
            if (it == watched_.end()) {
                watched_.push_back({e.fd, e.events, 0});
            } else {
                it->events = static_cast<short>(it->events | e.events);
            }
        }
        changed_ = false;
    }
    timespec wait{};
    if (timeout.count() >= 0) {
        // Clamped to INT_MAX ms, then split into seconds and nanoseconds: 2500 ms becomes 2 s and
        // 500000000 ns. A negative timeout passes a null timespec instead, so the wait has no
        // limit.
        const auto ms = std::min<std::int64_t>(timeout.count(), INT_MAX);
        wait.tv_sec = static_cast<time_t>(ms / 1000);
        wait.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    const int n = ::ppoll(watched_.data(), watched_.size(), timeout.count() < 0 ? nullptr : &wait, mask);
    if (n < 0) {
        // An interrupting signal is reported like a timeout.
        if (errno == EINTR) return 0;
        throw protocol::socket_error("poll failed", errno);
    }
    if (n == 0) return 0;
    // Commands may change the poller: run them from a copy, in the order
    // they were put.
    std::vector<entry>& ran = ran_;
    // Assigning into the kept vector reuses its storage. Because the loop runs over this copy, a
    // command removed during the round still runs in it, and a command added during the round
    // waits for the next one.
    ran = entries_;
    int count = 0;
    for (const auto& e : ran) {
        short events = 0;
        for (const pollfd& p : watched_)
            if (p.fd == e.fd) events = p.revents;
        // Error and hang-up bits always pass, while events that only another command of the same
        // descriptor asked for are masked out.
        const short mine = static_cast<short>(events & (e.events | POLLERR | POLLHUP | POLLNVAL));
        if (mine == 0) continue;
        // Counts commands run, not descriptors.
        ++count;
        e.command->execute(mine);
    }
    return count;
}

}  // namespace nestseek
