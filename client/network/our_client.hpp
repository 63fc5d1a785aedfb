// OUR_CLIENT: Nestseek's end of the connection to the game server.
//
// Nothing of it waits but receive and processing, which are there for
// callers that may block. make_client looks the host up on a worker
// thread and returns at once; step goes on from there whenever the
// descriptor named by `waiting` is ready or the address being tried has
// run out of time: it connects to each address in turn (without waiting)
// and writes what waits to be sent. send puts a message into the output
// and writes what the socket takes at once; scan_from_server takes one
// whole message, reading from the socket only when no whole message waits
// in the input. Input and output are bounded. When the connection cannot
// be set up it writes "IN RESCUE" on the error stream and lets the failure
// go on to the caller.
#pragma once

#include "protocol/connection.hpp"
#include "protocol/message.hpp"
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nestseek {

class OUR_CLIENT {
public:
    using clock = protocol::tcp_connector::clock;
    static constexpr std::chrono::milliseconds poll_timeout{15000};
    // How long one address of the host may take to answer.
    static constexpr std::chrono::milliseconds connect_timeout{5000};
    // What one scan reads from the socket at most.
    static constexpr std::size_t read_chunk = 16 * 1024;
    // Bytes of a message not yet whole, and bytes not yet sent, that the
    // client holds at most; beyond, the connection fails.
    static constexpr std::size_t max_input = 1024 * 1024;
    static constexpr std::size_t max_output = 1024 * 1024;

    // Set-up stages: the host is looked up, an address is connected to,
    // the connection is there, the socket is closed (or never opened).
    enum class stage { looking_up, connecting, connected, closed };

    // What the client waits for now: a descriptor to become readable or
    // writable (none once closed).
    struct wait_for {
        int descriptor = -1;
        bool read = false;
        bool write = false;
    };

    // Looks a host up (blocking); fails with protocol::lookup_error when
    // the host cannot be found.
    using resolver = std::function<std::vector<protocol::socket_address>(const std::string&, int)>;

    // make_client: preconditions "a_valid_port", "a_valid_name". Starts the
    // look-up and returns; `patience` is the time each address may take;
    // `a_resolver` looks the host up (the system's look-up when empty).
    OUR_CLIENT(const std::string& a_host, int a_port, std::chrono::milliseconds a_patience = connect_timeout,
               resolver a_resolver = {});
    ~OUR_CLIENT();
    OUR_CLIENT(const OUR_CLIENT&) = delete;
    OUR_CLIENT& operator=(const OUR_CLIENT&) = delete;

    stage current_stage() const { return stage_; }
    bool is_connected() const { return stage_ == stage::connected; }
    wait_for waiting() const;
    // When the address being tried is given up (while connecting).
    std::optional<clock::time_point> deadline() const;
    // Goes on without waiting: takes the look-up's answer, sees to the
    // connect under way (the next address once this one failed or its time
    // is up), writes what waits to be sent. Fails when the connection
    // cannot be set up (after "IN RESCUE") or a write fails.
    void step();
    // Blocks until the connection is set up, or fails.
    void finish_connecting();

    // Queues `a_message` and writes what the socket takes now (all of it,
    // once connected, unless the server is slow to read).
    void send(const MESSAGE& a_message);
    // Bytes queued and not yet written.
    std::size_t unsent() const { return output_.size() - output_sent_; }
    // Blocks until one whole message is in: `received`.
    void receive();
    // Takes in at most one message, never waiting: true when one became
    // `message_in`. Fails when the server closed the connection, sent bytes
    // that are no message, or more than max_input of one message.
    bool scan_from_server();
    // A scan could take a message without reading from the socket.
    bool has_whole_message() const { return input_.may_have_stream(); }
    // Blocks until a message with `over` set has been taken in.
    void processing();
    void set_message(std::shared_ptr<MESSAGE> a_message) { message_out_ = std::move(a_message); }
    void cleanup();

    const std::shared_ptr<MESSAGE>& received() const { return received_; }
    const std::shared_ptr<MESSAGE>& message_in() const { return message_in_; }
    const std::shared_ptr<MESSAGE>& message_out() const { return message_out_; }
    bool over() const { return over_; }
    int max_to_poll() const { return max_to_poll_; }
    bool is_open() const { return in_out_ && in_out_->is_open(); }
    // The connected socket; -1 before and after.
    int descriptor() const { return is_connected() && is_open() ? in_out_->descriptor() : -1; }
    // Bytes of a message not yet complete, or of messages not taken yet.
    std::size_t buffered() const { return input_.buffered(); }

private:
    struct lookup;

    // The failure handler of the set-up: "IN RESCUE", a goodbye if there is
    // a connection to say it on, the socket closed; then the failure goes on.
    [[noreturn]] void rescue(const std::exception_ptr& a_failure);
    void take_lookup();
    // Sees to the connect under way; once it is there, the client is
    // connected and writes what waits.
    void advance_connect();
    void flush();
    // Blocks until the socket is readable (or writable while output waits)
    // or the time is up; writes what it can.
    void wait_ready(std::chrono::milliseconds a_timeout);
    // Reads what the socket holds now, up to read_chunk, into the input.
    void pull();
    // The next whole message of the input, if there is one.
    bool take();

    std::string host_;
    int port_ = 0;
    std::chrono::milliseconds patience_;
    stage stage_ = stage::looking_up;
    std::shared_ptr<lookup> lookup_;
    std::optional<protocol::tcp_connector> connector_;

    std::shared_ptr<protocol::tcp_socket> in_out_;
    std::shared_ptr<MESSAGE> received_;
    std::unique_ptr<CONNECTION> connection_;
    std::shared_ptr<MESSAGE> message_in_;
    std::shared_ptr<MESSAGE> message_out_;
    POLLER poll_;
    bool over_ = false;
    int max_to_poll_ = -1;
    protocol::stream_assembler input_;
    bool ended_ = false;
    std::vector<std::uint8_t> output_;
    std::size_t output_sent_ = 0;
};

}  // namespace nestseek
