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

#include <poll.h>
#include <signal.h>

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
// The list of descriptors handed to poll is made again only when the
// commands change, so a poll with the same commands allocates nothing.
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

    static constexpr short POLLIN_EVENTS = POLLIN;
    static constexpr short POLLOUT_EVENTS = POLLOUT;

private:
    struct entry {
        int fd;
        short events;
        POLL_COMMAND* command;
    };
    void put(int fd, POLL_COMMAND* command, short events);
    std::vector<entry> entries_;
    // One pollfd per descriptor, its events those of all its commands; made
    // again when the commands have changed.
    std::vector<pollfd> watched_;
    bool changed_ = true;
    // Kept from one execute to the next, so that a poll allocates nothing.
    std::vector<entry> ran_;
};

}  // namespace nestseek
