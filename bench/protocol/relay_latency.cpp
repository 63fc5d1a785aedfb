// Round-trip latency through nestlink_server's relay against a direct
// loopback ping-pong of the same bytes, and the relay's CPU use while idle.
// Each side answers in a thread of its own: a round trip through the relay
// is four hops (agent, relay, seeker, relay, agent), a direct one two.
//   build/bench/protocol/relay_latency [round_trips]
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"
#include "protocol/stream_writer.hpp"
#include "server/our_server.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
namespace protocol = nestseek::protocol;

struct figures {
    double p50_us;
    double p99_us;
};

figures summarise(std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

void expect_message(protocol::tcp_socket& s) {
    if (!protocol::retrieve_from(s).message) {
        std::fprintf(stderr, "relay_latency: no message\n");
        std::exit(1);
    }
}

double thread_cpu_seconds(std::thread& t) {
    clockid_t id;
    timespec ts{};
    if (::pthread_getcpuclockid(t.native_handle(), &id) != 0 || ::clock_gettime(id, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double process_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10000;
    protocol::ignore_sigpipe();
    const auto agent_move = nestseek::make_message("Estate Agent", "");
    const auto seeker_move = nestseek::make_message("Nestseeker", "12");
    const auto agent_bytes = protocol::store(*agent_move);
    const auto seeker_bytes = protocol::store(*seeker_move);

    // Through the relay.
    nestlink::server_settings settings;
    settings.port = 0;
    settings.console = [](const std::string&) {};
    settings.diagnostics = [](const std::string&) {};
    nestlink::OUR_SERVER server(settings);
    std::thread relay([&] { server.run(); });
    auto agent = protocol::tcp_socket::connect_to("127.0.0.1", server.port());
    protocol::independent_store(*nestseek::make_message("Estate Agent", "Estate Agent"), agent);
    auto seeker = protocol::tcp_socket::connect_to("127.0.0.1", server.port());
    protocol::independent_store(*nestseek::make_message("Nestseeker", "Nestseeker"), seeker);
    expect_message(agent);
    expect_message(seeker);

    // The seeker's client answers each move in a thread of its own, as
    // the second computer would.
    std::thread seeker_side([&] {
        for (int i = 0; i < rounds; ++i) {
            expect_message(seeker);
            seeker.send_all(seeker_bytes);
        }
    });
    std::vector<double> relay_us;
    relay_us.reserve(static_cast<std::size_t>(rounds));
    const double relay_cpu_before = thread_cpu_seconds(relay);
    for (int i = 0; i < rounds; ++i) {
        const auto start = clock_type::now();
        agent.send_all(agent_bytes);
        expect_message(agent);
        relay_us.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
    }
    seeker_side.join();
    const double relay_cpu = thread_cpu_seconds(relay) - relay_cpu_before;

    // Idle: both clients connected, nothing sent.
    const double cpu_before = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double idle_cpu = process_cpu_seconds() - cpu_before;

    server.request_stop();
    relay.join();

    // Direct: the same bytes between two loopback sockets.
    auto listener = protocol::tcp_listener::listen_on(0);
    auto a = protocol::tcp_socket::connect_to("127.0.0.1", listener.port());
    std::optional<protocol::tcp_socket> b;
    while (!b) b = listener.accept_one();
    std::thread peer([&] {
        for (int i = 0; i < rounds; ++i) {
            expect_message(*b);
            b->send_all(seeker_bytes);
        }
    });
    std::vector<double> direct_us;
    direct_us.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = clock_type::now();
        a.send_all(agent_bytes);
        expect_message(a);
        direct_us.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
    }
    peer.join();

    const figures r = summarise(relay_us);
    const figures d = summarise(direct_us);
    std::printf("round trips:        %d (stream %zu and %zu bytes)\n", rounds, agent_bytes.size(), seeker_bytes.size());
    std::printf("through the relay:  p50 %8.1f us   p99 %8.1f us\n", r.p50_us, r.p99_us);
    std::printf("direct loopback:    p50 %8.1f us   p99 %8.1f us\n", d.p50_us, d.p99_us);
    std::printf("ratio relay/direct: p50 %8.2f      p99 %8.2f      (goal: within 2)\n", r.p50_us / d.p50_us,
                r.p99_us / d.p99_us);
    std::printf("relay CPU per relayed message: %.1f us\n", relay_cpu * 1e6 / (2.0 * rounds));
    std::printf("relay CPU while idle for 2 s: %.3f s\n", idle_cpu);
    return 0;
}
