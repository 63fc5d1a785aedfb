/*
 * Implements the socket layer over POSIX calls: EINTR is retried, would-block becomes 0 or
 * nullopt, and any other failure throws socket_error carrying the errno value. A connect runs as
 * resolve, then a tcp_connector that tries each address with a non-blocking connect; step() is
 * called until it reports success, and take() then hands over the socket. connect_to drives that
 * loop by waiting in poll. tcp_listener binds a non-blocking listening socket, dual-stack IPv6
 * first for all interfaces and IPv4 as a fallback, and accept_one hands out accepted sockets with
 * Nagle turned off.
 */
#include "protocol/socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

namespace nestseek::protocol {
namespace {

// The default argument is evaluated at the call, so errno must still hold the failing call's value
// when this is invoked.
[[noreturn]] void fail_call(const std::string& call, int code = errno) {
    throw socket_error(call + ": " + std::strerror(code), code);
}

// POSIX allows EAGAIN and EWOULDBLOCK to differ, so both are checked.
bool would_block(int code) { return code == EAGAIN || code == EWOULDBLOCK; }

}  // namespace

socket_error::socket_error(const std::string& what, int code) : std::runtime_error(what), code_(code) {}

// Code 0, since the resolver's failure codes are not errno values.
lookup_error::lookup_error(const std::string& a_host, const std::string& a_reason)
    : socket_error("getaddrinfo " + a_host + ": " + a_reason, 0), reason_(a_reason) {}

// Closes the descriptor held now, if any, and takes over the other's, leaving the other empty.
unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

int unique_fd::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void unique_fd::reset(int fd) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void ignore_sigpipe() { std::signal(SIGPIPE, SIG_IGN); }

// An interrupted poll is restarted with the full timeout, so the total wait can exceed timeout_ms;
// revents can include POLLERR or POLLHUP even when only POLLOUT was asked for.
short wait_for_events(int fd, short events, int timeout_ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeout_ms);
        if (n >= 0) return n == 0 ? 0 : p.revents;
        if (errno != EINTR) fail_call("poll");
    }
}

// The port goes to getaddrinfo as a decimal string; with AF_UNSPEC both IPv4 and IPv6 results come
// back, in the resolver's order. For EAI_SYSTEM the reason is in errno.
std::vector<socket_address> resolve(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) throw lookup_error(host, rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc));
    // Frees the list on every exit, including a throw from push_back.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);
    std::vector<socket_address> result;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // An address longer than sockaddr_storage would overflow the copy, so it is skipped; the
        // result can then be empty.
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        socket_address x;
        x.family = a->ai_family;
        x.socktype = a->ai_socktype;
        x.protocol = a->ai_protocol;
        std::memcpy(&x.storage, a->ai_addr, a->ai_addrlen);
        x.length = a->ai_addrlen;
        result.push_back(x);
    }
    return result;
}

// last_error_ starts at ECONNREFUSED, so an empty address list makes the first step throw with
// that code.
tcp_connector::tcp_connector(std::vector<socket_address> addresses, std::string name,
                             std::optional<std::chrono::milliseconds> patience)
    : addresses_(std::move(addresses)), name_(std::move(name)), patience_(patience), last_error_(ECONNREFUSED) {}

// With a connect pending, a zero-timeout poll asks whether it has finished; any event means it
// has, and SO_ERROR gives the outcome: 0 is success, anything else is kept and the next address is
// tried. An unfinished connect past its deadline is recorded as ETIMEDOUT and also moves on;
// otherwise the call returns false to wait longer.
bool tcp_connector::step() {
    if (connected_) return true;
    if (socket_.is_open()) {
        if (wait_for_events(socket_.descriptor(), POLLOUT, 0) != 0) {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(socket_.descriptor(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            if (error == 0) return connected_ = true;
            last_error_ = error;
        } else if (deadline_ && clock::now() >= *deadline_) {
            last_error_ = ETIMEDOUT;
        } else {
            return false;
        }
    }
    return try_next();
}

// A socket that cannot be made, or a connect refused at once, records errno and moves to the next
// address. EINPROGRESS, or EINTR where the connect goes on in the background, keeps the socket and
// arms the deadline. When the list runs out it throws with the last error, so step() never returns
// false with no socket open.
bool tcp_connector::try_next() {
    socket_.close();
    deadline_.reset();
    while (next_ < addresses_.size()) {
        const socket_address& a = addresses_[next_++];
        unique_fd fd(::socket(a.family, a.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.protocol));
        if (!fd) {
            last_error_ = errno;
            continue;
        }
        const int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a.storage), a.length);
        if (rc == 0 || errno == EINPROGRESS || errno == EINTR) {
            socket_ = tcp_socket(std::move(fd));
            if (rc == 0) return connected_ = true;
            if (patience_) deadline_ = clock::now() + *patience_;
            return false;
        }
        last_error_ = errno;
    }
    fail_call(name_, last_error_);
}

// Clearing the state leaves the connector empty; the socket handed out is still non-blocking.
tcp_socket tcp_connector::take() {
    if (!connected_) throw socket_error(name_ + ": not connected yet", ENOTCONN);
    connected_ = false;
    deadline_.reset();
    return std::move(socket_);
}

tcp_socket tcp_socket::connect_to(const std::string& host, int port,
                                  std::optional<std::chrono::milliseconds> patience) {
    tcp_connector connector(resolve(host, port), "connect " + host + ":" + std::to_string(port), patience);
    while (!connector.step()) {
        int timeout = -1;
        if (const auto d = connector.deadline()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*d - tcp_connector::clock::now());
            // Whole milliseconds to the deadline plus one, so truncation cannot wake the loop just
            // before the deadline and spin; for example 2.4 ms left gives 2 + 1 = 3 ms. With no
            // deadline the wait has no limit.
            timeout = static_cast<int>(std::max<std::int64_t>(0, left.count())) + 1;
        }
        wait_for_events(connector.descriptor(), POLLOUT, timeout);
    }
    // Once connected, the socket goes back to blocking mode and Nagle is turned off.
    tcp_socket s = connector.take();
    s.set_blocking(true);
    s.set_no_delay();
    return s;
}

// Reads the flags first and writes only when O_NONBLOCK must change, so the other status flags are
// kept.
void tcp_socket::set_blocking(bool blocking) {
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags < 0) fail_call("fcntl");
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (wanted != flags && ::fcntl(fd_.get(), F_SETFL, wanted) < 0) fail_call("fcntl");
}

bool tcp_socket::is_blocking() const {
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags < 0) fail_call("fcntl");
    return (flags & O_NONBLOCK) == 0;
}

void tcp_socket::set_no_delay() {
    int one = 1;
    ::setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// MSG_NOSIGNAL turns a closed peer into EPIPE, thrown as socket_error instead of raising SIGPIPE.
// A return of 0 can mean would-block as well as an empty span.
std::size_t tcp_socket::send_some(std::span<const std::uint8_t> bytes) {
    for (;;) {
        const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (would_block(errno)) return 0;
        fail_call("send");
    }
}

// A short send just advances the span; only a send of 0 bytes waits, and a wait with no event
// within `patience` throws ETIMEDOUT. The limit applies to each wait, not to the whole send.
void tcp_socket::send_all(std::span<const std::uint8_t> bytes, std::chrono::milliseconds patience) {
    while (!bytes.empty()) {
        const std::size_t n = send_some(bytes);
        bytes = bytes.subspan(n);
        if (n == 0 && wait_for_events(fd_.get(), POLLOUT, static_cast<int>(patience.count())) == 0)
            throw socket_error("send: the peer takes no data", ETIMEDOUT);
    }
}

// 0 means the peer closed its side; nullopt happens only on a non-blocking socket.
std::optional<std::size_t> tcp_socket::receive_some(std::span<std::uint8_t> into) {
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), into.data(), into.size(), 0);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (would_block(errno)) return std::nullopt;
        fail_call("recv");
    }
}

// MSG_DONTWAIT makes this one call non-blocking without changing the socket's mode; with MSG_PEEK
// the bytes stay queued.
std::optional<std::size_t> tcp_socket::receive_now(std::span<std::uint8_t> into, bool peek) {
    const int flags = MSG_DONTWAIT | (peek ? MSG_PEEK : 0);
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), into.data(), into.size(), flags);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (would_block(errno)) return std::nullopt;
        fail_call("recv");
    }
}

// Would-block is met by polling for input with no limit, so this blocks in either mode; when the
// stream ends midway it returns false, and the bytes read so far are already in `into`.
bool tcp_socket::receive_exact(std::uint8_t* into, std::size_t n) {
    while (n > 0) {
        const auto got = receive_some({into, n});
        if (!got) {
            wait_for_events(fd_.get(), POLLIN, -1);
            continue;
        }
        if (*got == 0) return false;
        into += *got;
        n -= *got;
    }
    return true;
}

// A failing ioctl or a negative count gives nullopt.
std::optional<std::size_t> tcp_socket::unsent() const {
    int n = 0;
    if (::ioctl(fd_.get(), TIOCOUTQ, &n) != 0 || n < 0) return std::nullopt;
    return static_cast<std::size_t>(n);
}

// True on any event, POLLERR and POLLHUP included, so the next receive may still fail or return 0.
bool tcp_socket::wait_readable(std::chrono::milliseconds timeout) const {
    return wait_for_events(fd_.get(), POLLIN, static_cast<int>(timeout.count())) > 0;
}

namespace {

// A non-blocking TCP socket with SO_REUSEADDR bound to `a`, IPv4 clients
// taken too on an IPv6 one when `dual_stack`; empty, with errno set, when
// it cannot be made or bound.
unique_fd bound_socket(const sockaddr* a, socklen_t length, bool dual_stack) {
    unique_fd fd(::socket(a->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return fd;
    const int one = 1;
    const int zero = 0;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // With IPV6_V6ONLY off, IPv4 clients reach the IPv6 socket as mapped addresses.
    if (dual_stack) ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    // The failed socket is closed, and errno is saved around that close so the caller still sees
    // bind's error.
    if (::bind(fd.get(), a, length) != 0) {
        const int error = errno;
        fd.reset();
        errno = error;
    }
    return fd;
}

}  // namespace

tcp_listener tcp_listener::listen_on(int port, int backlog, const std::string& address) {
    if (port < 0 || port > 65535) throw socket_error("no such port: " + std::to_string(port), EINVAL);
    const std::string where = "bind " + (address.empty() ? std::string() : address + " ") + "port " + std::to_string(port);
    sockaddr_in a4{};
    a4.sin_family = AF_INET;
    a4.sin_port = htons(static_cast<std::uint16_t>(port));
    sockaddr_in6 a6{};
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(static_cast<std::uint16_t>(port));
    unique_fd fd;
    if (!address.empty()) {
        // One numeric address.
        if (::inet_pton(AF_INET, address.c_str(), &a4.sin_addr) == 1) {
            fd = bound_socket(reinterpret_cast<sockaddr*>(&a4), sizeof a4, false);
        } else if (::inet_pton(AF_INET6, address.c_str(), &a6.sin6_addr) == 1) {
            fd = bound_socket(reinterpret_cast<sockaddr*>(&a6), sizeof a6, false);
        } else {
            throw socket_error("not a numeric address: " + address, EINVAL);
        }
    } else {
        // All interfaces: IPv6 with IPv4 mapped where the system has IPv6.
        a6.sin6_addr = in6addr_any;
        fd = bound_socket(reinterpret_cast<sockaddr*>(&a6), sizeof a6, true);
        // A failure that only says the system lacks IPv6 falls back to IPv4 on all interfaces; any
        // other failure, such as a port already in use, is thrown at once.
        if (!fd && errno != EAFNOSUPPORT && errno != EADDRNOTAVAIL) fail_call(where);
        if (!fd) {
            a4.sin_addr.s_addr = htonl(INADDR_ANY);
            fd = bound_socket(reinterpret_cast<sockaddr*>(&a4), sizeof a4, false);
        }
    }
    // Reached empty only after a failed numeric bind or a failed IPv4 fallback, with errno still
    // set by that bind.
    if (!fd) fail_call(where);
    if (::listen(fd.get(), backlog) != 0) fail_call("listen");
    tcp_listener l;
    l.fd_ = std::move(fd);
    return l;
}

// Reads the bound address back, so port 0 gives the system's choice; the family decides which
// structure holds the port.
int tcp_listener::port() const {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    if (::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&a), &length) != 0) fail_call("getsockname");
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

std::optional<tcp_socket> tcp_listener::accept_one() {
    for (;;) {
        // Only close-on-exec is asked for; on Linux the new socket does not inherit the listener's
        // non-blocking mode.
        const int fd = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            tcp_socket s{unique_fd(fd)};
            s.set_no_delay();
            return s;
        }
        if (errno == EINTR) continue;
        // Nothing waiting, or a client that gave up before we took it.
        if (would_block(errno) || errno == ECONNABORTED || errno == EPROTO) return std::nullopt;
        fail_call("accept");
    }
}

}  // namespace nestseek::protocol
