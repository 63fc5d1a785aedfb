// OUR_SERVER: the relay of the "Versus" mode. Each pass accepts at most one
// client, polls, then reads at most one message from each waiting
// connection in list order: a role name registers the role ("Halleluja" to
// every registered connection once both roles were seen), `over` means the
// client leaves, anything else a registered client says goes, with `over`
// set, to the registered connections of the other role than the one it
// registered, whatever `client_name` the message carries (a message in our
// own layout as the very bytes that came, with the `over` byte set). What a
// client says before it registers reaches nobody. Sockets are
// non-blocking; a client that sends garbage, stalls, vanishes or does not
// register in time is dropped alone.
// When a registered client goes, however it goes, the clients of the other
// role get "Gone" with its role. A client slow to take its output holds
// back the reading of all, not the others' output, and only for a time.
#pragma once

#include "protocol/connection.hpp"
#include "protocol/message.hpp"
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nestlink {

using nestseek::MESSAGE;

struct server_settings {
    int port = 6000;
    // A numeric address to listen on; empty: every interface.
    std::string address;
    int backlog = 5;
    std::chrono::milliseconds poll_timeout{15000};
    // A stream begun must be complete within this time.
    std::chrono::milliseconds stream_deadline{10000};
    // A client with output waiting must take some of it within this time
    // (a write that goes through, or its send queue in the system getting
    // shorter).
    std::chrono::milliseconds send_deadline{10000};
    // A client must register within this time of its acceptance.
    std::chrono::milliseconds register_deadline{10000};
    // When the server ends, the clients have this long to take "Down".
    std::chrono::milliseconds down_grace{2000};
    // When all are taken, a newcomer takes the place of the oldest client
    // that has not registered; registered clients keep theirs.
    std::size_t max_connections = 16;
    // While a client has more output than this waiting, no registered
    // client is read (a message read could go to it; a client not yet
    // registered is read for its registration).
    std::size_t max_pending_output = 4 * 1024 * 1024;
    // A client that has had more than max_pending_output waiting for this
    // long in a row is dropped, whatever it takes meanwhile; below that it
    // is dropped only when it takes nothing for send_deadline.
    std::chrono::milliseconds hold_deadline{10000};
    // Receives each console line without its line end.
    std::function<void(const std::string&)> console;
    // Receives each diagnostic line (drops, refusals, failures).
    std::function<void(const std::string&)> diagnostics;
};

class OUR_SERVER {
public:
    // make_server without its loop: listening, no connections.
    explicit OUR_SERVER(server_settings settings);
    ~OUR_SERVER();
    OUR_SERVER(const OUR_SERVER&) = delete;
    OUR_SERVER& operator=(const OUR_SERVER&) = delete;

    // The loop: passes until a stop is requested (then "Down" to every
    // client and a normal return) or something fails (then "Down" to every
    // client, and the failure goes on).
    void run();

    // From any thread.
    void request_stop() noexcept;
    // SIGINT and SIGTERM stop this server as request_stop does.
    void stop_on_signals();

    // One pass: receive, process_message, respond, close.
    void receive();
    void process_message();
    void respond() {}
    void close() {}

    int port() const { return in_.port(); }
    std::size_t connection_count() const { return connections_.size(); }
    bool estate_agent_connected() const { return estate_agent_connected_; }
    bool nestseeker_connected() const { return nestseeker_connected_; }
    int max_to_poll() const { return max_to_poll_; }

private:
    struct client_slot;
    struct write_ready;
    struct wake_command;

    void new_client(nestseek::protocol::tcp_socket accepted);
    void refuse(nestseek::protocol::tcp_socket& newcomer);
    void initialize_for_polling();
    std::chrono::milliseconds poll_wait() const;
    void check_ready();
    void broadcast(std::string_view sender);
    bool handle(client_slot& slot);
    bool may_read(const client_slot& slot, bool held) const;
    std::optional<nestseek::protocol::retrieved> next_message(client_slot& slot);
    void send_to_others(std::string_view sender, std::span<const std::uint8_t> bytes);
    void queue(client_slot& slot, std::span<const std::uint8_t> bytes);
    void flush(client_slot& slot);
    void moved(client_slot& slot);
    void look_at_queue(client_slot& slot, std::chrono::steady_clock::time_point now);
    void remove(std::size_t index, const std::string& reason);
    void announce_gone(const std::string& a_role);
    void sweep();
    void drop_failed();
    bool make_room();
    bool congested() const;
    void mark_holders(std::chrono::steady_clock::time_point now);
    void down() noexcept;
    void say(const std::string& line);
    void note(const std::string& line);
    void note_once(client_slot& slot, bool client_slot::*said, const std::string& line);

    server_settings settings_;
    nestseek::protocol::tcp_listener in_;
    std::vector<std::unique_ptr<client_slot>> connections_;
    std::shared_ptr<MESSAGE> message_in_;
    std::shared_ptr<MESSAGE> message_out_;
    nestseek::POLLER poll_;
    bool estate_agent_connected_ = false;
    bool nestseeker_connected_ = false;
    int max_to_poll_ = 1;

    nestseek::protocol::unique_fd wake_read_;
    nestseek::protocol::unique_fd wake_write_;
    std::unique_ptr<wake_command> wake_;
    std::unique_ptr<wake_command> listener_ready_;
    std::atomic<bool> stop_requested_{false};
    std::vector<std::uint8_t> forward_;  // the copy being forwarded
    // Since when no client is read because one has too much output waiting.
    std::optional<std::chrono::steady_clock::time_point> held_since_;
    std::size_t next_turn_ = 0;  // where the next walk of the list begins
    bool was_held_ = false;
    int next_number_ = 1;
};

// The stop signal that came last, 0 when none.
int stop_signal();

// The program's root: OUR_SERVER on port 6000, run until it ends.
class START_SERVER {
public:
    explicit START_SERVER(server_settings settings = {});
    std::unique_ptr<OUR_SERVER> server;
};

}  // namespace nestlink
