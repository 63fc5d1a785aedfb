// CONNECTION: the poll command of one socket. The readiness poller runs it
// when its socket is readable; the owner then reads one message from that
// socket. The server keeps the client's role name in it.
#pragma once

#include "protocol/socket.hpp"
#include "protocol/text.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/epoll.h>

namespace nestseek {

// A command that a POLLER runs for its descriptor.
class POLL_COMMAND {
public:
    virtual ~POLL_COMMAND() = default;
    virtual void execute(int argument) = 0;
};

class CONNECTION : public POLL_COMMAND {
public:
    // make: watches `medium`; no role, not waiting.
    explicit CONNECTION(std::shared_ptr<protocol::tcp_socket> medium);

    const std::shared_ptr<protocol::tcp_socket>& active_medium() const { return active_medium_; }
    // Void until the client registers.
    const text_ref& client_name() const { return client_name_; }
    bool is_waiting() const { return is_waiting_; }

    void initialize() { is_waiting_ = false; }
    void execute(int) override { is_waiting_ = true; }
    // Keeps a copy of `s`: later changes to `s` do not reach the connection.
    void set_client_name(const text_ref& s);

private:
    std::shared_ptr<protocol::tcp_socket> active_medium_;
    text_ref client_name_;
    bool is_waiting_ = false;
};

// The readiness poller: runs the command of each descriptor that is ready
// for what it was registered for (a hang-up or an error counts as ready).
// The system watches the descriptors from one poll to the next, so a poll
// costs the same however many there are; a descriptor's commands must be
// removed before it is closed.
class POLLER {
public:
    void put_read_command(int fd, POLL_COMMAND* command) { put(fd, command, POLLIN_EVENTS); }
    void put_write_command(int fd, POLL_COMMAND* command) { put(fd, command, POLLOUT_EVENTS); }
    // Removes every command of `fd`.
    void remove(int fd);
    // Removes one command of `fd`.
    void remove(int fd, POLL_COMMAND* command);
    // Waits until a descriptor is ready or the timeout passes (-1: no
    // timeout), with `mask` as the signal mask meanwhile when given; runs the
    // ready commands with the poll events as argument. The number of
    // commands run, 0 on timeout or an interrupting signal.
    int execute(std::chrono::milliseconds timeout, const sigset_t* mask = nullptr);
    std::size_t size() const { return entries_.size(); }

    static constexpr short POLLIN_EVENTS = 0x001;   // POLLIN
    static constexpr short POLLOUT_EVENTS = 0x004;  // POLLOUT

private:
    struct entry {
        int fd;
        short events;
        POLL_COMMAND* command;
    };
    struct watched {
        int fd;
        std::uint32_t events;
    };
    void put(int fd, POLL_COMMAND* command, short events);
    void forget(int fd);
    void watch();
    std::vector<entry> entries_;
    protocol::unique_fd epoll_;
    // What the system watches, as of the last poll; descriptors whose
    // last command went since (they may be closed and their numbers
    // taken again), which it no longer watches unless they are put again.
    std::vector<watched> watched_;
    std::vector<int> gone_;
    bool changed_ = false;
    // Kept from one execute to the next, so that a poll allocates nothing.
    std::vector<epoll_event> ready_;
    std::vector<entry> ran_;
};

}  // namespace nestseek
