/*
 * Runs the TCP side of a network game on POSIX sockets. It resolves names, connects or accepts one
 * connection, sends whole buffers and receives in single reads, and provides the NET player, which
 * sends each local move as one move-stream transmission and reads the peer's move on its own turn.
 * The waits for the peer during connect, accept and each read go through wait_until_ready. That
 * calls the READY_WAIT built from the game's input, so Esc or a close can end it with WAIT_ENDED,
 * or without one blocks in poll. Sockets connect and accept in non-blocking mode so that such a
 * wait can run, and transfers then block.
 */
#include "connect/net.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rowfall {
namespace {

// Appends the text of the current errno, so it must be called right after the failing call, before
// anything else can change errno.
std::string system_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// Owns the list getaddrinfo fills and frees it on every way out of connect_to and accept_one,
// throws included.
struct ADDRESS_LIST {
    addrinfo* first = nullptr;
    ~ADDRESS_LIST() {
        if (first != nullptr) freeaddrinfo(first);
    }
};

// Reads the file status flags and sets or clears only O_NONBLOCK, keeping the other flags.
void set_blocking(int descriptor, bool blocking) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0) {
        throw NETWORK_FAILURE(system_text("Net: fcntl failed"));
    }
}

// Waits through `wait`, or blocks without one, until the descriptor is ready.
void wait_until_ready(const READY_WAIT& wait, int descriptor, bool for_writing) {
    // With a READY_WAIT the caller's wait decides; its false means the user ended the wait, and
    // WAIT_ENDED then unwinds the whole call chain.
    if (wait) {
        if (!wait(descriptor, for_writing)) throw WAIT_ENDED();
        return;
    }
    // Without one, poll with timeout -1 blocks until the descriptor is ready or has an error or
    // hang-up; those are reported as events too, so the following recv or getsockopt meets them. A
    // signal that interrupts poll (EINTR) only restarts it.
    pollfd watched{descriptor, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    while (::poll(&watched, 1, -1) < 0) {
        if (errno != EINTR) throw NETWORK_FAILURE(system_text("Net: poll failed"));
    }
}

// Reads from the connection once the wait has seen something arrive.
class WAITED_SOURCE : public move_stream::BYTE_SOURCE {
public:
    WAITED_SOURCE(SOCKET_CONNECTION& a_connection, const READY_WAIT& a_wait)
        : connection_(a_connection), wait_(a_wait) {}
    // Each read waits first, so read_move, which may call this many times for one transmission,
    // can be ended through the wait at every step.
    std::size_t read_some(char* buffer, std::size_t size) override {
        wait_until_ready(wait_, connection_.descriptor(), false);
        return connection_.read_some(buffer, size);
    }

private:
    SOCKET_CONNECTION& connection_;
    // Refers to NET's wait_; the source is made inside NET::play and lives only for that call.
    const READY_WAIT& wait_;
};

// The game's waits for the peer, which watch its window too.
READY_WAIT watching_window(GAME& game) {
    INPUT& in = game.in();
    // Captures the INPUT by reference, so the returned wait is valid only while the game outlives
    // the NET that keeps it.
    return [&in](int descriptor, bool for_writing) { return in.wait_for(descriptor, for_writing); };
}

// AF_UNSPEC lets the name give IPv4 and IPv6 addresses, AI_NUMERICSERV fits the port written as
// digits, and AI_PASSIVE marks addresses for a listener. The result goes into `list`, which frees
// it.
void resolve(ADDRESS_LIST& list, const std::string& host, std::uint16_t port, bool passive) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    const std::string service = std::to_string(port);
    const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &list.first);
    if (error != 0) throw NETWORK_FAILURE("Net: cannot resolve " + host + ": " + gai_strerror(error));
}

}  // namespace

// Closes the descriptor held so far before taking over the other's; the self-assignment check
// keeps it from closing its own descriptor and then keeping it.
SOCKET_CONNECTION& SOCKET_CONNECTION::operator=(SOCKET_CONNECTION&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.release();
    }
    return *this;
}

SOCKET_CONNECTION::~SOCKET_CONNECTION() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// Gives up ownership: the caller must close the returned descriptor, and -1 marks this object as
// owning none, so its destructor closes nothing.
int SOCKET_CONNECTION::release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

// Loops because send may take only part of the buffer. MSG_NOSIGNAL makes a departed peer show up
// as an error return (EPIPE) instead of SIGPIPE, so it ends as NETWORK_FAILURE.
void SOCKET_CONNECTION::send_all(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(descriptor_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) throw NETWORK_FAILURE(system_text("Net: send failed"));
        if (sent == 0) throw NETWORK_FAILURE("Net: send wrote nothing");
        done += static_cast<std::size_t>(sent);
    }
}

// Returns after the first recv that is not interrupted: any count from 1 to size, or 0 when the
// peer has closed its end; callers that need an exact size must loop.
std::size_t SOCKET_CONNECTION::read_some(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::recv(descriptor_, buffer, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw NETWORK_FAILURE(system_text("Net: receive failed"));
        return static_cast<std::size_t>(got);
    }
}

// Tries the resolved addresses in order and returns the first that connects; last_error keeps the
// reason of the last failed address for the final message.
SOCKET_CONNECTION connect_to(const std::string& host, std::uint16_t port, const READY_WAIT& wait) {
    ADDRESS_LIST list;
    resolve(list, host, port, false);
    std::string last_error = "no address";
    for (addrinfo* a = list.first; a != nullptr; a = a->ai_next) {
        SOCKET_CONNECTION connection(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
        if (connection.descriptor() < 0) {
            last_error = std::strerror(errno);
            continue;
        }
        // Connects without blocking and waits for the outcome.
        set_blocking(connection.descriptor(), false);
        int error = 0;
        // EINPROGRESS is the usual answer of a non-blocking connect, and after EINTR the connect
        // also goes on; both wait for writability, then take the outcome from SO_ERROR, where 0
        // means connected.
        if (::connect(connection.descriptor(), a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS || error == EINTR) {
                // A WAIT_ENDED from here leaves the loop, and `connection` closes the half-made
                // socket.
                wait_until_ready(wait, connection.descriptor(), true);
                socklen_t size = sizeof error;
                if (::getsockopt(connection.descriptor(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            }
        }
        if (error != 0) {
            last_error = std::strerror(error);
            continue;
        }
        // From here on transfers block, as send_all and read_some expect.
        set_blocking(connection.descriptor(), true);
        return connection;
    }
    throw NETWORK_FAILURE("Net: cannot connect to " + host + " port " + std::to_string(port) + ": " + last_error);
}

// Like connect_to it tries each resolved address, but only until one binds and listens; a failure
// after that point throws instead of trying the next address.
SOCKET_CONNECTION accept_one(const std::string& host, std::uint16_t port,
                             const std::function<void(std::uint16_t)>& on_listening, const READY_WAIT& wait) {
    ADDRESS_LIST list;
    resolve(list, host, port, true);
    std::string last_error = "no address";
    for (addrinfo* a = list.first; a != nullptr; a = a->ai_next) {
        SOCKET_CONNECTION listener(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
        if (listener.descriptor() < 0) {
            last_error = std::strerror(errno);
            continue;
        }
        const int on = 1;
        ::setsockopt(listener.descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listener.descriptor(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(listener.descriptor(), 3) != 0) {
            last_error = std::strerror(errno);
            continue;
        }
        // With port 0 the system picks a free port, so the real one is read back from the bound
        // address, in network order, for either family.
        sockaddr_storage bound{};
        socklen_t bound_size = sizeof bound;
        if (::getsockname(listener.descriptor(), reinterpret_cast<sockaddr*>(&bound), &bound_size) != 0) {
            throw NETWORK_FAILURE(system_text("Net: getsockname failed"));
        }
        const std::uint16_t bound_port =
            ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        // Accepts without blocking once the wait has seen a peer come; the
        // accepted socket blocks.
        set_blocking(listener.descriptor(), false);
        // on_listening runs after listen, so a peer that connects at once is queued, and before
        // the wait, so a caller can connect or pass the port on from inside it.
        if (on_listening) on_listening(bound_port);
        for (;;) {
            wait_until_ready(wait, listener.descriptor(), false);
            const int accepted = ::accept(listener.descriptor(), nullptr, nullptr);
            if (accepted >= 0) return SOCKET_CONNECTION(accepted);  // the listener closes here
            // A peer may leave between the wait and accept; EAGAIN, EWOULDBLOCK, ECONNABORTED and
            // EINTR therefore just lead back to the wait.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                throw NETWORK_FAILURE(system_text("Net: accept failed"));
            }
        }
    }
    throw NETWORK_FAILURE("Net: cannot listen on " + host + " port " + std::to_string(port) + ": " + last_error);
}

// wait_ is declared before connection_ and so built first; that is why it can be handed to
// accept_one or connect_to in this initializer list, and reordering the members would pass an
// unconstructed wait.
NET::NET(GAME& a_game, bool server, const std::string& host, std::uint16_t port,
         const std::function<void(std::uint16_t)>& on_listening)
    : PLAYER(a_game),
      wait_(watching_window(a_game)),
      connection_(server ? accept_one(host, port, on_listening, wait_) : connect_to(host, port, wait_)) {}

NET::NET(GAME& a_game, SOCKET_CONNECTION a_connection)
    : PLAYER(a_game), wait_(watching_window(a_game)), connection_(std::move(a_connection)) {}

// The whole transmission is built first, so it leaves in a single send_all.
void NET::send_move(const MOVE& move) { connection_.send_all(move_stream::transmission(move)); }

void NET::play(const MOVE*) {
    // A column outside the board or a full column places nothing, just as
    // on the peer's own board; only a broken stream is refused (read_move).
    WAITED_SOURCE source(connection_, wait_);
    // read_move takes exactly one transmission, so a second move already sent stays in the socket
    // for the next play; RETRIEVE_FAILURE, NETWORK_FAILURE and WAIT_ENDED reach the caller
    // unchanged.
    game_.board().put_move(move_stream::read_move(source));
}

}  // namespace rowfall
