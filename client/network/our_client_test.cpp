// The network client against a scripted peer and the real relay.
#include "client/network/our_client.hpp"
#include "protocol/socket_stream.hpp"
#include "server/server_test_support.hpp"

#include "protocol/stream_writer.hpp"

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
        : listener_(protocol::tcp_listener::listen_on(0)) {
        thread_ = std::thread([this, script] {
            std::optional<protocol::tcp_socket> peer;
            for (int i = 0; i < 2000 && !peer; ++i) {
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
}

TEST(our_client, a_vanished_server_fails_the_wait) {
    scripted_peer peer([](protocol::tcp_socket& s) { s.close(); });
    OUR_CLIENT client("localhost", peer.port());
    EXPECT_ANY_THROW(client.processing());
}

// The peer sends a message in pieces, waiting for the test's word between
// them; the test drives the client by scans that never wait.
TEST(our_client, a_half_received_message_waits_in_the_buffer) {
    const std::vector<std::uint8_t> bytes = protocol::store(*nestseek::make_message("Estate Agent", "Move: Zeldale"));
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    auto wait_step = [&](int n) {
        std::unique_lock lock(m);
        cv.wait_for(lock, 20s, [&] { return step >= n; });
    };
    auto next_step = [&] {
        std::lock_guard lock(m);
        ++step;
        cv.notify_all();
    };
    scripted_peer peer([&](protocol::tcp_socket& s) {
        wait_step(1);
        s.send_all(std::span(bytes.data(), 3));
        next_step();
        wait_step(3);
        s.send_all(std::span(bytes.data() + 3, bytes.size() - 3));
        protocol::independent_store(*nestseek::make_message("", "Down"), s);
        next_step();
        wait_step(5);
    });
    OUR_CLIENT client("localhost", peer.port());
    EXPECT_FALSE(client.scan_from_server());  // nothing sent yet, and no wait
    next_step();
    wait_step(2);
    ASSERT_TRUE(client.wait_readable(20s));
    EXPECT_FALSE(client.scan_from_server());
    EXPECT_EQ(client.buffered(), 3u);
    next_step();
    wait_step(4);
    // Both messages are sent; each scan takes one.
    for (int i = 0; i < 100 && !client.scan_from_server(); ++i) ASSERT_TRUE(client.wait_readable(20s));
    ASSERT_NE(client.message_in(), nullptr);
    EXPECT_EQ(nestseek::text_of(client.message_in()->text()), "Move: Zeldale");
    EXPECT_FALSE(client.over());
    for (int i = 0; i < 100 && !client.scan_from_server(); ++i) ASSERT_TRUE(client.wait_readable(20s));
    EXPECT_EQ(nestseek::text_of(client.message_in()->text()), "Down");
    EXPECT_FALSE(client.scan_from_server());
    EXPECT_EQ(client.buffered(), 0u);
    next_step();
    // The peer has gone: the next scan fails.
    EXPECT_TRUE(client.wait_readable(20s));
    EXPECT_ANY_THROW(client.scan_from_server());
}

TEST(our_client, bytes_that_are_no_message_fail_the_scan) {
    scripted_peer peer([](protocol::tcp_socket& s) {
        const std::vector<std::uint8_t> junk{0x05, 0x00, 0x00, 0x00, 0x01, 0x07};
        s.send_all(junk);
        std::uint8_t byte = 0;
        s.receive_some(std::span(&byte, 1));
    });
    OUR_CLIENT client("localhost", peer.port());
    ASSERT_TRUE(client.wait_readable(20s));
    EXPECT_ANY_THROW({
        for (int i = 0; i < 50 && !client.scan_from_server(); ++i) client.wait_readable(200ms);
    });
    client.cleanup();
}

TEST(our_client, no_server_says_in_rescue_and_fails) {
    int port = 0;
    {
        auto probe = protocol::tcp_listener::listen_on(0);
        port = probe.port();
    }
    testing::internal::CaptureStderr();
    EXPECT_ANY_THROW(OUR_CLIENT("localhost", port));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "IN RESCUE\n");
}

TEST(our_client, bad_addresses_are_refused_before_any_socket) {
    testing::internal::CaptureStderr();
    EXPECT_ANY_THROW(OUR_CLIENT("localhost", 0));
    EXPECT_ANY_THROW(OUR_CLIENT("localhost", -4));
    EXPECT_ANY_THROW(OUR_CLIENT("", 6000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(our_client, registers_with_the_relay_and_hears_halleluja) {
    nestlink_test::running_server server;
    OUR_CLIENT client("localhost", server.port());
    client.send(*nestseek::make_message("Estate Agent", "Estate Agent"));
    nestlink_test::test_client seeker(server.port());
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
    client.cleanup();
}

}  // namespace
}  // namespace nestseek_test
