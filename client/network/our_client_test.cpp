// The network client against scripted peers and the real relay program:
// it never waits unless asked to, reads only what it needs, and holds
// bounded input and output.
#include "client/network/our_client.hpp"
#include "client/network/deaf_listener.hpp"
#include "protocol/socket_stream.hpp"
#include "protocol/stream_writer.hpp"
#include "protocol/test_peer.hpp"
#include "support/test_process.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace nestseek_test {
namespace {

using namespace std::chrono_literals;
using nestseek::MESSAGE;
using nestseek::OUR_CLIENT;
namespace protocol = nestseek::protocol;

// A listener whose first client is served by `script` on its own thread.
class scripted_peer {
public:
    explicit scripted_peer(std::function<void(protocol::tcp_socket&)> script)
        : listener_(protocol::tcp_listener::listen_on(0, 5, "127.0.0.1")) {
        thread_ = std::thread([this, script] {
            std::optional<protocol::tcp_socket> peer;
            for (int i = 0; i < 4000 && !peer; ++i) {
                peer = listener_.accept_one();
                if (!peer) std::this_thread::sleep_for(5ms);
            }
            if (!peer) return;
            peer->set_blocking(true);
            script(*peer);
        });
    }
    ~scripted_peer() { thread_.join(); }
    int port() const { return listener_.port(); }

private:
    protocol::tcp_listener listener_;
    std::thread thread_;
};

// Steps between the peer's moves, told across the two threads.
class steps {
public:
    void wait(int n) {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, 20s, [&] { return step_ >= n; });
    }
    void next() {
        std::lock_guard lock(m_);
        ++step_;
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int step_ = 0;
};

// Waits until the client's socket has something to read (or its end).
bool wait_readable(const OUR_CLIENT& client) {
    pollfd p{client.descriptor(), POLLIN, 0};
    return ::poll(&p, 1, 20000) > 0;
}

// Scans until a message comes; false when none came in time.
bool scan_one(OUR_CLIENT& client) {
    for (int i = 0; i < 200; ++i) {
        if (client.scan_from_server()) return true;
        if (!wait_readable(client)) return false;
    }
    return false;
}

TEST(our_client, waits_past_messages_without_over) {
    scripted_peer peer([](protocol::tcp_socket& s) {
        protocol::independent_store(*nestseek::make_message("a", "first"), s);
        protocol::independent_store(*nestseek::make_message("b", "second"), s);
        protocol::independent_store(*nestseek::make_message("c", "third", true), s);
        // Stays until the client has gone.
        std::uint8_t byte = 0;
        s.receive_some(std::span(&byte, 1));
    });
    OUR_CLIENT client("localhost", peer.port());
    client.processing();
    EXPECT_TRUE(client.over());
    ASSERT_NE(client.message_in(), nullptr);
    EXPECT_EQ(nestseek::text_of(client.message_in()->text()), "third");
    client.cleanup();
    EXPECT_FALSE(client.is_open());
    EXPECT_EQ(client.waiting().descriptor, -1);
}

TEST(our_client, a_vanished_server_fails_the_wait) {
    scripted_peer peer([](protocol::tcp_socket& s) { s.close(); });
    OUR_CLIENT client("localhost", peer.port());
    EXPECT_ANY_THROW(client.processing());
}

// The peer sends a message in pieces, waiting for the test's word between
// them; the test drives the client by scans that never wait.
TEST(our_client, a_half_received_message_waits_in_the_buffer) {
    const std::vector<std::uint8_t> bytes =
        protocol::store(*nestseek::make_message("Estate Agent", "Move: 1 1 1 Zeldale"));
    steps s;
    scripted_peer peer([&](protocol::tcp_socket& socket) {
        s.wait(1);
        socket.send_all(std::span(bytes.data(), 3));
        s.next();
        s.wait(3);
        socket.send_all(std::span(bytes.data() + 3, bytes.size() - 3));
        protocol::independent_store(*nestseek::make_message("", "Down"), socket);
        s.next();
        s.wait(5);
    });
    OUR_CLIENT client("localhost", peer.port());
    client.finish_connecting();
    EXPECT_FALSE(client.scan_from_server());  // nothing sent yet, and no wait
    s.next();
    s.wait(2);
    ASSERT_TRUE(wait_readable(client));
    EXPECT_FALSE(client.scan_from_server());
    EXPECT_EQ(client.buffered(), 3u);
    s.next();
    s.wait(4);
    // Both messages are sent; each scan takes one.
    ASSERT_TRUE(scan_one(client));
    ASSERT_NE(client.message_in(), nullptr);
    EXPECT_EQ(nestseek::text_of(client.message_in()->text()), "Move: 1 1 1 Zeldale");
    EXPECT_FALSE(client.over());
    ASSERT_TRUE(scan_one(client));
    EXPECT_EQ(nestseek::text_of(client.message_in()->text()), "Down");
    EXPECT_FALSE(client.scan_from_server());
    EXPECT_EQ(client.buffered(), 0u);
    s.next();
    // The peer has gone: the next scan fails.
    EXPECT_TRUE(wait_readable(client));
    EXPECT_ANY_THROW(client.scan_from_server());
}

// Many small messages at once: each scan takes one, and reads from the
// socket only when none is whole in the input, so the input never holds
// more than one read's worth.
TEST(our_client, reads_only_when_no_whole_message_waits) {
    constexpr int count = 2000;
    steps s;
    scripted_peer peer([&](protocol::tcp_socket& socket) {
        std::vector<std::uint8_t> all;
        for (int i = 0; i < count; ++i) {
            const auto one = protocol::store(*nestseek::make_message("Estate Agent", "Move: 1 1 1 " + std::to_string(i)));
            all.insert(all.end(), one.begin(), one.end());
        }
        socket.send_all(all);
        s.wait(1);
    });
    OUR_CLIENT client("localhost", peer.port());
    client.finish_connecting();
    std::size_t most = 0;
    int taken = 0;
    while (taken < count) {
        if (!scan_one(client)) break;
        EXPECT_EQ(nestseek::text_of(client.message_in()->text()), "Move: 1 1 1 " + std::to_string(taken));
        ++taken;
        most = std::max(most, client.buffered());
    }
    s.next();
    EXPECT_EQ(taken, count);
    EXPECT_LE(most, OUR_CLIENT::read_chunk);
    RecordProperty("most_buffered", static_cast<int>(most));
}

// A message too large to hold fails the scan before the input grows past its bound.
TEST(our_client, a_message_larger_than_the_input_bound_fails_the_scan) {
    steps s;
    scripted_peer peer([&](protocol::tcp_socket& socket) {
        const auto big = protocol::store(*nestseek::make_message("Estate Agent", std::string(2 * OUR_CLIENT::max_input, 'x')));
        try {
            socket.send_all(big, 20s);
        } catch (const std::exception&) {
            // The client has gone before taking it all.
        }
        s.wait(1);
    });
    OUR_CLIENT client("localhost", peer.port());
    client.finish_connecting();
    std::size_t most = 0;
    bool failed = false;
    for (int i = 0; i < 100000 && !failed; ++i) {
        try {
            if (client.scan_from_server()) break;
        } catch (const std::exception&) {
            // The stream's own limit or the client's bound, whichever comes first.
            failed = true;
        }
        most = std::max(most, client.buffered());
        if (!failed) {
            ASSERT_TRUE(wait_readable(client));
        }
    }
    client.cleanup();
    s.next();
    EXPECT_TRUE(failed);
    EXPECT_LE(most, OUR_CLIENT::max_input + OUR_CLIENT::read_chunk);
}

TEST(our_client, bytes_that_are_no_message_fail_the_scan) {
    steps s;
    scripted_peer peer([&](protocol::tcp_socket& socket) {
        const std::vector<std::uint8_t> junk{0x05, 0x00, 0x00, 0x00, 0x01, 0x07};
        socket.send_all(junk);
        s.wait(1);
    });
    OUR_CLIENT client("localhost", peer.port());
    client.finish_connecting();
    ASSERT_TRUE(wait_readable(client));
    EXPECT_ANY_THROW({
        for (int i = 0; i < 50 && !client.scan_from_server(); ++i) wait_readable(client);
    });
    s.next();
    client.cleanup();
}

TEST(our_client, no_server_says_in_rescue_and_fails) {
    int port = 0;
    {
        auto probe = protocol::tcp_listener::listen_on(0, 5, "127.0.0.1");
        port = probe.port();
    }
    testing::internal::CaptureStderr();
    OUR_CLIENT client("localhost", port);
    EXPECT_NE(client.current_stage(), OUR_CLIENT::stage::closed);
    EXPECT_THROW(client.finish_connecting(), protocol::socket_error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "IN RESCUE\n");
    EXPECT_EQ(client.current_stage(), OUR_CLIENT::stage::closed);
    EXPECT_EQ(client.waiting().descriptor, -1);
}

// make_client returns at once; an address that never answers is given up
// when its time is up, and step never waits meanwhile.
TEST(our_client, an_address_that_never_answers_is_given_up_in_its_time) {
    nestseek::network_testing::deaf_listener deaf;
    testing::internal::CaptureStderr();
    OUR_CLIENT client("127.0.0.1", deaf.port(), 300ms);
    // The look-up, then the connect under way.
    for (int i = 0; i < 200 && client.current_stage() == OUR_CLIENT::stage::looking_up; ++i) {
        const auto w = client.waiting();
        ASSERT_TRUE(w.read);
        pollfd p{w.descriptor, POLLIN, 0};
        ::poll(&p, 1, 100);
        client.step();
    }
    ASSERT_EQ(client.current_stage(), OUR_CLIENT::stage::connecting);
    ASSERT_TRUE(client.deadline().has_value());
    const auto deadline = *client.deadline();
    const auto w = client.waiting();
    EXPECT_TRUE(w.write);
    EXPECT_FALSE(w.read);
    int steps_taken = 0;
    bool failed = false;
    while (!failed) {
        pollfd p{w.descriptor, POLLOUT, 0};
        ::poll(&p, 1, 20);
        EXPECT_EQ(p.revents, 0) << "the deaf listener answered";
        try {
            client.step();
            ++steps_taken;
        } catch (const protocol::socket_error& e) {
            failed = true;
            EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
        }
        ASSERT_LT(steps_taken, 1000);
    }
    EXPECT_GT(steps_taken, 3);  // the client was stepped while it waited
    EXPECT_GE(OUR_CLIENT::clock::now(), deadline);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "IN RESCUE\n");
    EXPECT_EQ(client.current_stage(), OUR_CLIENT::stage::closed);
}

// A peer that reads nothing: sends never wait, the bytes wait in the
// output; beyond its bound a send fails; once the peer reads, steps write
// the rest.
TEST(our_client, sends_wait_in_the_output_while_the_server_reads_nothing) {
    auto listener = protocol::tcp_listener::listen_on(0, 5, "127.0.0.1");
    const int small = 4096;
    ::setsockopt(listener.descriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    OUR_CLIENT client("127.0.0.1", listener.port());
    client.finish_connecting();
    ::setsockopt(client.descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::optional<protocol::tcp_socket> server;
    for (int i = 0; i < 400 && !server; ++i) {
        server = listener.accept_one();
        if (!server) std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(server);
    const auto m = nestseek::make_message("Estate Agent", std::string(1000, 'y'));
    std::size_t sent = 0;
    bool refused = false;
    for (int i = 0; i < 100000 && !refused; ++i) {
        try {
            client.send(*m);
            ++sent;
        } catch (const protocol::socket_error&) {
            refused = true;
        }
        ASSERT_LE(client.unsent(), OUR_CLIENT::max_output);
    }
    ASSERT_TRUE(refused);
    EXPECT_GT(client.unsent(), OUR_CLIENT::max_output / 2);
    EXPECT_TRUE(client.waiting().write);
    // The server reads everything: every message sent arrives whole.
    const std::size_t one = protocol::store(*m).size();
    std::size_t got = 0;
    std::array<std::uint8_t, 65536> chunk{};
    server->set_blocking(false);
    for (int i = 0; i < 100000 && got < sent * one; ++i) {
        client.step();
        if (const auto n = server->receive_some(chunk)) {
            got += *n;
        } else {
            pollfd p[2] = {{server->descriptor(), POLLIN, 0}, {client.descriptor(), POLLOUT, 0}};
            ::poll(p, 2, 100);
        }
    }
    EXPECT_EQ(got, sent * one);
    EXPECT_EQ(client.unsent(), 0u);
    EXPECT_FALSE(client.waiting().write);
}

TEST(our_client, bad_addresses_are_refused_before_any_socket) {
    testing::internal::CaptureStderr();
    EXPECT_ANY_THROW(OUR_CLIENT("localhost", 0));
    EXPECT_ANY_THROW(OUR_CLIENT("localhost", -4));
    EXPECT_ANY_THROW(OUR_CLIENT("", 6000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(our_client, registers_with_the_relay_and_hears_halleluja) {
    support::testing::relay_process relay(NESTLINK_SERVER_BINARY);
    OUR_CLIENT client("localhost", relay.port());
    client.send(*nestseek::make_message("Estate Agent", "Estate Agent"));
    client.finish_connecting();
    for (int i = 0; i < 2000 && relay.console().empty(); ++i) std::this_thread::sleep_for(5ms);
    protocol::testing::test_client seeker(relay.port());
    seeker.send("Nestseeker", "Nestseeker");
    client.processing();
    EXPECT_EQ(nestseek::text_of(client.message_in()->text()), "Halleluja");
    seeker.expect("", "Halleluja");
    // A move of the agent reaches the Nestseeker with `over` set.
    client.send(*nestseek::make_message("Estate Agent", ""));
    seeker.expect("Estate Agent", "");
    MESSAGE bye;
    bye.set_over(true);
    client.send(bye);
    EXPECT_EQ(client.unsent(), 0u);
    client.cleanup();
    // The relay tells the Nestseeker that the agent has gone.
    seeker.expect("Estate Agent", "Gone");
}

}  // namespace
}  // namespace nestseek_test
