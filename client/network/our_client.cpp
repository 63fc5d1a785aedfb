/*
 * Connects to the game server in stages without blocking: the constructor starts a detached thread
 * that looks the host up and signals through a pipe, and step then takes that answer, hands the
 * addresses to a tcp_connector and, once connected, registers the socket with the poller and
 * writes the queued output. Messages sent before the connection is up wait in output_ and go out
 * as soon as it is. Bytes read by pull are fed into a stream_assembler and taken out one whole
 * message at a time by take; receive and processing are the only loops that block over these. Any
 * failure while setting up passes through rescue, which closes everything and leaves the stage
 * closed before rethrowing. max_input and max_output turn a stalled or flooding server into a
 * socket_error.
 */
#include "client/network/our_client.hpp"

#include "protocol/stream_writer.hpp"
#include "support/contracts.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

namespace nestseek {

// What the look-up thread and the client share: the thread fills in the
// answer and writes a byte into the pipe, which the client watches. Whoever
// lets go last closes the pipe, so the thread never touches anything of a
// client that has gone meanwhile.
struct OUR_CLIENT::lookup {
    std::mutex mutex;
    // done, found and error are only written together under the mutex, so a reader that sees done
    // also sees the answer.
    bool done = false;
    std::vector<protocol::socket_address> found;
    std::exception_ptr error;
    protocol::unique_fd wake_read;
    protocol::unique_fd wake_write;
};

OUR_CLIENT::OUR_CLIENT(const std::string& a_host, int a_port, std::chrono::milliseconds a_patience,
                       resolver a_resolver)
    : host_(a_host), port_(a_port), patience_(a_patience) {
    support::require(a_port >= 1, "a_valid_port");
    support::require(!a_host.empty(), "a_valid_name");
    try {
        protocol::ignore_sigpipe();
        auto state = std::make_shared<lookup>();
        int fds[2];
        // Non-blocking, so the thread's single write cannot block, and waiting() polls the read
        // end while looking up.
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            throw protocol::socket_error(std::string("pipe: ") + std::strerror(errno), errno);
        state->wake_read.reset(fds[0]);
        state->wake_write.reset(fds[1]);
        // getaddrinfo cannot be stopped: the thread runs to its end on its
        // own and keeps the shared state alive until then.
        if (!a_resolver) a_resolver = protocol::resolve;
        // The lambda captures copies of host, port and the shared state, never `this`, so it may
        // outlive the client.
        std::thread([state, host = host_, port = port_, look_up = std::move(a_resolver)] {
            std::vector<protocol::socket_address> found;
            std::exception_ptr error;
            try {
                found = look_up(host, port);
            } catch (const protocol::lookup_error&) {
                error = std::current_exception();
            } catch (const std::exception& e) {
                // Any other std::exception becomes a socket_error with code 0, so take_lookup only
                // rethrows these two kinds.
                error = std::make_exception_ptr(protocol::socket_error(e.what(), 0));
            }
            std::lock_guard lock(state->mutex);
            state->found = std::move(found);
            state->error = std::move(error);
            state->done = true;
            const char byte = 1;
            // The result is not checked: one byte is only there to make the read end readable.
            [[maybe_unused]] const auto n = ::write(state->wake_write.get(), &byte, 1);
        }).detach();
        // lookup_ is only set once the thread runs; if pipe2 or starting the thread throws, rescue
        // runs with no look-up state.
        lookup_ = std::move(state);
    } catch (...) {
        // rescue rethrows, so the constructor ends with the original failure and a client in stage
        // closed.
        rescue(std::current_exception());
    }
}

OUR_CLIENT::~OUR_CLIENT() = default;

void OUR_CLIENT::rescue(const std::exception_ptr& a_failure) {
    std::cerr << "IN RESCUE\n" << std::flush;
    message_out_ = std::make_shared<MESSAGE>();
    message_out_->set_over(true);
    // A goodbye only when there is a connection to say it on; the first
    // failure is the one the caller hears of.
    if (is_connected()) {
        try {
            send(*message_out_);
        } catch (...) {
        }
    }
    // After cleanup the stage is closed, so waiting() returns no descriptor and step does nothing.
    cleanup();
    std::rethrow_exception(a_failure);
}

OUR_CLIENT::wait_for OUR_CLIENT::waiting() const {
    switch (stage_) {
        case stage::looking_up: return {lookup_->wake_read.get(), true, false};
        case stage::connecting: return {connector_->descriptor(), false, true};
        // Readability is always wanted once connected; writability only while output waits.
        case stage::connected: return {in_out_->descriptor(), true, unsent() > 0};
        case stage::closed: break;
    }
    return {};
}

std::optional<OUR_CLIENT::clock::time_point> OUR_CLIENT::deadline() const {
    // Only the connect under way has a deadline; finish_connecting turns it into its poll timeout.
    return stage_ == stage::connecting ? connector_->deadline() : std::nullopt;
}

void OUR_CLIENT::step() {
    switch (stage_) {
        case stage::looking_up:
        case stage::connecting:
            try {
                // Failures of both set-up stages go through rescue; a failing flush once connected
                // reaches the caller directly.
                if (stage_ == stage::looking_up) {
                    take_lookup();
                } else {
                    advance_connect();
                }
            } catch (...) {
                rescue(std::current_exception());
            }
            break;
        case stage::connected: flush(); break;
        case stage::closed: break;
    }
}

void OUR_CLIENT::take_lookup() {
    std::vector<protocol::socket_address> addresses;
    std::exception_ptr error;
    {
        std::lock_guard lock(lookup_->mutex);
        // Returns without a result while the thread is still at work; step is then called again
        // later.
        if (!lookup_->done) return;
        addresses = std::move(lookup_->found);
        error = lookup_->error;
    }
    // Drops the client's share; the pipe closes once the thread's copy is dropped too.
    lookup_.reset();
    // The rethrown failure reaches step's handler and so rescue.
    if (error) std::rethrow_exception(error);
    connector_.emplace(std::move(addresses), "connect " + host_ + ":" + std::to_string(port_), patience_);
    stage_ = stage::connecting;
    // Tried at once: a connect on loopback, for example, may be done before any wait.
    advance_connect();
}

void OUR_CLIENT::advance_connect() {
    // False while the connect is still under way; a failing address or an exhausted list is the
    // connector's concern.
    if (!connector_->step()) return;
    in_out_ = std::make_shared<protocol::tcp_socket>(connector_->take());
    connector_.reset();
    stage_ = stage::connected;
    in_out_->set_no_delay();
    max_to_poll_ = in_out_->descriptor();
    connection_ = std::make_unique<CONNECTION>(in_out_);
    // The socket is shared by client and CONNECTION; the poller reads through CONNECTION from here
    // on, and flush writes what was queued during set-up.
    poll_.put_read_command(in_out_->descriptor(), connection_.get());
    flush();
}

void OUR_CLIENT::finish_connecting() {
    while (stage_ == stage::looking_up || stage_ == stage::connecting) {
        const wait_for w = waiting();
        int timeout = -1;
        if (const auto d = deadline()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*d - clock::now());
            // The truncated remaining time plus 1 ms makes the poll wake just after the deadline:
            // 0.4 ms left gives 0 + 1 = 1 ms, and a deadline already past is clamped to 0 and also
            // gives 1 ms.
            timeout = static_cast<int>(std::max<std::int64_t>(0, left.count())) + 1;
        }
        protocol::wait_for_events(w.descriptor, static_cast<short>((w.read ? POLLIN : 0) | (w.write ? POLLOUT : 0)),
                                  timeout);
        step();
    }
    // A set-up failure leaves the loop through rescue's exception, so the check only sees how the
    // loop ended otherwise.
    support::require(stage_ == stage::connected, "not_closed");
}

void OUR_CLIENT::send(const MESSAGE& a_message) {
    support::require(stage_ != stage::closed, "not_closed");
    const std::vector<std::uint8_t> bytes = protocol::store(a_message);
    // Checked before anything is appended: with 900 KiB unsent, a 200 KiB message exceeds the 1
    // MiB bound and is refused whole.
    if (unsent() + bytes.size() > max_output)
        throw protocol::socket_error("send: the game server has taken none of the last " +
                                         std::to_string(unsent()) + " bytes",
                                     ENOBUFS);
    output_.insert(output_.end(), bytes.begin(), bytes.end());
    // Before the connection is up the bytes only wait; advance_connect writes them.
    if (stage_ == stage::connected) flush();
}

void OUR_CLIENT::flush() {
    while (unsent() > 0) {
        const std::size_t n = in_out_->send_some(std::span<const std::uint8_t>(output_).subspan(output_sent_));
        // Stops as soon as the socket takes nothing more now; the rest waits for writability.
        if (n == 0) break;
        output_sent_ += n;
    }
    // What was written goes, once it is the larger part.
    if (output_sent_ == output_.size()) {
        output_.clear();
        output_sent_ = 0;
    } else if (2 * output_sent_ >= output_.size()) {
        output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(output_sent_));
        output_sent_ = 0;
    }
}

void OUR_CLIENT::pull() {
    // After the server closed its end, nothing more is read; take reports the end.
    if (ended_) return;
    std::array<std::uint8_t, read_chunk> chunk{};
    const std::optional<std::size_t> n = in_out_->receive_some(chunk);
    if (!n) return;
    // A read of 0 bytes means the server closed the connection in order.
    if (*n == 0) {
        ended_ = true;
        return;
    }
    input_.feed(std::span(chunk.data(), *n));
}

bool OUR_CLIENT::take() {
    std::optional<protocol::retrieved> r = input_.take();
    if (!r) {
        // With the server gone and no whole message left, the assembler is told to fail at the
        // end.
        if (ended_) input_.fail_at_end();
        // A message still incomplete after max_input bytes fails the connection instead of growing
        // the input further.
        if (input_.buffered() > max_input)
            throw protocol::socket_error("receive: more than " + std::to_string(max_input) +
                                             " bytes without a whole message",
                                         EMSGSIZE);
        return false;
    }
    received_ = r->message;
    return true;
}

void OUR_CLIENT::wait_ready(std::chrono::milliseconds a_timeout) {
    // While output waits, the socket is watched directly for both directions and written to when
    // writable; the caller then reads again.
    if (unsent() > 0) {
        if (protocol::wait_for_events(in_out_->descriptor(), POLLIN | POLLOUT, static_cast<int>(a_timeout.count())) &
            POLLOUT)
            flush();
        return;
    }
    // Otherwise the poller waits for the socket to become readable through the CONNECTION
    // registered in advance_connect.
    connection_->initialize();
    poll_.execute(a_timeout);
}

void OUR_CLIENT::receive() {
    finish_connecting();
    // A whole message may already be buffered, and then no read is needed.
    if (take()) return;
    for (;;) {
        pull();
        if (take()) return;
        wait_ready(poll_timeout);
    }
}

bool OUR_CLIENT::scan_from_server() {
    support::require(is_connected(), "connected");
    // At most one read: take, read once, take again, then give up without waiting.
    if (!take()) {
        pull();
        if (!take()) return false;
    }
    message_in_ = received_;
    // A message with `over` set ends the processing loop.
    if (message_in_ != nullptr && message_in_->over()) over_ = true;
    return true;
}

void OUR_CLIENT::processing() {
    finish_connecting();
    // Reset so that an earlier message with `over` set does not end the loop at once.
    over_ = false;
    while (!over_) {
        if (scan_from_server()) continue;
        wait_ready(poll_timeout);
    }
}

void OUR_CLIENT::cleanup() {
    if (in_out_) {
        // The socket is only in the poller when a CONNECTION was made for it and it is still open.
        if (connection_ != nullptr && in_out_->is_open()) poll_.remove(in_out_->descriptor());
        in_out_->close();
    }
    // Dropping the look-up state does not stop the thread; it keeps its own share until it ends.
    lookup_.reset();
    connector_.reset();
    stage_ = stage::closed;
}

}  // namespace nestseek
