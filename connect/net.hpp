// NET: the second player at the other end of one TCP connection. Each
// local move is sent to the peer; the NET player's turn waits for the
// peer's next move and puts it on the board.
#pragma once

#include "connect/game.hpp"
#include "connect/move_stream.hpp"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace rowfall {

class NETWORK_FAILURE : public std::runtime_error {
public:
    explicit NETWORK_FAILURE(const std::string& text) : std::runtime_error(text) {}
};

// Esc, the window's close or SIGINT or SIGTERM ended a wait for the peer.
class WAIT_ENDED : public std::exception {
public:
    const char* what() const noexcept override { return "Net: the wait for the peer was ended"; }
};

// Waits until a descriptor is ready for reading (for writing when the flag
// holds); false when the wait was given up.
using READY_WAIT = std::function<bool(int descriptor, bool for_writing)>;

// A connected stream socket, closed on destruction.
class SOCKET_CONNECTION : public move_stream::BYTE_SOURCE {
public:
    explicit SOCKET_CONNECTION(int descriptor = -1) : descriptor_(descriptor) {}
    SOCKET_CONNECTION(const SOCKET_CONNECTION&) = delete;
    SOCKET_CONNECTION& operator=(const SOCKET_CONNECTION&) = delete;
    SOCKET_CONNECTION(SOCKET_CONNECTION&& other) noexcept : descriptor_(other.release()) {}
    SOCKET_CONNECTION& operator=(SOCKET_CONNECTION&& other) noexcept;
    ~SOCKET_CONNECTION() override;

    // One send call per transmission as far as the kernel takes it.
    void send_all(const std::string& bytes);
    std::size_t read_some(char* buffer, std::size_t size) override;

    int descriptor() const { return descriptor_; }
    int release();

private:
    int descriptor_;
};

// Connects to host and port (every address the host name has). While the
// connection is being made it waits through `wait`, which may end it with
// WAIT_ENDED; without one it blocks.
SOCKET_CONNECTION connect_to(const std::string& host, std::uint16_t port, const READY_WAIT& wait = {});
// Listens on host and port (backlog 3), accepts one connection and closes
// the listening socket; `on_listening` learns the port before the wait,
// which goes through `wait` as in connect_to.
SOCKET_CONNECTION accept_one(const std::string& host, std::uint16_t port,
                             const std::function<void(std::uint16_t)>& on_listening, const READY_WAIT& wait = {});

// Its waits for the peer (to connect, to move) watch the game's window
// too: Esc, the window's close or SIGINT or SIGTERM end them with
// WAIT_ENDED.
class NET : public PLAYER {
public:
    // make: connects, or listens and accepts, before it returns.
    NET(GAME& a_game, bool server, const std::string& host, std::uint16_t port,
        const std::function<void(std::uint16_t)>& on_listening = {});
    // On a connection made elsewhere.
    NET(GAME& a_game, SOCKET_CONNECTION a_connection);

    void send_move(const MOVE& move);
    // Waits for the peer's move and puts it on the board.
    void play(const MOVE* ignored) override;

    SOCKET_CONNECTION& connection() { return connection_; }

private:
    READY_WAIT wait_;
    SOCKET_CONNECTION connection_;
};

}  // namespace rowfall
