// A small RAII layer over POSIX TCP sockets: descriptors close themselves,
// EINTR is retried, sends never raise SIGPIPE (MSG_NOSIGNAL), failing calls
// throw socket_error with the call and the system's reason.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace nestseek::protocol {

class socket_error : public std::runtime_error {
public:
    socket_error(const std::string& what, int code);
    int code() const noexcept { return code_; }

private:
    int code_;
};

// The look-up found no address for the host; reason() is the resolver's
// own words for why.
class lookup_error : public socket_error {
public:
    lookup_error(const std::string& a_host, const std::string& a_reason);
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// Owns one descriptor.
class unique_fd {
public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
    unique_fd& operator=(unique_fd&& other) noexcept;
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    ~unique_fd() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept;
    void reset(int fd = -1) noexcept;

private:
    int fd_ = -1;
};

// A departed peer then makes a send fail instead of killing the process.
void ignore_sigpipe();

// Waits for `events` (poll's) on `fd`, at most `timeout_ms` (-1: no limit);
// the events that came, 0 when the time ran out.
short wait_for_events(int fd, short events, int timeout_ms);

// One address of a host, as the look-up gave it.
struct socket_address {
    int family = 0;
    int socktype = 0;
    int protocol = 0;
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// The addresses of `host` for TCP `port`; the look-up blocks. Fails with
// lookup_error when the host cannot be found.
std::vector<socket_address> resolve(const std::string& host, int port);

class tcp_socket {
public:
    tcp_socket() = default;
    explicit tcp_socket(unique_fd fd) : fd_(std::move(fd)) {}

    // Resolves `host` and connects (blocking) to the first address that takes
    // it; with `patience`, an address that does not answer within that time
    // is given up.
    static tcp_socket connect_to(const std::string& host, int port,
                                 std::optional<std::chrono::milliseconds> patience = std::nullopt);

    int descriptor() const noexcept { return fd_.get(); }
    bool is_open() const noexcept { return static_cast<bool>(fd_); }
    void close() noexcept { fd_.reset(); }

    void set_blocking(bool blocking);
    bool is_blocking() const;
    // One send per message without Nagle's delay.
    void set_no_delay();

    // Sends every byte; on a non-blocking socket waits for room, at most
    // `patience` for each wait.
    void send_all(std::span<const std::uint8_t> bytes,
                  std::chrono::milliseconds patience = std::chrono::milliseconds(10000));
    // Sends what fits now (non-blocking socket): the number of bytes taken.
    std::size_t send_some(std::span<const std::uint8_t> bytes);
    // Bytes received (> 0), 0 at the end of the stream, nullopt when nothing
    // is there yet (non-blocking socket).
    std::optional<std::size_t> receive_some(std::span<std::uint8_t> into);
    // What is there now, whatever the socket's mode: taken, or with `peek`
    // only looked at (it stays for the next receive). Bytes (> 0), 0 at the
    // end of the stream, nullopt when nothing is there yet.
    std::optional<std::size_t> receive_now(std::span<std::uint8_t> into, bool peek = false);
    // Blocks until `n` bytes are in; false when the stream ends first.
    bool receive_exact(std::uint8_t* into, std::size_t n);

    // Bytes handed to the system that the peer has not taken yet (the
    // send queue); nullopt where the system does not tell.
    std::optional<std::size_t> unsent() const;

    // Waits until the socket is readable or `timeout` passes.
    bool wait_readable(std::chrono::milliseconds timeout) const;

private:
    unique_fd fd_;
};

// A connect to each address of a host in turn that never blocks: each
// address has `patience` to answer (no limit without one). `name` goes
// into the failure ("connect host:port").
class tcp_connector {
public:
    using clock = std::chrono::steady_clock;
    tcp_connector(std::vector<socket_address> addresses, std::string name,
                  std::optional<std::chrono::milliseconds> patience);

    // Goes on without waiting: true once connected (then `take` the
    // socket). Fails when every address has refused or run out of time.
    bool step();
    // The socket being connected: writable once its address has answered.
    int descriptor() const noexcept { return socket_.descriptor(); }
    // When the address being tried is given up, if ever.
    std::optional<clock::time_point> deadline() const { return deadline_; }
    // The connected socket, non-blocking.
    tcp_socket take();

private:
    // Connects to the next address that does not refuse at once.
    bool try_next();

    std::vector<socket_address> addresses_;
    std::string name_;
    std::optional<std::chrono::milliseconds> patience_;
    std::size_t next_ = 0;
    tcp_socket socket_;
    std::optional<clock::time_point> deadline_;
    bool connected_ = false;
    int last_error_;
};

// A listening socket, SO_REUSEADDR, non-blocking: on all interfaces (IPv6
// and IPv4 where the system has both), or on the one numeric address
// given ("127.0.0.1", "::1"; no name is looked up).
class tcp_listener {
public:
    static tcp_listener listen_on(int port, int backlog = 5, const std::string& address = {});

    int descriptor() const noexcept { return fd_.get(); }
    // The port actually bound (the system's choice for port 0).
    int port() const;
    // A waiting client, or nullopt when none is waiting.
    std::optional<tcp_socket> accept_one();
    void close() noexcept { fd_.reset(); }

private:
    unique_fd fd_;
};

}  // namespace nestseek::protocol
