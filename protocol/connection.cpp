#include "protocol/connection.hpp"

#include "support/contracts.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace nestseek {

static_assert(POLLER::POLLIN_EVENTS == POLLIN && POLLER::POLLOUT_EVENTS == POLLOUT);
static_assert(EPOLLIN == POLLIN && EPOLLOUT == POLLOUT && EPOLLERR == POLLERR && EPOLLHUP == POLLHUP);

CONNECTION::CONNECTION(std::shared_ptr<protocol::tcp_socket> medium) : active_medium_(std::move(medium)) {}

void CONNECTION::set_client_name(const text_ref& s) {
    support::require(s != nullptr, "s_exists");
    client_name_ = s->twin();
}

void POLLER::put(int fd, POLL_COMMAND* command, short events) {
    support::require(fd >= 0, "valid_descriptor");
    support::require(command != nullptr, "command_exists");
    entries_.push_back({fd, events, command});
    changed_ = true;
}

void POLLER::remove(int fd) {
    std::erase_if(entries_, [fd](const entry& e) { return e.fd == fd; });
    forget(fd);
}

void POLLER::remove(int fd, POLL_COMMAND* command) {
    std::erase_if(entries_, [fd, command](const entry& e) { return e.fd == fd && e.command == command; });
    if (std::none_of(entries_.begin(), entries_.end(), [fd](const entry& e) { return e.fd == fd; })) forget(fd);
    changed_ = true;
}

// The descriptor is no longer watched as far as we know: once it is put
// again it is added afresh, whatever became of the old one.
void POLLER::forget(int fd) {
    const auto before = watched_.size();
    std::erase_if(watched_, [fd](const watched& w) { return w.fd == fd; });
    if (watched_.size() != before) gone_.push_back(fd);
    changed_ = true;
}

// Brings what the system watches up to the commands.
void POLLER::watch() {
    if (!epoll_) {
        epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
        if (!epoll_) throw protocol::socket_error("epoll_create1 failed", errno);
    }
    std::vector<watched> wanted;
    for (const auto& e : entries_) {
        auto it = std::find_if(wanted.begin(), wanted.end(), [&](const watched& w) { return w.fd == e.fd; });
        if (it == wanted.end()) {
            wanted.push_back({e.fd, static_cast<std::uint32_t>(static_cast<unsigned short>(e.events))});
        } else {
            it->events |= static_cast<std::uint32_t>(static_cast<unsigned short>(e.events));
        }
    }
    const auto control = [this](int op, const watched& w) {
        epoll_event event{};
        event.events = w.events;
        event.data.fd = w.fd;
        return ::epoll_ctl(epoll_.get(), op, w.fd, &event) == 0 ? 0 : errno;
    };
    for (int fd : gone_) {
        // Closed already (the system then forgot it too) or simply gone.
        if (std::none_of(wanted.begin(), wanted.end(), [fd](const watched& w) { return w.fd == fd; }))
            control(EPOLL_CTL_DEL, {fd, 0});
    }
    gone_.clear();
    for (const auto& w : wanted) {
        auto it = std::find_if(watched_.begin(), watched_.end(), [&](const watched& v) { return v.fd == w.fd; });
        int error = 0;
        if (it == watched_.end()) {
            error = control(EPOLL_CTL_ADD, w);
            if (error == EEXIST) error = control(EPOLL_CTL_MOD, w);
        } else if (it->events != w.events) {
            error = control(EPOLL_CTL_MOD, w);
            if (error == ENOENT) error = control(EPOLL_CTL_ADD, w);
        }
        if (error != 0) throw protocol::socket_error("epoll_ctl failed", error);
    }
    watched_ = std::move(wanted);
    ready_.resize(std::max<std::size_t>(watched_.size(), 1));
    changed_ = false;
}

int POLLER::execute(std::chrono::milliseconds timeout, const sigset_t* mask) {
    if (changed_ || !epoll_) watch();
    const auto wait_ms = timeout.count() < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(timeout.count(), INT_MAX));
    const int n = ::epoll_pwait(epoll_.get(), ready_.data(), static_cast<int>(ready_.size()), wait_ms, mask);
    if (n < 0) {
        if (errno == EINTR) return 0;
        throw protocol::socket_error("poll failed", errno);
    }
    // Commands may change the poller: run them from a copy, in the order
    // they were put.
    std::vector<entry>& ran = ran_;
    ran = entries_;
    int count = 0;
    for (const auto& e : ran) {
        std::uint32_t events = 0;
        for (int i = 0; i < n; ++i)
            if (ready_[static_cast<std::size_t>(i)].data.fd == e.fd) events = ready_[static_cast<std::size_t>(i)].events;
        const auto mine = events & (static_cast<std::uint32_t>(static_cast<unsigned short>(e.events)) | EPOLLERR | EPOLLHUP);
        if (mine == 0) continue;
        ++count;
        e.command->execute(static_cast<int>(mine));
    }
    return count;
}

}  // namespace nestseek
