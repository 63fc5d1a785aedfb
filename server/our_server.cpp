#include "server/our_server.hpp"

#include "protocol/printable.hpp"
#include "protocol/relay_texts.hpp"
#include "protocol/stream_errors.hpp"
#include "protocol/stream_writer.hpp"
#include "support/contracts.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <typeinfo>

namespace nestlink {

using nestseek::CONNECTION;
using nestseek::POLL_COMMAND;
using nestseek::text_of;
using nestseek::protocol::printable;
using nestseek::protocol::tcp_socket;
using clock_type = std::chrono::steady_clock;

namespace {

using nestseek::relay::agent_role;
using nestseek::relay::seeker_role;
constexpr std::size_t read_chunk = 64 * 1024;
// How often, within the send deadline, a waiting client's send queue is
// looked at.
constexpr int queue_looks = 8;

// What went wrong with a client's stream, for the diagnostics.
std::string reason_of(const std::exception& e) {
    std::string nature = "failure";
    if (dynamic_cast<const nestseek::protocol::retrieval_error*>(&e)) nature = "retrieval error";
    if (dynamic_cast<const nestseek::protocol::runtime_io_error*>(&e)) nature = "runtime I/O error";
    if (dynamic_cast<const nestseek::protocol::io_error*>(&e)) nature = "I/O error";
    if (dynamic_cast<const nestseek::protocol::socket_error*>(&e)) nature = "socket error";
    const std::string text = e.what();
    return text.empty() ? nature : nature + ": " + printable(text);
}

std::atomic<int> g_wake_fd{-1};
volatile std::sig_atomic_t g_signal = 0;

extern "C" void on_stop_signal(int signo) {
    g_signal = signo;
    const int fd = g_wake_fd.load();
    if (fd >= 0) {
        const char b = 's';
        [[maybe_unused]] const auto n = ::write(fd, &b, 1);
    }
}

}  // namespace

struct OUR_SERVER::wake_command : POLL_COMMAND {
    bool fired = false;
    void execute(int) override { fired = true; }
};

struct OUR_SERVER::write_ready : POLL_COMMAND {
    bool fired = false;
    void execute(int) override { fired = true; }
};

struct OUR_SERVER::client_slot {
    std::shared_ptr<tcp_socket> socket;
    std::unique_ptr<CONNECTION> connection;
    nestseek::protocol::stream_assembler input;
    clock_type::time_point stream_started{};
    std::vector<std::uint8_t> output;
    std::size_t output_sent = 0;
    // The last progress of the client in taking its output, and its send
    // queue in the system as last looked at.
    clock_type::time_point output_moved{};
    std::size_t queued = 0;
    write_ready writable;
    // Since when it has had more output waiting than the cap, holding the
    // reading of the others.
    std::optional<clock_type::time_point> holding_since;
    // Whether the poller holds the connection's read and write commands.
    bool reading = false;
    bool writing = false;
    clock_type::time_point accepted{};
    std::string failure;  // set when the client is to be dropped
    int number = 0;
    // Lines said already of it, each once: that it spoke before it
    // registered, that it sent a stream whose root is no message.
    bool unregistered_noted = false;
    bool root_noted = false;

    std::size_t pending() const { return output.size() - output_sent; }
};

OUR_SERVER::OUR_SERVER(server_settings settings) : settings_(std::move(settings)) {
    support::require(settings_.port >= 0, "valid_port");
    nestseek::protocol::ignore_sigpipe();
    in_ = nestseek::protocol::tcp_listener::listen_on(settings_.port, settings_.backlog, settings_.address);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw nestseek::protocol::socket_error("pipe", errno);
    wake_read_.reset(fds[0]);
    wake_write_.reset(fds[1]);
    wake_ = std::make_unique<wake_command>();
    listener_ready_ = std::make_unique<wake_command>();
    listener_ready_->fired = true;  // try the first pass's accept anyway
    poll_.put_read_command(wake_read_.get(), wake_.get());
    poll_.put_read_command(in_.descriptor(), listener_ready_.get());
    note("listening on port " + std::to_string(in_.port()) +
         (settings_.address.empty() ? " of every interface" : " of " + settings_.address));
}

OUR_SERVER::~OUR_SERVER() {
    int expected = wake_write_.get();
    g_wake_fd.compare_exchange_strong(expected, -1);
}

void OUR_SERVER::say(const std::string& line) {
    if (settings_.console) {
        settings_.console(line);
    } else {
        std::cout << line << '\n' << std::flush;
    }
}

void OUR_SERVER::note(const std::string& line) {
    if (settings_.diagnostics) {
        settings_.diagnostics(line);
    } else {
        std::cerr << "nestlink_server: " << line << '\n' << std::flush;
    }
}

// A line of a client that it could repeat without end is written only
// the first time: no client can flood the log with it.
void OUR_SERVER::note_once(client_slot& slot, bool client_slot::*said, const std::string& line) {
    if (slot.*said) return;
    slot.*said = true;
    note("client " + std::to_string(slot.number) + ": " + line);
}

void OUR_SERVER::request_stop() noexcept {
    stop_requested_ = true;
    const char b = 's';
    [[maybe_unused]] const auto n = ::write(wake_write_.get(), &b, 1);
}

void OUR_SERVER::run() {
    try {
        while (!stop_requested_) {
            receive();
            if (stop_requested_) break;
            process_message();
            respond();
            close();
        }
    } catch (...) {
        note("the server fails; telling every client \"Down\"");
        down();
        throw;
    }
    note("stopped; telling every client \"Down\"");
    down();
}

void OUR_SERVER::receive() {
    // Only when the last poll saw a client waiting: an accept that finds
    // nobody is the same as none.
    std::optional<tcp_socket> accepted;
    if (listener_ready_->fired) accepted = in_.accept_one();
    if (accepted) {
        if (connections_.size() >= settings_.max_connections && !make_room()) {
            note("refused a client: " + std::to_string(connections_.size()) + " registered connections already");
            refuse(*accepted);
        } else {
            new_client(std::move(*accepted));
        }
    }
    initialize_for_polling();
    mark_holders(clock_type::now());
    const bool held = congested();
    // A stream begun is not the sender's delay while it is not read: its
    // deadline moves on by the time the reading was held.
    if (held && !held_since_) held_since_ = clock_type::now();
    if (!held && held_since_) {
        const auto pause = clock_type::now() - *held_since_;
        for (auto& slot : connections_) slot->stream_started += pause;
        held_since_.reset();
    }
    if (held && !was_held_) note("reading held: a client has more than " +
                                 std::to_string(settings_.max_pending_output) + " bytes of output waiting");
    was_held_ = held;
    // The commands change only where what is watched changes.
    for (auto& slot : connections_) {
        const int fd = slot->socket->descriptor();
        const bool reading = may_read(*slot, held);
        if (reading != slot->reading) {
            if (reading) {
                poll_.put_read_command(fd, slot->connection.get());
            } else {
                poll_.remove(fd, slot->connection.get());
            }
            slot->reading = reading;
        }
        const bool writing = slot->pending() > 0;
        if (writing != slot->writing) {
            if (writing) {
                poll_.put_write_command(fd, &slot->writable);
            } else {
                poll_.remove(fd, &slot->writable);
            }
            slot->writing = writing;
        }
        slot->writable.fired = false;
    }
    wake_->fired = false;
    listener_ready_->fired = false;
    poll_.execute(poll_wait());
    for (auto& slot : connections_) {
        if (slot->writable.fired) flush(*slot);
        // A stream already here needs no poll to be read.
        if (may_read(*slot, held) && slot->input.may_have_stream()) slot->connection->execute(0);
    }
    if (wake_->fired) {
        if (g_signal != 0 && g_wake_fd == wake_write_.get()) stop_requested_ = true;
        std::array<char, 64> drain;
        while (::read(wake_read_.get(), drain.data(), drain.size()) > 0) {
        }
    }
}

void OUR_SERVER::new_client(tcp_socket accepted) {
    accepted.set_blocking(false);
    const int fd = accepted.descriptor();
    if (fd >= max_to_poll_) max_to_poll_ = fd + 1;
    auto slot = std::make_unique<client_slot>();
    slot->socket = std::make_shared<tcp_socket>(std::move(accepted));
    slot->connection = std::make_unique<CONNECTION>(slot->socket);
    slot->number = next_number_++;
    slot->accepted = clock_type::now();
    note("client " + std::to_string(slot->number) + " accepted");
    poll_.put_read_command(fd, slot->connection.get());
    slot->reading = true;
    connections_.push_back(std::move(slot));
}

// Tells a newcomer there is no room ("Full", without `over`, as "Down"),
// then closes. What it sent already is read and dropped first, so the
// close ends the stream in order rather than resetting it over the word.
void OUR_SERVER::refuse(tcp_socket& newcomer) {
    try {
        newcomer.set_blocking(false);
        MESSAGE full;
        full.set_text(nestseek::make_text(nestseek::relay::full));
        const auto bytes = nestseek::protocol::store(full);
        // A new socket's send buffer takes a message this small whole.
        newcomer.send_some(bytes);
        ::shutdown(newcomer.descriptor(), SHUT_WR);
        std::array<std::uint8_t, 4096> drop;
        for (int i = 0; i < 16; ++i) {
            const auto n = newcomer.receive_some(drop);
            if (!n || *n == 0) break;
        }
    } catch (const std::exception&) {
        // Gone already: nothing to tell.
    }
    newcomer.close();
}

void OUR_SERVER::initialize_for_polling() {
    for (auto& slot : connections_) slot->connection->initialize();
}

std::chrono::milliseconds OUR_SERVER::poll_wait() const {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto now = clock_type::now();
    const bool held = congested();
    milliseconds wait = settings_.poll_timeout;
    for (const auto& slot : connections_) {
        if ((may_read(*slot, held) && slot->input.may_have_stream()) || !slot->failure.empty())
            return milliseconds(0);
        if (!slot->connection->client_name())
            wait = std::min(wait, duration_cast<milliseconds>(slot->accepted + settings_.register_deadline - now) +
                                      milliseconds(1));
        if (!held && !slot->input.empty())
            wait = std::min(wait, duration_cast<milliseconds>(slot->stream_started + settings_.stream_deadline - now) +
                                      milliseconds(1));
        if (slot->holding_since)
            wait = std::min(wait, duration_cast<milliseconds>(*slot->holding_since + settings_.hold_deadline - now) +
                                      milliseconds(1));
        // While output waits, its send queue is looked at now and then.
        if (slot->pending() > 0)
            wait = std::min({wait, settings_.send_deadline / queue_looks,
                             duration_cast<milliseconds>(slot->output_moved + settings_.send_deadline - now) +
                                 milliseconds(1)});
    }
    return std::max(wait, milliseconds(0));
}

std::optional<nestseek::protocol::retrieved> OUR_SERVER::next_message(client_slot& slot) {
    // One stream at most per pass: take one already here, else receive
    // once, straight into the client's input.
    std::optional<nestseek::protocol::retrieved> r = slot.input.take_stored();
    if (!r) {
        const auto got = slot.socket->receive_some(slot.input.space(read_chunk));
        if (!got) return std::nullopt;
        if (*got == 0) {
            if (slot.input.empty()) throw nestseek::protocol::runtime_io_error(nestseek::protocol::text_no_kind);
            slot.input.fail_at_end();
        }
        const auto now = clock_type::now();
        if (slot.input.empty()) slot.stream_started = now;
        slot.input.commit(*got);
        r = slot.input.take_stored();
        if (!r) return std::nullopt;
        slot.stream_started = now;
    } else {
        slot.stream_started = clock_type::now();
    }
    if (!r->message && !r->stored)
        note_once(slot, &client_slot::root_noted, "ignored a stream whose root is " + printable(r->root_class));
    return r;
}

namespace {

std::optional<std::string_view> view_of(const nestseek::text_ref& t) {
    if (!t) return std::nullopt;
    return t->view();
}

}  // namespace

// Handles one waiting connection; false when the pass ends here.
bool OUR_SERVER::handle(client_slot& slot) {
    std::optional<nestseek::protocol::retrieved> r;
    try {
        r = next_message(slot);
    } catch (const std::exception& e) {
        slot.failure = reason_of(e);
        return false;
    }
    if (!r) return true;
    // A message that came in our own layout is looked at where it lies and
    // forwarded as it came; any other is read into objects.
    const nestseek::protocol::stored_message* stored = r->stored ? &*r->stored : nullptr;
    message_in_ = std::move(r->message);
    if (!stored && !message_in_) return true;
    if (stored ? stored->over : message_in_->over()) {
        slot.failure = "left";
        return false;
    }
    const auto text = stored ? stored->text : view_of(message_in_->text());
    const nestseek::text_ref& role = slot.connection->client_name();
    if (text == agent_role) {
        slot.connection->set_client_name(nestseek::make_text(agent_role));
        estate_agent_connected_ = true;
        say("Estate Agent connected");
        check_ready();
    } else if (text == seeker_role) {
        slot.connection->set_client_name(nestseek::make_text(seeker_role));
        nestseeker_connected_ = true;
        say("Nestseeker connected");
        check_ready();
    } else if (!role) {
        // Nobody hears a client that has not registered.
        note_once(slot, &client_slot::unregistered_noted, "ignored a message before it registered");
    } else if (stored) {
        // What was read is what the deep copy would be stored as: those
        // bytes, with `over` set.
        forward_.assign(stored->bytes.begin(), stored->bytes.end());
        forward_[stored->over_at] = 1;
        send_to_others(role->view(), forward_);
    } else {
        message_out_ = message_in_->deep_twin();
        message_out_->set_over(true);
        broadcast(role->view());
    }
    return true;
}

// While the reading is held, only a client that has not registered is
// read, for its registration (or its leaving): nothing else it says is
// forwarded, so it adds nothing to the output piled up.
bool OUR_SERVER::may_read(const client_slot& slot, bool held) const {
    return !held || !slot.connection->client_name();
}

void OUR_SERVER::process_message() {
    // List order; after a pass that had to stop for output piled up, the
    // next begins where it stopped, so a flooder early in the list does
    // not keep the others waiting for good. Clients found gone while
    // their output was sent go first, so that their "Gone" comes before
    // anything read after it.
    drop_failed();
    const std::size_t n = connections_.size();
    const std::size_t first = next_turn_ < n ? next_turn_ : 0;
    next_turn_ = 0;
    bool stopped = false;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (first + k) % n;
        client_slot& slot = *connections_[i];
        if (!slot.connection->is_waiting() || !slot.failure.empty()) continue;
        const bool held = congested();
        if (held && !stopped) {
            next_turn_ = i;
            stopped = true;
        }
        if (held && !may_read(slot, true)) continue;
        if (!handle(slot)) {
            remove(i, slot.failure);
            break;
        }
    }
    sweep();
}

void OUR_SERVER::check_ready() {
    if (estate_agent_connected_ && nestseeker_connected_) {
        message_out_ = std::make_shared<MESSAGE>();
        message_out_->set_text(nestseek::make_text(nestseek::relay::halleluja));
        message_out_->set_over(true);
        broadcast("");
    }
}

// message_out_ to every registered connection whose role is not `sender`.
void OUR_SERVER::broadcast(std::string_view sender) {
    const auto bytes = nestseek::protocol::store(*message_out_);
    send_to_others(sender, bytes);
}

// To every registered connection whose role differs from `sender`.
void OUR_SERVER::send_to_others(std::string_view sender, std::span<const std::uint8_t> bytes) {
    for (auto& slot : connections_) {
        const auto& role = slot->connection->client_name();
        // A connection that has not registered has no role and gets nothing.
        if (!role || role->same_characters(sender) || !slot->failure.empty()) continue;
        queue(*slot, bytes);
    }
}

void OUR_SERVER::queue(client_slot& slot, std::span<const std::uint8_t> bytes) {
    if (slot.pending() > 0) {
        slot.output.insert(slot.output.end(), bytes.begin(), bytes.end());
        flush(slot);
        return;
    }
    // Nothing waits: straight to the socket, and only what it does not
    // take now is kept.
    slot.output.clear();
    slot.output_sent = 0;
    try {
        bytes = bytes.subspan(slot.socket->send_some(bytes));
    } catch (const std::exception& e) {
        slot.failure = reason_of(e);
        return;
    }
    if (bytes.empty()) return;
    moved(slot);
    slot.output.insert(slot.output.end(), bytes.begin(), bytes.end());
}

// The client took some of its output: the clock of its send deadline
// starts again from here.
void OUR_SERVER::moved(client_slot& slot) {
    slot.output_moved = clock_type::now();
    slot.queued = slot.socket->unsent().value_or(0);
}

// Whether the client took anything from its send queue in the system
// since the last look: also progress, though no write followed yet (the
// system lets the relay write again only once a good part is free).
void OUR_SERVER::look_at_queue(client_slot& slot, clock_type::time_point now) {
    const auto queued = slot.socket->unsent();
    if (!queued) return;
    if (*queued < slot.queued) slot.output_moved = now;
    slot.queued = *queued;
}

void OUR_SERVER::flush(client_slot& slot) {
    if (slot.pending() == 0 || !slot.failure.empty()) return;
    try {
        const std::size_t n = slot.socket->send_some(
            std::span<const std::uint8_t>(slot.output).subspan(slot.output_sent));
        slot.output_sent += n;
        // What was sent goes, so a client that never quite catches up does
        // not make the buffer grow.
        if (slot.output_sent == slot.output.size()) {
            slot.output.clear();
            slot.output_sent = 0;
        } else if (slot.output_sent >= read_chunk && 2 * slot.output_sent >= slot.output.size()) {
            slot.output.erase(slot.output.begin(), slot.output.begin() + static_cast<std::ptrdiff_t>(slot.output_sent));
            slot.output_sent = 0;
        }
        if (n > 0 && slot.pending() > 0) moved(slot);
    } catch (const std::exception& e) {
        slot.failure = reason_of(e);
    }
}

void OUR_SERVER::remove(std::size_t index, const std::string& reason) {
    auto slot = std::move(connections_[index]);
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
    poll_.remove(slot->socket->descriptor());
    slot->socket->close();
    if (reason != "left") note("client " + std::to_string(slot->number) + " dropped: " + reason);
    say("Client disconnected.");
    if (slot->connection->client_name()) announce_gone(text_of(slot->connection->client_name()));
}

// The clients of the other role hear at once that a registered client has
// gone, however it went.
void OUR_SERVER::announce_gone(const std::string& a_role) {
    message_out_ = std::make_shared<MESSAGE>();
    message_out_->set_client_name(nestseek::make_text(a_role));
    message_out_->set_text(nestseek::make_text(nestseek::relay::gone));
    message_out_->set_over(true);
    broadcast(a_role);
}

// Whether some client has so much output waiting that nothing more may be
// read for now.
bool OUR_SERVER::congested() const {
    return std::any_of(connections_.begin(), connections_.end(), [this](const auto& slot) {
        return slot->failure.empty() && slot->pending() > settings_.max_pending_output;
    });
}

// Marks since when each client has had more output waiting than the cap.
void OUR_SERVER::mark_holders(clock_type::time_point now) {
    for (auto& slot : connections_) {
        if (slot->pending() <= settings_.max_pending_output) {
            slot->holding_since.reset();
        } else if (!slot->holding_since) {
            slot->holding_since = now;
        }
    }
}

// Drops the oldest client that has not registered; false when all have.
bool OUR_SERVER::make_room() {
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        if (!connections_[i]->connection->client_name()) {
            remove(i, "made room for a newcomer");
            return true;
        }
    }
    return false;
}

// Drops the clients that failed, did not register in time, stalled in the
// middle of a stream, stopped taking their output or held the reading of
// the others too long.
void OUR_SERVER::sweep() {
    const auto now = clock_type::now();
    mark_holders(now);
    for (auto& each : connections_) {
        client_slot& slot = *each;
        if (slot.failure.empty() && !slot.connection->client_name() &&
            now - slot.accepted > settings_.register_deadline)
            slot.failure = "not registered within " + std::to_string(settings_.register_deadline.count()) + " ms";
        if (slot.failure.empty() && !held_since_ && !slot.input.empty() &&
            now - slot.stream_started > settings_.stream_deadline)
            slot.failure = "stream left unfinished for " + std::to_string(settings_.stream_deadline.count()) + " ms";
        if (slot.failure.empty() && slot.pending() > 0) {
            look_at_queue(slot, now);
            if (now - slot.output_moved > settings_.send_deadline)
                slot.failure = "took none of its output for " + std::to_string(settings_.send_deadline.count()) + " ms";
        }
        if (slot.failure.empty() && slot.holding_since && now - *slot.holding_since > settings_.hold_deadline)
            slot.failure = "kept the reading of every registered client held for " +
                           std::to_string(settings_.hold_deadline.count()) + " ms in a row, with more than " +
                           std::to_string(settings_.max_pending_output) + " bytes of its output waiting";
    }
    drop_failed();
}

void OUR_SERVER::drop_failed() {
    for (std::size_t i = 0; i < connections_.size();) {
        if (connections_[i]->failure.empty()) {
            ++i;
        } else {
            remove(i, connections_[i]->failure);
        }
    }
}

// Best effort: every client is told, whatever happens to the others.
void OUR_SERVER::down() noexcept {
    try {
        MESSAGE down_message;
        down_message.set_text(nestseek::make_text(nestseek::relay::down));
        message_out_ = std::make_shared<MESSAGE>(down_message);
        const auto bytes = nestseek::protocol::store(down_message);
        for (auto& slot : connections_) {
            if (!slot->failure.empty()) continue;
            if (slot->pending() == 0) {
                slot->output.clear();
                slot->output_sent = 0;
            }
            slot->output.insert(slot->output.end(), bytes.begin(), bytes.end());
        }
        const auto until = clock_type::now() + settings_.down_grace;
        for (;;) {
            std::vector<pollfd> waiting;
            for (auto& slot : connections_) {
                flush(*slot);
                if (slot->failure.empty() && slot->pending() > 0)
                    waiting.push_back({slot->socket->descriptor(), POLLOUT, 0});
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
            if (waiting.empty() || left.count() <= 0) break;
            ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
        }
    } catch (...) {
    }
    for (auto& slot : connections_) slot->socket->close();
    connections_.clear();
    in_.close();
}

void OUR_SERVER::stop_on_signals() {
    g_wake_fd = wake_write_.get();
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int stop_signal() { return g_signal; }

START_SERVER::START_SERVER(server_settings settings) {
    server = std::make_unique<OUR_SERVER>(std::move(settings));
    server->stop_on_signals();
    server->run();
}

}  // namespace nestlink
